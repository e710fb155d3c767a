#include "VersionBlock.h"

#include <QCoreApplication>
#include <QFile>

#include <cstring>

namespace {

// Whether [offset, offset + length) lies inside a file of size bytes; never wraps.
bool inFile(quint64 offset, quint64 length, qint64 size)
{
    return size >= 0 && offset <= quint64(size) && length <= quint64(size) - offset;
}

template <class T>
std::optional<T> readAt(const uchar* data, qint64 size, std::optional<quint64> offset)
{
    if (!offset || !inFile(*offset, sizeof(T), size))
        return std::nullopt;
    T v;
    std::memcpy(&v, data + *offset, sizeof(T));
    return v;
}

} // namespace

std::optional<TVersionBlock> ReadVersionBlock(const QString& filePath)
{
    QFile f(filePath);
    if (!f.open(QIODevice::ReadOnly))
        return std::nullopt;
    const qint64 size = f.size();
    const uchar* data = f.map(0, size);
    if (!data || size < 64 ||
        std::memcmp(data,
                    "\x7f"
                    "ELF",
                    4) != 0 ||
        data[4] != 2 /*64-bit*/ || data[5] != 1 /*little endian*/)
        return std::nullopt;
    const auto shoff = readAt<quint64>(data, size, 0x28);
    const auto shentsize = readAt<quint16>(data, size, 0x3A);
    const auto shnum = readAt<quint16>(data, size, 0x3C);
    const auto shstrndx = readAt<quint16>(data, size, 0x3E);
    if (!shoff || !shentsize || !shnum || !shstrndx || *shentsize < 64 || *shstrndx >= *shnum)
        return std::nullopt;
    // A field of section header i, when the whole header lies in the file.
    auto field = [&](quint16 i, quint64 at) -> std::optional<quint64> {
        const quint64 rel = quint64(i) * *shentsize; // at most 65535 * 65535: no wrap
        if (*shoff > quint64(size) || rel > quint64(size) - *shoff ||
            !inFile(*shoff + rel, *shentsize, size))
            return std::nullopt;
        return *shoff + rel + at;
    };
    const auto strOffset = readAt<quint64>(data, size, field(*shstrndx, 24));
    const auto strSize = readAt<quint64>(data, size, field(*shstrndx, 32));
    if (!strOffset || !strSize || !inFile(*strOffset, *strSize, size))
        return std::nullopt;
    for (quint16 i = 0; i < *shnum; ++i) {
        const auto name = readAt<quint32>(data, size, field(i, 0));
        const auto offset = readAt<quint64>(data, size, field(i, 24));
        const auto length = readAt<quint64>(data, size, field(i, 32));
        if (!name || !offset || !length || *name >= *strSize)
            return std::nullopt;
        const char* sectionName = reinterpret_cast<const char*>(data + *strOffset + *name);
        const size_t room = size_t(*strSize - *name);
        if (strnlen(sectionName, room) == room || std::strcmp(sectionName, ".rvversion") != 0)
            continue;
        if (!inFile(*offset, *length, size))
            return std::nullopt;
        TVersionBlock block;
        const QByteArray text(reinterpret_cast<const char*>(data + *offset), qsizetype(*length));
        for (const QByteArray& line : text.split('\n')) {
            const qsizetype eq = line.indexOf('=');
            if (eq > 0)
                block[QString::fromUtf8(line.left(eq))] =
                    QString::fromUtf8(line.mid(eq + 1)).remove(QChar(0));
        }
        return block;
    }
    return std::nullopt;
}

std::optional<TVersionBlock> ReadOwnVersionBlock()
{
    return ReadVersionBlock(QCoreApplication::applicationFilePath());
}

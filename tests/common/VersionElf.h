#pragma once
// Writes a small 64-bit ELF file whose ".rvversion" section holds the given key=value lines,
// so tests can read version blocks of their own making.
#include <QByteArray>
#include <QFile>
#include <QString>
#include <QtEndian>

inline bool WriteVersionElf(const QString& path, const QByteArray& block)
{
    const QByteArray names = QByteArray("\0.rvversion\0.shstrtab\0", 22);
    const quint64 dataOffset = 64;
    const quint64 namesOffset = dataOffset + quint64(block.size());
    quint64 headersOffset = namesOffset + quint64(names.size());
    headersOffset = (headersOffset + 7) & ~quint64(7);
    QByteArray out(int(headersOffset + 3 * 64), '\0');
    auto put16 = [&](quint64 at, quint16 v) { qToLittleEndian(v, out.data() + at); };
    auto put32 = [&](quint64 at, quint32 v) { qToLittleEndian(v, out.data() + at); };
    auto put64 = [&](quint64 at, quint64 v) { qToLittleEndian(v, out.data() + at); };
    out.replace(0, 7,
                QByteArray("\x7f"
                           "ELF\x02\x01\x01",
                           7));
    put16(0x10, 1);    // relocatable
    put16(0x12, 0x3E); // x86-64
    put32(0x14, 1);
    put64(0x28, headersOffset);
    put16(0x34, 64);
    put16(0x3A, 64);
    put16(0x3C, 3);
    put16(0x3E, 2);
    out.replace(int(dataOffset), block.size(), block);
    out.replace(int(namesOffset), names.size(), names);
    auto section = [&](int index, quint32 name, quint32 type, quint64 offset, quint64 size) {
        const quint64 at = headersOffset + quint64(index) * 64;
        put32(at, name);
        put32(at + 4, type);
        put64(at + 24, offset);
        put64(at + 32, size);
        put64(at + 48, 1);
    };
    section(1, 1, 1, dataOffset, quint64(block.size()));
    section(2, 12, 3, namesOffset, quint64(names.size()));
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(out) == out.size();
}

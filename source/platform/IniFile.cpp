#include "IniFile.h"

#include "Cp1252.h"
#include "SaveFile.h"
#include "Trace.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include <cerrno>
#include <cstdint>
#include <fcntl.h>
#include <limits>
#include <map>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

namespace {

// A section header "[name]" gives the trimmed name; any other line gives nullopt.
std::optional<QString> sectionName(const QString& line)
{
    const QString t = line.trimmed();
    if (t.size() >= 2 && t.front() == u'[' && t.back() == u']')
        return t.mid(1, t.size() - 2).trimmed();
    return std::nullopt;
}

// A key line "key=value" gives (key, raw value); comments and other lines give nullopt.
std::optional<std::pair<QString, QString>> keyValue(const QString& line)
{
    const QString t = line.trimmed();
    if (t.isEmpty() || t.front() == u';')
        return std::nullopt;
    const qsizetype eq = t.indexOf(u'=');
    if (eq <= 0)
        return std::nullopt;
    return std::make_pair(t.left(eq).trimmed(), t.mid(eq + 1).trimmed());
}

QString unquote(const QString& v)
{
    if (v.size() >= 2 && (v.front() == u'"' || v.front() == u'\'') && v.back() == v.front())
        return v.mid(1, v.size() - 2);
    return v;
}

bool same(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// The settings files that could not be read in this run, each with the system's reason. Such a
// file is left as it is until the program ends: a write would replace everything it holds with
// the few keys written since.
std::map<QString, QString>& unreadFiles()
{
    static std::map<QString, QString> files;
    return files;
}

// Whole, or the system's reason; a read that would block (a FIFO put in the file's place after
// the check) fails at once.
std::optional<QString> readAll(int fd, QByteArray& bytes)
{
    char buffer[16384];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return qt_error_string(errno);
        if (n == 0)
            return std::nullopt;
        bytes.append(buffer, n);
    }
}

} // namespace

TIniFile::TIniFile(QString fileName) : FFileName(std::move(fileName)) {}

QString TIniFile::DecodeLine(const QByteArray& raw)
{
    QStringDecoder utf8(QStringDecoder::Utf8, QStringConverter::Flag::Stateless);
    QString text = utf8(raw);
    if (!utf8.hasError())
        return text;
    // Not UTF-8: a file written in Windows-1252.
    text.resize(raw.size());
    for (qsizetype i = 0; i < raw.size(); ++i)
        text[i] = Cp1252Char(std::uint8_t(raw[i]));
    return text;
}

TIniFile::Lines TIniFile::parse(const QByteArray& bytes)
{
    Lines result;
    bool crlf = false;
    qsizetype start = 0;
    const qsizetype n = bytes.size();
    while (start < n) {
        qsizetype end = start;
        while (end < n && bytes[end] != '\n' && bytes[end] != '\r')
            ++end;
        qsizetype next = end;
        if (next < n)
            next += bytes[next] == '\r' && next + 1 < n && bytes[next + 1] == '\n' ? 2 : 1;
        Line line;
        line.Raw = bytes.mid(start, end - start);
        line.End = bytes.mid(end, next - end);
        // A byte-order mark at the very start belongs to the file, not to the first line's text.
        line.Text = DecodeLine(start == 0 && line.Raw.startsWith("\xEF\xBB\xBF") ? line.Raw.mid(3)
                                                                                 : line.Raw);
        crlf = crlf || line.End == "\r\n";
        result.lines.push_back(std::move(line));
        start = next;
    }
    if (crlf)
        result.eol = "\r\n";
    return result;
}

QStringList TIniFile::Lines::Texts() const
{
    QStringList out;
    out.reserve(qsizetype(lines.size()));
    for (const Line& l : lines)
        out << l.Text;
    return out;
}

void TIniFile::notRead(const QString& reason) const
{
    FCacheStamp.reset();
    FCache = Lines{};
    const QString file = QFileInfo(FFileName).absoluteFilePath();
    if (unreadFiles().emplace(file, reason).second)
        Trace::SendError(QStringLiteral("Settings not read: %1: %2").arg(FFileName, reason));
}

const TIniFile::Lines& TIniFile::load() const
{
    // Every read looks at the file as it is now; the parse is skipped only for the very file
    // parsed before. Only a file that is not there reads as no settings: any other failure is
    // no settings this time and keeps the file from being written over.
    const QByteArray path = QFile::encodeName(FFileName);
    const auto stampOf = [](const struct stat& st) {
        return Stamp{qint64(st.st_size),
                     qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec,
                     quint64(st.st_ino), quint64(st.st_dev)};
    };
    struct stat st
    {
    };
    if (::stat(path.constData(), &st) != 0) {
        if (errno == ENOENT) {
            FCacheStamp.reset();
            FCache = Lines{};
        } else {
            notRead(qt_error_string(errno));
        }
        return FCache;
    }
    // Opening a FIFO or a device would wait for a writer or talk to the device.
    if (!S_ISREG(st.st_mode)) {
        notRead(QStringLiteral("not a regular file"));
        return FCache;
    }
    if (FCacheStamp && *FCacheStamp == stampOf(st))
        return FCache;
    FCacheStamp.reset();
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        if (errno == ENOENT)
            FCache = Lines{};
        else
            notRead(qt_error_string(errno));
        return FCache;
    }
    QByteArray bytes;
    std::optional<QString> failure;
    if (::fstat(fd, &st) != 0)
        failure = qt_error_string(errno);
    else if (!S_ISREG(st.st_mode))
        failure = QStringLiteral("not a regular file");
    else
        failure = readAll(fd, bytes);
    ::close(fd);
    if (failure) {
        notRead(*failure);
        return FCache;
    }
    FCache = parse(bytes);
    // File times advance in clock ticks: a change within the tick of the last one could keep
    // the stamp, so a file changed that recently is parsed again at the next read.
    const Stamp stamp = stampOf(st);
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    const qint64 nowNs = qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
    if (nowNs - stamp.MtimeNs > 100000000)
        FCacheStamp = stamp;
    return FCache;
}

QStringList TIniFile::splitLines(const QString& text)
{
    QString normal = text;
    normal.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    normal.replace(u'\r', u'\n');
    QStringList lines = normal.split(u'\n');
    if (!lines.isEmpty() && lines.back().isEmpty())
        lines.removeLast();
    return lines;
}

bool TIniFile::save(const Lines& content)
{
    FCacheStamp.reset();
    QByteArray data;
    for (const Line& line : content.lines) {
        data += line.Raw;
        data += line.End;
    }
    if (const TWriteFailure failure = SaveWholeFile(FFileName, data)) {
        FLastError = FFileName + QStringLiteral(": ") + *failure;
        return false;
    }
    FLastError.clear();
    return true;
}

std::optional<QString> TIniFile::ReadValue(const QString& section, const QString& ident) const
{
    bool inSection = false;
    bool sectionSeen = false;
    for (const Line& l : load().lines) {
        const QString& line = l.Text;
        if (auto name = sectionName(line)) {
            if (inSection)
                return std::nullopt; // only the first section of that name counts
            inSection = !sectionSeen && same(*name, section);
            sectionSeen = sectionSeen || inSection;
            continue;
        }
        if (!inSection)
            continue;
        if (auto kv = keyValue(line); kv && same(kv->first, ident))
            return unquote(kv->second);
    }
    return std::nullopt;
}

QString TIniFile::ReadString(const QString& section, const QString& ident, const QString& def) const
{
    return ReadValue(section, ident).value_or(def);
}

std::optional<int> TIniFile::ParseInteger(const QString& text)
{
    const QString t = text.trimmed();
    bool ok = false;
    qlonglong v = 0;
    if (t.startsWith(u'$'))
        v = t.mid(1).toLongLong(&ok, 16);
    else if (t.startsWith(QStringLiteral("0x"), Qt::CaseInsensitive))
        v = t.mid(2).toLongLong(&ok, 16);
    else
        v = t.toLongLong(&ok, 10);
    if (!ok || v < std::numeric_limits<int>::min() || v > std::numeric_limits<unsigned>::max())
        return std::nullopt;
    return static_cast<int>(static_cast<qint64>(v));
}

int TIniFile::ReadInteger(const QString& section, const QString& ident, int def) const
{
    if (auto v = ReadValue(section, ident))
        return ParseInteger(*v).value_or(def);
    return def;
}

bool TIniFile::ReadBool(const QString& section, const QString& ident, bool def) const
{
    return ReadInteger(section, ident, def ? 1 : 0) != 0;
}

double TIniFile::ReadFloat(const QString& section, const QString& ident, double def) const
{
    if (auto v = ReadValue(section, ident)) {
        bool ok = false;
        const double d = v->toDouble(&ok);
        return ok ? d : def;
    }
    return def;
}

bool TIniFile::SectionExists(const QString& section) const
{
    for (const Line& line : load().lines)
        if (auto name = sectionName(line.Text); name && same(*name, section))
            return true;
    return false;
}

bool TIniFile::ValueExists(const QString& section, const QString& ident) const
{
    return ReadValue(section, ident).has_value();
}

std::vector<std::pair<QString, QString>> TIniFile::ReadSectionValues(const QString& section) const
{
    return sectionValues(load().Texts(), section);
}

std::vector<std::pair<QString, QString>> TIniFile::SectionValuesOfText(const QString& text,
                                                                       const QString& section)
{
    return sectionValues(splitLines(text), section);
}

std::vector<std::pair<QString, QString>> TIniFile::sectionValues(const QStringList& lines,
                                                                 const QString& section)
{
    std::vector<std::pair<QString, QString>> result;
    bool inSection = false;
    bool sectionSeen = false;
    for (const QString& line : lines) {
        if (auto name = sectionName(line)) {
            if (inSection)
                break;
            inSection = !sectionSeen && same(*name, section);
            sectionSeen = sectionSeen || inSection;
            continue;
        }
        if (inSection)
            if (auto kv = keyValue(line))
                result.emplace_back(kv->first, unquote(kv->second));
    }
    return result;
}

bool TIniFile::edit(const QString& section, const QString& ident,
                    const std::optional<QString>& value)
{
    Lines content = load();
    if (const auto unread = unreadFiles().find(QFileInfo(FFileName).absoluteFilePath());
        unread != unreadFiles().end()) {
        FLastError = QStringLiteral("%1: left as it is, since it could not be read: %2")
                         .arg(FFileName, unread->second);
        return false;
    }
    auto& lines = content.lines;
    const auto makeLine = [&](const QString& text) {
        return Line{text.toUtf8(), content.eol, text};
    };
    qsizetype sectionLine = -1;
    qsizetype lastKeyLine = -1;
    for (qsizetype i = 0; i < qsizetype(lines.size()); ++i) {
        const QString& text = lines[size_t(i)].Text;
        if (auto name = sectionName(text)) {
            if (sectionLine >= 0)
                break;
            if (same(*name, section)) {
                sectionLine = i;
                lastKeyLine = i;
            }
            continue;
        }
        if (sectionLine < 0)
            continue;
        if (!text.trimmed().isEmpty())
            lastKeyLine = i;
        if (auto kv = keyValue(text); kv && same(kv->first, ident)) {
            Line& line = lines[size_t(i)];
            if (value) {
                // Only this line changes; it keeps its own line end.
                const QString updated = kv->first + u'=' + *value;
                line.Raw = updated.toUtf8();
                line.Text = updated;
            } else {
                lines.erase(lines.begin() + i);
            }
            return save(content);
        }
    }
    if (!value)
        return true;
    // A line that ends the file without a line end gets one before anything follows it.
    const auto terminate = [&](qsizetype i) {
        if (i >= 0 && lines[size_t(i)].End.isEmpty())
            lines[size_t(i)].End = content.eol;
    };
    if (sectionLine < 0) {
        terminate(qsizetype(lines.size()) - 1);
        if (!lines.empty() && !lines.back().Text.trimmed().isEmpty())
            lines.push_back(makeLine(QString()));
        lines.push_back(makeLine(u'[' + section + u']'));
        lines.push_back(makeLine(ident + u'=' + *value));
    } else {
        terminate(lastKeyLine);
        lines.insert(lines.begin() + lastKeyLine + 1, makeLine(ident + u'=' + *value));
    }
    return save(content);
}

bool TIniFile::WriteString(const QString& section, const QString& ident, const QString& value)
{
    return edit(section, ident, value);
}

bool TIniFile::WriteInteger(const QString& section, const QString& ident, int value)
{
    return edit(section, ident, QString::number(value));
}

bool TIniFile::WriteBool(const QString& section, const QString& ident, bool value)
{
    return edit(section, ident, value ? QStringLiteral("1") : QStringLiteral("0"));
}

bool TIniFile::WriteFloat(const QString& section, const QString& ident, double value)
{
    return edit(section, ident, QString::number(value, 'g', 15));
}

bool TIniFile::DeleteKey(const QString& section, const QString& ident)
{
    return edit(section, ident, std::nullopt);
}

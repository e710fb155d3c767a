#include "IniFile.h"

#include <QFile>
#include <QSaveFile>

#include <limits>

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

} // namespace

TIniFile::TIniFile(QString fileName) : FFileName(std::move(fileName)) {}

TIniFile::Lines TIniFile::load() const
{
    Lines result;
    QFile f(FFileName);
    if (!f.open(QIODevice::ReadOnly))
        return result;
    const QString text = QString::fromUtf8(f.readAll());
    if (text.contains(QStringLiteral("\r\n")))
        result.eol = QStringLiteral("\r\n");
    result.lines = splitLines(text);
    return result;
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
    QSaveFile f(FFileName);
    if (!f.open(QIODevice::WriteOnly)) {
        FLastError = FFileName + QStringLiteral(": ") + f.errorString();
        return false;
    }
    QByteArray data;
    for (const QString& line : content.lines) {
        data += line.toUtf8();
        data += content.eol.toLatin1();
    }
    if (f.write(data) != data.size() || !f.commit()) {
        FLastError = FFileName + QStringLiteral(": ") + f.errorString();
        return false;
    }
    FLastError.clear();
    return true;
}

std::optional<QString> TIniFile::ReadValue(const QString& section, const QString& ident) const
{
    const Lines content = load();
    bool inSection = false;
    bool sectionSeen = false;
    for (const QString& line : content.lines) {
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
    const Lines content = load();
    for (const QString& line : content.lines)
        if (auto name = sectionName(line); name && same(*name, section))
            return true;
    return false;
}

bool TIniFile::ValueExists(const QString& section, const QString& ident) const
{
    return ReadValue(section, ident).has_value();
}

std::vector<std::pair<QString, QString>> TIniFile::ReadSectionValues(const QString& section) const
{
    return sectionValues(load().lines, section);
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
    QStringList& lines = content.lines;
    qsizetype sectionLine = -1;
    qsizetype lastKeyLine = -1;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (auto name = sectionName(lines[i])) {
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
        if (!lines[i].trimmed().isEmpty())
            lastKeyLine = i;
        if (auto kv = keyValue(lines[i]); kv && same(kv->first, ident)) {
            if (value)
                lines[i] = kv->first + u'=' + *value;
            else
                lines.removeAt(i);
            return save(content);
        }
    }
    if (!value)
        return true;
    if (sectionLine < 0) {
        if (!lines.isEmpty() && !lines.back().trimmed().isEmpty())
            lines.append(QString());
        lines.append(u'[' + section + u']');
        lines.append(ident + u'=' + *value);
    } else {
        lines.insert(lastKeyLine + 1, ident + u'=' + *value);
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

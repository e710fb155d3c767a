#include "pd_datparser.h"

#include "Exceptions.h"
#include "Format.h"
#include "IniFile.h"
#include "Trace.h"
#include "pd_devchars.h"

#include <QCoreApplication>
#include <QStringDecoder>
#include <algorithm>
#include <map>

namespace {

void ProcessMessages()
{
    QCoreApplication::processEvents();
}

QString GroupName(int listOrder, const QString& mapName)
{
    return Format(QStringLiteral("%2.2d: %s"), listOrder, mapName).left(CatalogueWidth::Name);
}

// A line of a map section with its line number in the file (from 1).
struct TSectionLine
{
    int lineNo;
    QString text;
};

struct TMapSection
{
    int headLine = 0;
    std::vector<std::pair<QString, TSectionLine>> pairs; // name, whole line
    std::vector<TSectionLine> registers;                 // the text after the first "="

    const TSectionLine* pair(const QString& name) const
    {
        for (const auto& [key, line] : pairs)
            if (key.compare(name, Qt::CaseInsensitive) == 0)
                return &line;
        return nullptr;
    }
    QString value(const QString& name, const QString& def) const
    {
        const TSectionLine* line = pair(name);
        return line ? line->text.mid(line->text.indexOf(u'=') + 1) : def;
    }
};

// The file's text split into lines at CR LF, LF or CR, with the offset at which each begins.
struct TDatText
{
    QString text;
    QStringList lines;
    std::vector<qsizetype> starts;

    explicit TDatText(const QByteArray& data)
    {
        text = DatFile::DecodeText(data);
        text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        text.replace(u'\r', u'\n');
        lines = text.split(u'\n');
        qsizetype at = 0;
        for (const QString& line : lines) {
            starts.push_back(at);
            at += line.size() + 1;
        }
    }
    int lineIndexOf(qsizetype offset) const
    {
        const auto it = std::upper_bound(starts.begin(), starts.end(), offset);
        return int(it - starts.begin()) - 1;
    }
};

// Reads the section whose head stands at lineIndex (the head itself may begin inside the line).
TMapSection ReadSection(const TDatText& dat, int headIndex)
{
    TMapSection section;
    section.headLine = headIndex + 1;
    for (int i = headIndex + 1; i < dat.lines.size(); ++i) {
        ProcessMessages();
        const QString t = DatFile::TrimControl(dat.lines[i]);
        if (t.isEmpty())
            continue;
        if (t.front() == u'[')
            break;
        if (t.startsWith(QStringLiteral("Reg"), Qt::CaseInsensitive))
            section.registers.push_back({i + 1, t.mid(t.indexOf(u'=') + 1)});
        else if (const qsizetype eq = t.indexOf(u'='); eq >= 0)
            section.pairs.push_back({t.left(eq), {i + 1, t}});
    }
    return section;
}

[[noreturn]] void RaiseAt(const QString& what, const QString& file, int lineNo,
                          const QString& problem)
{
    throw EConvertError(Format(QStringLiteral("%s\n%s, line %d: %s"), what, file, lineNo, problem));
}

TModbusRegisterRow ParseRegisterLine(const TSectionLine& line, const QString& addrType,
                                     const QString& file)
{
    static const QString What = QStringLiteral("Invalid register line in DAT file");
    const QStringList f = line.text.split(u',');
    if (f.size() < 4)
        RaiseAt(What, file, line.lineNo,
                Format(QStringLiteral("\"%s\" has %d of the 4 fields address, name, data type, "
                                      "logging"),
                       line.text, int(f.size())));
    const auto address = DatFile::StrictInt(f[0]);
    if (!address)
        RaiseAt(What, file, line.lineNo,
                Format(QStringLiteral("\"%s\" is not a valid address"), f[0]));
    const auto dataType = DatFile::StrictInt(f[2]);
    if (!dataType)
        RaiseAt(What, file, line.lineNo,
                Format(QStringLiteral("\"%s\" is not a valid data type"), f[2]));
    if (*dataType < 1 || *dataType > 5)
        RaiseAt(What, file, line.lineNo,
                Format(QStringLiteral("data type %d is not 1 to 5"), *dataType));
    const TDataTypeInfo& type = TdmMain::DataTypeInfo(addrType, *dataType);
    TModbusRegisterRow row;
    row.Address = *address;
    row.HexAddr =
        (QString::number(quint32(*address), 16).rightJustified(4, u'0') + QStringLiteral(" h"))
            .left(CatalogueWidth::Kind);
    row.VarName = DatFile::TrimControl(f[1]).left(CatalogueWidth::Name);
    row.DataType = *dataType;
    row.DataTypeStr = type.Name;
    row.DataSize = type.Size;
    row.Logging = DatFile::TrimControl(f[3]) == QStringLiteral("1");
    return row;
}

} // namespace

namespace DatFile {

std::optional<int> StrictInt(const QString& text)
{
    qsizetype i = 0;
    while (i < text.size() && text[i] == u' ')
        ++i;
    const qsizetype signAt = i;
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+'))
        ++i;
    if (i == text.size())
        return std::nullopt;
    for (qsizetype k = i; k < text.size(); ++k)
        if (text[k] < u'0' || text[k] > u'9')
            return std::nullopt;
    bool ok = false;
    const int v = text.mid(signAt).toInt(&ok, 10);
    return ok ? std::optional<int>(v) : std::nullopt;
}

QString TrimControl(const QString& text)
{
    qsizetype b = 0;
    qsizetype e = text.size();
    while (b < e && text[b].unicode() <= 32)
        ++b;
    while (e > b && text[e - 1].unicode() <= 32)
        --e;
    return text.mid(b, e - b);
}

QString DecodeText(const QByteArray& data)
{
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8(data);
    return utf8.hasError() ? DeviceTextFromBytes(data) : text;
}

} // namespace DatFile

std::vector<TMapListRow> ParseMapList(const QByteArray& data, bool embedded,
                                      const std::function<int()>& nextUid)
{
    const auto pairs =
        TIniFile::SectionValuesOfText(DatFile::DecodeText(data), QStringLiteral("Register Maps"));
    const QString countKey = embedded ? QStringLiteral("CountEmbedded") : QStringLiteral("Count");
    int count = 0;
    for (const auto& [key, value] : pairs)
        if (key.compare(countKey, Qt::CaseInsensitive) == 0) {
            count = TIniFile::ParseInteger(value).value_or(0);
            break;
        }
    // The keys Map1 to Map<count>, the first of each name; walking the keys present keeps a
    // huge count from costing anything.
    std::map<int, QString> lines;
    for (const auto& [key, value] : pairs) {
        if (!key.startsWith(QStringLiteral("Map"), Qt::CaseInsensitive))
            continue;
        bool ok = false;
        const int n = key.mid(3).toInt(&ok);
        if (ok && n >= 1 && n <= count && key.mid(3) == QString::number(n))
            lines.try_emplace(n, value);
    }
    std::vector<TMapListRow> maps;
    for (const auto& [n, value] : lines) {
        if (value.isEmpty())
            continue;
        const QStringList f = value.split(u',');
        const auto start = DatFile::StrictInt(f.value(1));
        if (!start)
            continue; // an unreadable map line is left out
        TMapListRow row;
        row.UID = nextUid();
        row.ListOrder = n;
        row.MapName = DatFile::TrimControl(f[0]).left(CatalogueWidth::Name);
        row.GroupMapName = GroupName(n, row.MapName);
        row.StartAddress = *start;
        row.AddrType = DatFile::TrimControl(f.value(2)).left(CatalogueWidth::Kind);
        row.MemoryType = DatFile::TrimControl(f.value(3)).left(CatalogueWidth::Kind);
        if (row.MemoryType.isEmpty())
            row.MemoryType = QStringLiteral("RAM");
        maps.push_back(std::move(row));
    }
    return maps;
}

std::vector<TModbusRegisterRow> ParseRegisterTable(const QByteArray& data,
                                                   const std::vector<TMapListRow>& maps,
                                                   const QString& fileName)
{
    Trace::Send(QStringLiteral("> Loading ") + fileName);
    const TDatText dat(data);
    Trace::Send(QStringLiteral("> Done loading"));

    std::vector<TModbusRegisterRow> rows;
    for (const TMapListRow& map : maps) {
        ProcessMessages();
        const QString group = GroupName(map.ListOrder, map.MapName);
        Trace::Send(QStringLiteral("> Reading ") + map.MapName);
        const qsizetype at = dat.text.indexOf(u'[' + map.MapName + u']');
        if (at < 0)
            throw Exception(map.MapName + QStringLiteral(" not found in stream\n") + fileName);
        const TMapSection section = ReadSection(dat, dat.lineIndexOf(at));
        Trace::Send(QStringLiteral("< Done reading"));

        const QString addrType = section.value(QStringLiteral("AddrType"), QStringLiteral("byte"));
        const QString countText = section.value(QStringLiteral("Count"), QStringLiteral("0"));
        const auto count = DatFile::StrictInt(countText);
        if (!count)
            RaiseAt(QStringLiteral("Invalid register count in DAT file"), fileName,
                    section.pair(QStringLiteral("Count"))->lineNo,
                    Format(QStringLiteral("\"%s\" is not a valid integer"), countText));
        Trace::Send(Format(QStringLiteral("iCount = %d"), *count));
        Trace::Send(QStringLiteral("> Populating table"));
        if (*count > 0 && std::size_t(*count) != section.registers.size())
            throw Exception(Format(QStringLiteral("Count mismatch on registers in DAT file\n%s, "
                                                  "line %d: [%s] has Count=%d but %d register "
                                                  "lines"),
                                   fileName, section.headLine, map.MapName, *count,
                                   int(section.registers.size())));
        if (*count > 0) {
            for (std::size_t i = 0; i < section.registers.size(); ++i) {
                ProcessMessages();
                TModbusRegisterRow row =
                    ParseRegisterLine(section.registers[i], addrType, fileName);
                row.RegIndex = int(rows.size());
                row.GroupMapName = group;
                row.MapName = map.MapName;
                row.ListOrder = int(i) + 1;
                rows.push_back(std::move(row));
            }
        }
        Trace::Send(QStringLiteral("< Done populating"));
    }
    return rows;
}

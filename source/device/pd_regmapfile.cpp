#include "pd_regmapfile.h"

#include "pd_middle_rv5_regmaps.h"

#include <QStringList>
#include <algorithm>
#include <vector>

namespace {

struct TCatalogueLine
{
    int address;
    QString name;
    int dataType; // word-addressed catalogue type 1 to 5
    bool logging;
};

// The catalogue lines of one map range, in address order.
std::vector<TCatalogueLine> CatalogueLines(const TRegisterMapVersion& map, int mapId)
{
    std::vector<TRegisterMapRow> rows;
    for (const TRegisterMapRow& row : map.Rows)
        if (row.MapID == mapId)
            rows.push_back(row);
    std::stable_sort(rows.begin(), rows.end(),
                     [](const auto& a, const auto& b) { return a.Address < b.Address; });
    std::vector<TCatalogueLine> lines;
    for (const TRegisterMapRow& row : rows) {
        if (row.DataType != rdtText) {
            lines.push_back({row.Address, row.Name(), row.DataType, row.Logging});
            continue;
        }
        for (int i = 0; i < row.DataSize; ++i)
            lines.push_back(
                {row.Address + i,
                 QStringLiteral("%1 (chars %2-%3)").arg(row.Name()).arg(2 * i + 1).arg(2 * i + 2),
                 rdtAscii2, row.Logging});
    }
    return lines;
}

} // namespace

QByteArray RegisterMapDataFile(const TRegisterMapVersion& map)
{
    QStringList out;
    out << QStringLiteral("; RV-500 register maps, register table version %1").arg(map.Version);
    out << QStringLiteral("[Register Maps]");
    const auto ranges = RegisterMapRanges();
    out << QStringLiteral("Count=%1").arg(ranges.size());
    out << QStringLiteral("CountEmbedded=%1").arg(ranges.size());
    std::vector<std::vector<TCatalogueLine>> sections;
    int n = 0;
    for (const TRegisterMapRange& range : ranges) {
        sections.push_back(CatalogueLines(map, range.MapID));
        const int start = sections.back().empty() ? 0 : sections.back().front().address;
        out << QStringLiteral("Map%1=%2,%3,word,%4")
                   .arg(++n)
                   .arg(range.Name())
                   .arg(start)
                   .arg(range.Memory == TMapMemory::EEPROM ? QStringLiteral("EEPROM")
                                                           : QStringLiteral("RAM"));
    }
    for (std::size_t m = 0; m < ranges.size(); ++m) {
        out << QString() << QStringLiteral("[%1]").arg(ranges[m].Name());
        out << QStringLiteral("AddrType=word");
        out << QStringLiteral("Count=%1").arg(sections[m].size());
        int reg = 0;
        for (const TCatalogueLine& line : sections[m])
            out << QStringLiteral("Reg%1=%2,%3,%4,%5")
                       .arg(++reg)
                       .arg(line.address)
                       .arg(line.name)
                       .arg(line.dataType)
                       .arg(line.logging ? 1 : 0);
    }
    out << QString();
    return out.join(QStringLiteral("\r\n")).toLatin1();
}

QString RegisterMapDataFileName(int registerTableVer)
{
    return QStringLiteral("rvdesk_%1.dat").arg(registerTableVer);
}

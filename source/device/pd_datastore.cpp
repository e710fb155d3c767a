#include "pd_datastore.h"

#include "Format.h"

#include <algorithm>
#include <cmath>

TRegisterVariable TRegisterVariable::FromMapRow(const TRegisterMapRow& row)
{
    TRegisterVariable v;
    v.VarID = row.VarID;
    v.MapID = row.MapID;
    v.Address = row.Address;
    v.VarName = row.Name();
    v.DataType = row.DataType;
    v.DataSize = row.DataSize;
    v.Logging = row.Logging;
    return v;
}

bool IsNumber(const std::optional<double>& value)
{
    return value && !std::isnan(*value);
}

bool NumbersDiffer(const std::optional<double>& a, const std::optional<double>& b)
{
    return IsNumber(a) && IsNumber(b) && *a != *b;
}

bool IsRowChanged(const TRegisterVariable& row)
{
    if (!IsNumber(row.ShadowValue))
        return IsNumber(row.DataValue);
    if (NumbersDiffer(row.DataValue, row.ShadowValue))
        return true;
    return row.ShadowStrValue != row.DataStrValue;
}

QString TraceValueText(const std::optional<double>& value)
{
    return IsNumber(value) ? QString::number(*value, 'g', 15) : QStringLiteral("NAN");
}

namespace {
// Zero characters of a device text show as "." in a trace line.
QString traceText(QString text)
{
    return text.replace(QChar(0), QLatin1Char('.'));
}
} // namespace

QString ChangedRowTraceText(const TRegisterVariable& row)
{
    const bool numeric =
        !IsNumber(row.ShadowValue) || NumbersDiffer(row.DataValue, row.ShadowValue);
    const QString oldText =
        numeric ? TraceValueText(row.ShadowValue) : traceText(row.ShadowStrValue);
    const QString newText = numeric ? TraceValueText(row.DataValue) : traceText(row.DataStrValue);
    return Format(QStringLiteral("Addr: %d, Old: %s, New: %s"), row.Address, oldText, newText);
}

namespace {
bool sortsBefore(const TRegisterVariable& a, const TRegisterVariable& b)
{
    return a.MapID != b.MapID ? a.MapID < b.MapID : a.Address < b.Address;
}
struct TByMap
{
    bool operator()(const TRegisterVariable& row, int mapId) const { return row.MapID < mapId; }
    bool operator()(int mapId, const TRegisterVariable& row) const { return mapId < row.MapID; }
};
} // namespace

void TDataStore::Append(const TRegisterVariable& row)
{
    FRows.insert(std::upper_bound(FRows.begin(), FRows.end(), row, sortsBefore), row);
}

std::span<TRegisterVariable> TDataStore::Range(int mapId)
{
    const auto [first, last] = std::equal_range(FRows.begin(), FRows.end(), mapId, TByMap{});
    return {first, last};
}

std::span<const TRegisterVariable> TDataStore::Range(int mapId) const
{
    const auto [first, last] = std::equal_range(FRows.begin(), FRows.end(), mapId, TByMap{});
    return {first, last};
}

int TDataStore::MapRangeStart(int mapId) const
{
    const auto rows = Range(mapId);
    return rows.empty() ? NoRangeStart : rows.front().Address;
}

int TDataStore::MapRangeSize(int mapId) const
{
    int size = 0;
    for (const TRegisterVariable& row : Range(mapId))
        size += row.DataSize;
    return size;
}

TRegisterVariable* TDataStore::Find(int mapId, int varId)
{
    const auto rows = Range(mapId);
    const auto it = std::find_if(rows.begin(), rows.end(),
                                 [varId](const TRegisterVariable& r) { return r.VarID == varId; });
    return it == rows.end() ? nullptr : &*it;
}

const TRegisterVariable* TDataStore::Find(int mapId, int varId) const
{
    return const_cast<TDataStore*>(this)->Find(mapId, varId);
}

std::optional<double> TDataStore::LookupValue(int mapId, int varId) const
{
    const TRegisterVariable* row = Find(mapId, varId);
    return row ? row->DataValue : std::nullopt;
}

std::optional<QString> TDataStore::LookupStrValue(int mapId, int varId) const
{
    const TRegisterVariable* row = Find(mapId, varId);
    return row ? std::optional<QString>(row->DataStrValue) : std::nullopt;
}

bool TDataStore::SetValue(int mapId, int varId, std::optional<double> value)
{
    TRegisterVariable* row = Find(mapId, varId);
    if (row)
        row->DataValue = value;
    return row;
}

bool TDataStore::SetStrValue(int mapId, int varId, const QString& value)
{
    TRegisterVariable* row = Find(mapId, varId);
    if (row)
        row->DataStrValue = value;
    return row;
}

std::optional<int> TDataStore::AddressOf(int varId) const
{
    const auto it = std::find_if(FRows.begin(), FRows.end(),
                                 [varId](const TRegisterVariable& r) { return r.VarID == varId; });
    return it == FRows.end() ? std::nullopt : std::optional<int>(it->Address);
}

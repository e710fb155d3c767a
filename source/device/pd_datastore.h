#pragma once
// The register variable table: the middle tier's in-memory copy of every device variable, one
// row per variable of the connected device's register table version. Rows stay in MapID;Address
// order whatever the order they were appended in, so the rows of one map range are always one
// contiguous run, in the order their bytes follow each other on the device. Views address a
// value by MapID and VarID; the middle tier finds a register by VarID.
//
// Each row carries three value pairs: the data value (the user's edit, or the last read), the
// shadow value (what the device holds as far as the program knows: the last read or the last
// accepted write) and the verify value (the data value kept aside while a range is read back).
// A value may be empty (never read) or NaN (an erased register read as a float); neither is a
// number, and two values differ only when both are numbers.
#include "pd_middle_rv5_regmaps.h"

#include <QString>
#include <optional>
#include <span>
#include <vector>

struct TRegisterVariable
{
    int VarID = 0;
    int MapID = 0;
    int Address = 0;
    QString VarName;
    int DataType = 0; // TRegDataType
    int DataSize = 0; // registers
    bool Logging = false;
    std::optional<double> DataValue;
    QString DataStrValue;
    std::optional<double> ShadowValue;
    QString ShadowStrValue;
    std::optional<double> VerifyValue;
    QString VerifyStrValue;

    // A row of the device's register map with empty values.
    static TRegisterVariable FromMapRow(const TRegisterMapRow& row);
};

// One detected user change of a logged variable; the device view and the register editor
// collect them, and the middle tier writes them to the device's event log.
struct TChangeLogRecord
{
    int ChangeType = 0;
    int Address = 0;
    float OldValue = 0;
    float NewValue = 0;
    bool operator==(const TChangeLogRecord&) const = default;
};

// Present and not NaN.
bool IsNumber(const std::optional<double>& value);
// Both are numbers and they differ.
bool NumbersDiffer(const std::optional<double>& a, const std::optional<double>& b);

// The row's data value differs from its shadow, by the rule the device view uses to decide
// whether a page needs writing: an unknown (empty or NaN) shadow counts as changed only when a
// number has been entered; otherwise differing numbers count, and else differing texts.
bool IsRowChanged(const TRegisterVariable& row);
// "Addr: %d, Old: %s, New: %s" of a changed row, with the pair that made it count as changed.
QString ChangedRowTraceText(const TRegisterVariable& row);
// A value as the traces show it: "NAN" when it is no number.
QString TraceValueText(const std::optional<double>& value);

class TDataStore
{
  public:
    static constexpr int NoRangeStart = 2147483647;

    void Clear() { FRows.clear(); }
    // Inserts the row after every row that sorts before or with it by MapID;Address.
    void Append(const TRegisterVariable& row);
    int RecordCount() const { return int(FRows.size()); }
    // Every row, in MapID;Address order.
    std::span<const TRegisterVariable> Rows() const { return FRows; }

    // The rows of one map range in address order (empty when the map has none).
    std::span<TRegisterVariable> Range(int mapId);
    std::span<const TRegisterVariable> Range(int mapId) const;
    // Lowest address of the range (NoRangeStart when it has no rows) and its size in registers.
    int MapRangeStart(int mapId) const;
    int MapRangeSize(int mapId) const;

    // Lookup on "MapID;VarID": the first matching row, nullptr when there is none.
    TRegisterVariable* Find(int mapId, int varId);
    const TRegisterVariable* Find(int mapId, int varId) const;
    std::optional<double> LookupValue(int mapId, int varId) const;
    std::optional<QString> LookupStrValue(int mapId, int varId) const;
    // False when the row does not exist.
    bool SetValue(int mapId, int varId, std::optional<double> value);
    bool SetStrValue(int mapId, int varId, const QString& value);
    // Lookup on VarID returning Address.
    std::optional<int> AddressOf(int varId) const;

  private:
    std::vector<TRegisterVariable> FRows;
};

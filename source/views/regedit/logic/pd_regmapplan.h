#pragma once
// What the register map editor reads and writes, worked out from the catalogue rows of a map
// whatever order, gaps or overlaps the data file gave them:
// - a map is read as one block from its lowest address to its highest address + data size, and
//   each row is decoded from the bytes at (address - lowest address) x unit size (2 bytes per
//   register in word-addressed maps, 1 in byte-addressed ones), never at a running offset;
// - a map is written as runs of rows that follow one another without a gap, each run at its own
//   start; rows that overlap, and rows never read or edited (no value), are refused before
//   anything is sent.
// Also the editor's edit checks, its data-log line and the user events of a map write.
#include "Exceptions.h"
#include "dm_Main.h"
#include "pd_datastore.h"
#include "pd_regcodec.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>
#include <vector>

// A write that cannot be planned (rows without value, overlapping rows); the message says which.
RV_DECLARE_EXCEPTION(ERegEditPlanError, Exception);

// The catalogue rows of a map (by name, without regard to case), in table order.
std::vector<int> MapRowIndexes(const TdmMain& catalogue, const QString& mapName);

struct TMapRange
{
    bool ByteAddressed = false;
    int Start = 0;         // the lowest address
    int End = 0;           // one past the highest address + data size
    int RegisterCount = 0; // registers to read (byte maps: (End - Start + 1) div 2)

    int UnitBytes() const { return ByteAddressed ? 1 : 2; }
    // Where a row's bytes begin in the block read from Start.
    std::size_t ByteOffset(int address) const { return std::size_t(address - Start) * UnitBytes(); }
};

// ERegEditPlanError for a map without rows.
TMapRange MapReadRange(const TdmMain& catalogue, const std::vector<int>& rows, bool byteAddressed);

// Decodes every row from a block read at range.Start into the catalogue (its changed flag
// cleared; OldValue takes the value read). A row that cannot be decoded is marked: "*" around
// its former hex text and its value emptied (and, when asked, its characters emptied); the
// returned messages name those rows, the others are filled regardless.
QStringList DecodeMapRows(TdmMain& catalogue, const std::vector<int>& rows, const TMapRange& range,
                          const TRegisterBytes& block, bool reversed,
                          bool clearTextOnFailure = false);

// One contiguous run of rows to write.
struct TWriteRun
{
    int Start = 0;         // address of the run's first row
    int End = 0;           // one past its last
    TRegisterBytes Bytes;  // the rows' values, encoded
    std::vector<int> Rows; // catalogue indexes, by address
    // Byte-addressed runs of an odd byte count end in the device's byte at End, read first and
    // written back unchanged, so that whole registers are written.
    bool NeedsTrailingByte = false;
    int RegisterCount() const { return int(Bytes.size() + (NeedsTrailingByte ? 1 : 0)) / 2; }
};

struct TWritePlan
{
    std::vector<TWriteRun> Runs;
    // Rows with Logging whose value differs from the one last read.
    std::vector<TChangeLogRecord> Changes;
};

// Plans the write of the given rows (a whole map, or one row). ERegEditPlanError when a row has
// no value or two rows overlap; ERangeError when a value does not fit its type.
TWritePlan PlanWrite(const TdmMain& catalogue, const std::vector<int>& rows, bool byteAddressed,
                     bool reversed);
// The write of one row with the given value (a value edited and posted, possibly changed since);
// ERegEditPlanError when other rows of its map overlap it, ERangeError when the value does not
// fit its type.
TWriteRun PlanValueWrite(const TdmMain& catalogue, int regIndex, double value, bool byteAddressed,
                         bool reversed);
// The rows of the same map that overlap the given row (empty when none does).
std::vector<int> OverlappingRows(const TdmMain& catalogue, int regIndex);

// The grid's value columns, as the edit checks know them.
enum class TRegEditField { Hex, Number, Text };
// The check when a cell editor closes; the warning text when the typed text is refused.
std::optional<QString> EditValidateMessage(TRegEditField field, const QString& text);

// A data-log line: the time "yyyy/mm/dd hh:nn:ss", the tag and the values, separated by ","; a
// tag that holds a comma, a quote or a line break is quoted, so the line stays one record.
QString DataLogLine(const QDateTime& time, const QString& tag, const QStringList& values);
// A row's value as the grid and the data log show it (empty when it has none).
QString RowValueText(const TModbusRegisterRow& row, bool byteAddressed);
// A row's number as the grid's value (null when it has none). A float row's single goes as a
// float, so that an export writes it as the device holds it; a number the single cannot hold
// (typed into the column that stores without converting) stays a double.
QVariant RowValue(const TModbusRegisterRow& row, bool byteAddressed);

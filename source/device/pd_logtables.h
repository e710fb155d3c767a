#pragma once
// The log tables: the hourly, daily and user-event tables of the middle tier, which the log
// downloads fill, and their empty twins of the log data module, which the views bind before the
// first download. A table is a list of rows of typed fields (null allowed), kept in LISTORDER
// order, the order the rows were added, oldest record first. Each field carries the display
// format the grids and exports show it with. A download builds its rows aside and puts them in
// at once, so a download that fails leaves the table as it was.
#include "pd_logrecords.h"
#include "pd_logrings.h"

#include <QObject>
#include <QString>
#include <QVariant>
#include <functional>
#include <optional>
#include <vector>

enum class TLogFieldType { Integer, Boolean, DateTime, Float, String };

struct TLogField
{
    QString Name;
    TLogFieldType Type = TLogFieldType::Integer;
    int Size = 0;            // characters of a string field
    QString DisplayFormat{}; // "000000", "0.000", "mm/dd/yyyy hh:nn:ss"; empty: the plain value
    int Precision = 15;      // significant digits of a float shown without a format
};

// One value per field; a null QVariant is empty. A field taken unchanged from a record's single
// (the total, the run time, an event's old and new value) holds it as a float, so that an export
// knows the value is a single; everything else reads it widened to a double.
using TLogRow = std::vector<QVariant>;

class TLogTable : public QObject
{
    Q_OBJECT
  public:
    TLogTable(QString name, std::vector<TLogField> fields, QObject* parent = nullptr);

    const QString& Name() const { return FName; }
    const std::vector<TLogField>& Fields() const { return FFields; }
    int FieldIndex(const QString& name) const;               // -1 when there is none
    const TLogField& FieldByName(const QString& name) const; // ERangeError when there is none
    void SetDisplayFormat(const QString& name, const QString& format, int precision);

    int RecordCount() const { return int(FRows.size()); }
    bool IsEmpty() const { return FRows.empty(); }
    QVariant Value(int row, int field) const;
    QVariant Value(int row, const QString& name) const;
    void SetValue(int row, const QString& name, const QVariant& value);
    // The value as the grids show it, by the field's display format.
    QString DisplayText(int row, int field) const;

    // A row of nulls for this table, and a value put into it by name (names the table lacks are
    // ignored, so the middle tier's rows fit the log data module's tables too).
    TLogRow NewRow() const { return TLogRow(FFields.size()); }
    void Put(TLogRow& row, const QString& name, const QVariant& value) const;
    // Adds a row at the end; LISTORDER is numbered here.
    void Append(TLogRow row);
    // The whole content at once, LISTORDER numbered 1, 2, 3 ... in the given order.
    void ReplaceRows(std::vector<TLogRow> rows);
    // All rows removed, fields kept.
    void EmptyTable();

  signals:
    void ContentReset();
    void RowsAppended(int first, int last);
    void ValueChanged(int row, int field);
    void FieldChanged(int field);

  private:
    void numberFrom(int first);
    QString FName;
    std::vector<TLogField> FFields;
    std::vector<TLogRow> FRows;
    int FListOrder = -1;
};

// The tables' layouts. withActual adds DATACONV_T1_ACTUAL (the middle tier's tables have it,
// the log data module's do not).
std::vector<TLogField> FlowLogFields(bool withActual);
std::vector<TLogField> UserEventFields();

// The platform's zero date (30 December 1899, 00:00), which a record with an impossible date
// shows as its time stamp.
QDateTime ZeroDateTime();

// "0", "0.0", ..., "0." followed by decimals zeros, as the flow column shows the totals.
QString FlowDisplayFormat(int decimals);
// The converted-total decimals a download may keep: 0 to 37 (ERangeError otherwise).
constexpr int MaxVolumeDecimals = 37;
void CheckVolumeDecimals(int decimals);
// x rounded to decimals places (halves to even on the scaled value); NaN and infinities, and
// values too large to carry such decimals, come back unchanged.
double RoundToDecimals(double x, int decimals);

enum class TFlowLogKind { Hourly, Daily };

// How a flow download converts and shows its records: the volume-unit index (0 "units",
// 1 "gal", 2 "bbl", 3 "m³", 4 "cf", 5 "L"; others unconverted) and the decimals to keep.
struct TFlowRowFormat
{
    TFlowLogKind Kind = TFlowLogKind::Hourly;
    int VolumeUnits = 0;
    int VolumeDecimals = 0;
};

// "1:23:45" for the daily log, "2:05" (minutes and seconds) for the hourly log; none when the
// run time has no integer.
std::optional<QString> RunTimeText(double runTime, TFlowLogKind kind);

// Name of the changed variable of an event address, none when no register variable has it.
using TRegisterNameLookup = std::function<std::optional<QString>(int address)>;

// The row of one record; REGISTER_ADDR is 32768 + the slot's register offset in its ring.
TLogRow FlowLogRow(const TLogTable& table, const TLogRecord& record, const TLogRing& ring,
                   const TPlannedSlot& slot, const TFlowRowFormat& format);
TLogRow UserEventRow(const TLogTable& table, const TUserEventRecord& record, const TLogRing& ring,
                     const TPlannedSlot& slot, const TRegisterNameLookup& registerName);

// The rows of a download: the plan's records decoded from the block, empty slots skipped, in
// the plan's order. A block shorter than the plan needs raises before any row is made.
std::vector<TLogRow> FlowLogRows(const TLogTable& table, const TLogReadPlan& plan,
                                 const TRzIntegerListExt& block, const TLogRing& ring,
                                 const TFlowRowFormat& format);
std::vector<TLogRow> UserEventRows(const TLogTable& table, const TLogReadPlan& plan,
                                   const TRzIntegerListExt& block, const TLogRing& ring,
                                   const TRegisterNameLookup& registerName);

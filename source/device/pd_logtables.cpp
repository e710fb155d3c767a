#include "pd_logtables.h"

#include "Exceptions.h"
#include "Format.h"
#include "pd_conversions.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr auto I = TLogFieldType::Integer;
constexpr auto B = TLogFieldType::Boolean;
constexpr auto D = TLogFieldType::DateTime;
constexpr auto F = TLogFieldType::Float;
constexpr auto S = TLogFieldType::String;

const QString TimeStampFormat = QStringLiteral("mm/dd/yyyy hh:nn:ss");
const QString CodeFormat = QStringLiteral("000000");
const QString ValueFormat = QStringLiteral("0.000000");

std::vector<TLogField> commonFields()
{
    return {{"LISTORDER", I},
            {"RECORD_NO", I},
            {"REGISTER_ADDR", I},
            {"DATECODE", I, 0, CodeFormat},
            {"TIMECODE", I, 0, CodeFormat},
            {"NEW_RECORD", B},
            {"LOG_TIMESTAMP", D, 0, TimeStampFormat}};
}

// The classic date-time format letters as Qt writes them: "nn" minutes, "mm" month.
QString qtDateTimeFormat(const QString& format)
{
    QString out = format;
    out.replace(QStringLiteral("mm"), QStringLiteral("MM"));
    out.replace(QStringLiteral("nn"), QStringLiteral("mm"));
    return out;
}

// "0.000", "000000", "0.": digits before the point are the least shown, zeros after it the
// decimals.
QString formatNumber(double value, const QString& format)
{
    const int point = format.indexOf(u'.');
    const int intDigits = int((point < 0 ? format : format.left(point)).count(u'0'));
    const int decimals = point < 0 ? 0 : int(format.mid(point + 1).count(u'0'));
    if (!std::isfinite(value))
        return std::isnan(value) ? QStringLiteral("NAN")
                                 : (value < 0 ? QStringLiteral("-INF") : QStringLiteral("INF"));
    QString text = QString::number(std::fabs(value), 'f', decimals);
    const qsizetype point2 = text.indexOf(u'.');
    const int wholeLen = int(point2 < 0 ? text.size() : point2);
    if (wholeLen < intDigits)
        text.prepend(QString(intDigits - wholeLen, u'0'));
    const bool negative = value < 0 && std::any_of(text.begin(), text.end(),
                                                   [](QChar c) { return c > u'0' && c <= u'9'; });
    return negative ? u'-' + text : text;
}
} // namespace

TLogTable::TLogTable(QString name, std::vector<TLogField> fields, QObject* parent)
    : QObject(parent), FName(std::move(name)), FFields(std::move(fields))
{
    FListOrder = FieldIndex(QStringLiteral("LISTORDER"));
}

int TLogTable::FieldIndex(const QString& name) const
{
    for (size_t i = 0; i < FFields.size(); ++i)
        if (FFields[i].Name.compare(name, Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

const TLogField& TLogTable::FieldByName(const QString& name) const
{
    const int i = FieldIndex(name);
    if (i < 0)
        throw ERangeError(Format(QStringLiteral("%s: Field '%s' not found"), FName, name));
    return FFields[size_t(i)];
}

void TLogTable::SetDisplayFormat(const QString& name, const QString& format, int precision)
{
    const int i = FieldIndex(name);
    if (i < 0)
        return;
    FFields[size_t(i)].DisplayFormat = format;
    FFields[size_t(i)].Precision = precision;
    emit FieldChanged(i);
}

QVariant TLogTable::Value(int row, int field) const
{
    if (row < 0 || row >= RecordCount() || field < 0 || field >= int(FFields.size()))
        return {};
    return FRows[size_t(row)][size_t(field)];
}

QVariant TLogTable::Value(int row, const QString& name) const
{
    return Value(row, FieldIndex(name));
}

void TLogTable::SetValue(int row, const QString& name, const QVariant& value)
{
    const int field = FieldIndex(name);
    if (row < 0 || row >= RecordCount() || field < 0)
        throw ERangeError(Format(QStringLiteral("%s: no row %d or field '%s'"), FName, row, name));
    FRows[size_t(row)][size_t(field)] = value;
    emit ValueChanged(row, field);
}

QString TLogTable::DisplayText(int row, int field) const
{
    const QVariant v = Value(row, field);
    if (v.isNull())
        return {};
    const TLogField& f = FFields[size_t(field)];
    switch (f.Type) {
    case TLogFieldType::Boolean:
        return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case TLogFieldType::DateTime:
        return v.toDateTime().toString(
            qtDateTimeFormat(f.DisplayFormat.isEmpty() ? TimeStampFormat : f.DisplayFormat));
    case TLogFieldType::String:
        return v.toString();
    case TLogFieldType::Integer:
        return f.DisplayFormat.isEmpty() ? QString::number(v.toLongLong())
                                         : formatNumber(v.toDouble(), f.DisplayFormat);
    case TLogFieldType::Float:
        return f.DisplayFormat.isEmpty() ? QString::number(v.toDouble(), 'g', f.Precision)
                                         : formatNumber(v.toDouble(), f.DisplayFormat);
    }
    return v.toString();
}

void TLogTable::Put(TLogRow& row, const QString& name, const QVariant& value) const
{
    const int i = FieldIndex(name);
    if (i >= 0)
        row[size_t(i)] = value;
}

void TLogTable::numberFrom(int first)
{
    if (FListOrder < 0)
        return;
    for (size_t i = size_t(first); i < FRows.size(); ++i)
        FRows[i][size_t(FListOrder)] = int(i) + 1;
}

void TLogTable::Append(TLogRow row)
{
    row.resize(FFields.size());
    FRows.push_back(std::move(row));
    numberFrom(RecordCount() - 1);
    emit RowsAppended(RecordCount() - 1, RecordCount() - 1);
}

void TLogTable::ReplaceRows(std::vector<TLogRow> rows)
{
    for (auto& r : rows)
        r.resize(FFields.size());
    FRows = std::move(rows);
    numberFrom(0);
    emit ContentReset();
}

void TLogTable::EmptyTable()
{
    FRows.clear();
    emit ContentReset();
}

std::vector<TLogField> FlowLogFields(bool withActual)
{
    auto fields = commonFields();
    fields.push_back({"DATA_T1", F});
    fields.push_back({"DATA_T1_RUNTIME", F});
    fields.push_back({"DATACONV_T1", F, 0, QStringLiteral("0"), 0});
    fields.push_back({"DATACONV_T1_RUNTIME", S, 10});
    fields.push_back({"SUPPLY_VOLTAGE", F, 0, QStringLiteral("0.000")});
    if (withActual)
        fields.push_back({"DATACONV_T1_ACTUAL", F, 0, ValueFormat, 6});
    return fields;
}

std::vector<TLogField> UserEventFields()
{
    auto fields = commonFields();
    fields.push_back({"DATA_ADDRESS", I});
    fields.push_back({"CHANGE_TYPE", I});
    fields.push_back({"DATA_NEWVALUE", F, 0, ValueFormat});
    fields.push_back({"DATA_OLDVALUE", F, 0, ValueFormat});
    fields.push_back({"REGISTER_NAME", S, 30});
    return fields;
}

QDateTime ZeroDateTime()
{
    return QDateTime(QDate(1899, 12, 30), QTime(0, 0), Qt::UTC);
}

QString FlowDisplayFormat(int decimals)
{
    return QStringLiteral("0.") + QString(std::max(decimals, 0), u'0');
}

void CheckVolumeDecimals(int decimals)
{
    if (decimals < 0 || decimals > MaxVolumeDecimals)
        throw ERangeError(Format(QStringLiteral("Volume decimals %d out of range (0 to %d)"),
                                 decimals, MaxVolumeDecimals));
}

double RoundToDecimals(double x, int decimals)
{
    if (!std::isfinite(x))
        return x;
    const long double scale = std::pow(10.0L, (long double)decimals);
    const long double scaled = (long double)x * scale;
    if (std::fabs(scaled) >= 9.0e18L) // no fraction left to round at this scale
        return x;
    return double(std::nearbyint(scaled) / scale);
}

std::optional<QString> RunTimeText(double runTime, TFlowLogKind kind)
{
    const auto s = RoundCode(runTime);
    if (!s)
        return std::nullopt;
    if (kind == TFlowLogKind::Daily)
        return Format(QStringLiteral("%d:%2.2d:%2.2d"), *s / 3600, (*s % 3600) / 60, *s % 60);
    return Format(QStringLiteral("%d:%2.2d"), *s / 60, *s % 60);
}

namespace {
QVariant optionalValue(const std::optional<int>& v)
{
    return v ? QVariant(*v) : QVariant();
}

// Row fields both record kinds share: record number, address, codes, time stamp, flag.
void putCommon(const TLogTable& table, TLogRow& row, double dateCode, double timeCode,
               const TLogRing& ring, const TPlannedSlot& slot)
{
    const auto date = RoundCode(dateCode);
    const auto time = RoundCode(timeCode);
    std::optional<QDateTime> stamp;
    if (date && time)
        stamp = CodesToDateTime(*date, *time);
    table.Put(row, QStringLiteral("RECORD_NO"), slot.Slot + 1);
    table.Put(row, QStringLiteral("REGISTER_ADDR"), 32768 + ring.SlotOffset(slot.Slot));
    table.Put(row, QStringLiteral("DATECODE"), optionalValue(date));
    table.Put(row, QStringLiteral("TIMECODE"), optionalValue(time));
    table.Put(row, QStringLiteral("NEW_RECORD"), slot.NewRecord);
    table.Put(row, QStringLiteral("LOG_TIMESTAMP"), stamp.value_or(ZeroDateTime()));
}
} // namespace

TLogRow FlowLogRow(const TLogTable& table, const TLogRecord& record, const TLogRing& ring,
                   const TPlannedSlot& slot, const TFlowRowFormat& format)
{
    TLogRow row = table.NewRow();
    putCommon(table, row, record.DateCode, record.TimeCode, ring, slot);
    const double converted =
        GallonsToVolumeUnit(record.Total, format.VolumeUnits).value_or(double(record.Total));
    table.Put(row, QStringLiteral("DATA_T1"), record.Total);
    table.Put(row, QStringLiteral("DATA_T1_RUNTIME"), record.RunTime);
    table.Put(row, QStringLiteral("DATACONV_T1"),
              RoundToDecimals(converted, format.VolumeDecimals));
    table.Put(row, QStringLiteral("DATACONV_T1_ACTUAL"), RoundToDecimals(converted, 6));
    table.Put(row, QStringLiteral("SUPPLY_VOLTAGE"), RoundToDecimals(record.SupplyVoltage, 3));
    const auto runTime = RunTimeText(record.RunTime, format.Kind);
    table.Put(row, QStringLiteral("DATACONV_T1_RUNTIME"),
              runTime ? QVariant(*runTime) : QVariant());
    return row;
}

TLogRow UserEventRow(const TLogTable& table, const TUserEventRecord& record, const TLogRing& ring,
                     const TPlannedSlot& slot, const TRegisterNameLookup& registerName)
{
    TLogRow row = table.NewRow();
    putCommon(table, row, record.DateCode, record.TimeCode, ring, slot);
    table.Put(row, QStringLiteral("DATA_ADDRESS"), int(record.Address));
    table.Put(row, QStringLiteral("CHANGE_TYPE"), int(record.ChangeType));
    if (record.Address == DeviceResetEventAddress) {
        table.Put(row, QStringLiteral("REGISTER_NAME"), QStringLiteral("Device Reset"));
        return row;
    }
    table.Put(row, QStringLiteral("DATA_NEWVALUE"), record.NewValue);
    table.Put(row, QStringLiteral("DATA_OLDVALUE"), record.OldValue);
    const auto name = registerName ? registerName(record.Address) : std::nullopt;
    table.Put(row, QStringLiteral("REGISTER_NAME"), name.value_or(QStringLiteral("<Unknown>")));
    return row;
}

namespace {
void checkBlock(const TLogReadPlan& plan, const TRzIntegerListExt& block)
{
    if (block.Count() < 2 * plan.Registers())
        throw ERangeError(Format(QStringLiteral("Log block of %d bytes, %d expected"),
                                 block.Count(), 2 * plan.Registers()));
}
} // namespace

std::vector<TLogRow> FlowLogRows(const TLogTable& table, const TLogReadPlan& plan,
                                 const TRzIntegerListExt& block, const TLogRing& ring,
                                 const TFlowRowFormat& format)
{
    checkBlock(plan, block);
    CheckVolumeDecimals(format.VolumeDecimals);
    std::vector<TLogRow> rows;
    rows.reserve(plan.Slots.size());
    for (const auto& slot : plan.Slots) {
        const TLogRecord record = DecodeLogRecord(block, slot.BlockOffset);
        if (!IsEmptyRecord(record))
            rows.push_back(FlowLogRow(table, record, ring, slot, format));
    }
    return rows;
}

std::vector<TLogRow> UserEventRows(const TLogTable& table, const TLogReadPlan& plan,
                                   const TRzIntegerListExt& block, const TLogRing& ring,
                                   const TRegisterNameLookup& registerName)
{
    checkBlock(plan, block);
    std::vector<TLogRow> rows;
    rows.reserve(plan.Slots.size());
    for (const auto& slot : plan.Slots) {
        const TUserEventRecord record = DecodeUserEventRecord(block, slot.BlockOffset);
        if (!IsEmptyRecord(record))
            rows.push_back(UserEventRow(table, record, ring, slot, registerName));
    }
    return rows;
}

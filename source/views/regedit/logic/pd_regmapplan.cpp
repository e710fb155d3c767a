/*
 * Works out a register map's reads and writes from the catalogue rows. MapRowIndexes picks a map's
 * rows. MapReadRange spans those rows as one block, and DecodeMapRows decodes each row back into
 * the catalogue from its own offset in that block. PlanWrite sorts rows by address, encodes them
 * and groups rows that touch into runs, refusing rows without a value and overlapping rows.
 * PlanValueWrite does the same for one posted value. The rest serve the grid: the edit checks, the
 * data-log line and a row's value as text or as a variant.
 */
#include "pd_regmapplan.h"

#include "pd_csvwriter.h"

#include <algorithm>
#include <cmath>
#include <limits>

// Names match without regard to case; the indexes come back in catalogue order, not by address.
std::vector<int> MapRowIndexes(const TdmMain& catalogue, const QString& mapName)
{
    std::vector<int> rows;
    for (const TModbusRegisterRow& r : catalogue.ModbusRegisters())
        if (r.MapName.compare(mapName, Qt::CaseInsensitive) == 0)
            rows.push_back(r.RegIndex);
    return rows;
}

// Start and End begin at the first row and widen, so row order does not matter. Example: word rows
// at 10 (size 2) and 14 (size 1) give Start 10, End 15 and 5 registers.
TMapRange MapReadRange(const TdmMain& catalogue, const std::vector<int>& rows, bool byteAddressed)
{
    if (rows.empty())
        throw ERegEditPlanError(QStringLiteral("The map has no registers."));
    TMapRange range;
    range.ByteAddressed = byteAddressed;
    const auto& all = catalogue.ModbusRegisters();
    range.Start = all.at(std::size_t(rows.front())).Address;
    range.End = range.Start;
    for (int i : rows) {
        const TModbusRegisterRow& r = all.at(std::size_t(i));
        range.Start = std::min(range.Start, r.Address);
        range.End = std::max(range.End, r.Address + r.DataSize);
    }
    const int units = range.End - range.Start;
    // Byte counts are rounded up to whole registers. Example: byte rows at 3 (size 1) and 4 (size
    // 2) give 3 units, so (3 + 1) / 2 = 2 registers.
    range.RegisterCount = byteAddressed ? (units + 1) / 2 : units;
    return range;
}

QStringList DecodeMapRows(TdmMain& catalogue, const std::vector<int>& rows, const TMapRange& range,
                          const TRegisterBytes& block, bool reversed, bool clearTextOnFailure)
{
    QStringList failures;
    for (int i : rows) {
        // The row is copied, changed in place and written back whole, so a failed row is stored
        // with its markings too.
        TModbusRegisterRow row = catalogue.ModbusRegisters().at(std::size_t(i));
        try {
            const std::size_t offset = range.ByteOffset(row.Address);
            if (range.ByteAddressed)
                DecodeValue_ByteAddr(row, row.DataType, reversed, offset, block);
            else
                DecodeValue_WordAddr(row, row.DataType, reversed, offset, block);
            // OldValue moves only on a successful decode. It is the value PlanWrite compares
            // against when it records changes.
            row.OldValue = row.DataValue;
        } catch (const Exception& e) {
            failures
                << QStringLiteral("%1 (%2): %3").arg(row.VarName).arg(row.Address).arg(e.message());
            // The stars are added before cutting to the catalogue's width, so a long hex text can
            // lose its closing star.
            row.DataHex = (u'*' + row.DataHex + u'*').left(CatalogueWidth::DataHex);
            row.DataValue.reset();
            if (clearTextOnFailure)
                row.DataValueText.clear();
        }
        catalogue.UpdateRegister(i, [&](TModbusRegisterRow& r) { r = row; });
        // The changed flag is cleared for every row, failed or not.
        catalogue.SetChangedFlag(i, false);
    }
    return failures;
}

namespace {

QString RowName(const TModbusRegisterRow& r)
{
    return QStringLiteral("\"%1\" (address %2)").arg(r.VarName).arg(r.Address);
}

} // namespace

TWritePlan PlanWrite(const TdmMain& catalogue, const std::vector<int>& rows, bool byteAddressed,
                     bool reversed)
{
    const auto& all = catalogue.ModbusRegisters();
    std::vector<int> sorted = rows;
    // The stable sort keeps table order among rows at one address, and the overlap check below
    // then meets them.
    std::stable_sort(sorted.begin(), sorted.end(), [&](int a, int b) {
        return all.at(std::size_t(a)).Address < all.at(std::size_t(b)).Address;
    });
    TWritePlan plan;
    for (int i : sorted) {
        const TModbusRegisterRow& r = all.at(std::size_t(i));
        if (!r.DataValue)
            throw ERegEditPlanError(
                RowName(r) + QStringLiteral(" has no value yet: get its data from the device "
                                            "before sending it."));
        TRegisterBytes bytes =
            EncodeRegisterValue(byteAddressed, r.DataType, reversed, *r.DataValue);
        // Each row is written as its own bytes; a run takes rows that follow without a gap.
        if (!plan.Runs.empty() && r.Address < plan.Runs.back().End) {
            const TModbusRegisterRow& other = all.at(std::size_t(plan.Runs.back().Rows.back()));
            throw ERegEditPlanError(QStringLiteral("The registers %1 and %2 overlap: the map "
                                                   "cannot be sent.")
                                        .arg(RowName(other), RowName(r)));
        }
        // A gap starts a new run. Example: rows at 10 (size 2), 12 (size 1) and 20 (size 2) give
        // the runs [10, 13) and [20, 22).
        if (plan.Runs.empty() || r.Address != plan.Runs.back().End)
            plan.Runs.push_back({r.Address, r.Address, {}, {}, false});
        TWriteRun& run = plan.Runs.back();
        run.Bytes.insert(run.Bytes.end(), bytes.begin(), bytes.end());
        run.Rows.push_back(i);
        run.End = r.Address + r.DataSize;
        if (r.Logging && NumbersDiffer(r.OldValue, r.DataValue))
            plan.Changes.push_back({0, r.Address, float(*r.OldValue), float(*r.DataValue)});
    }
    // This is set only once every run is complete, because only then is its byte count known.
    for (TWriteRun& run : plan.Runs)
        run.NeedsTrailingByte = byteAddressed && run.Bytes.size() % 2 != 0;
    return plan;
}

// Spans are half-open and meet when each starts before the other ends. Rows at 10 (size 2) and 12
// do not overlap.
std::vector<int> OverlappingRows(const TdmMain& catalogue, int regIndex)
{
    const auto& all = catalogue.ModbusRegisters();
    const TModbusRegisterRow& row = all.at(std::size_t(regIndex));
    std::vector<int> overlapping;
    for (int i : MapRowIndexes(catalogue, row.MapName)) {
        const TModbusRegisterRow& r = all.at(std::size_t(i));
        if (i != regIndex && r.Address < row.Address + row.DataSize &&
            row.Address < r.Address + r.DataSize)
            overlapping.push_back(i);
    }
    return overlapping;
}

// Encodes the value passed in rather than the row's DataValue, so the row need not have been read.
// The refusal names only the first overlapping row.
TWriteRun PlanValueWrite(const TdmMain& catalogue, int regIndex, double value, bool byteAddressed,
                         bool reversed)
{
    const TModbusRegisterRow& r = catalogue.ModbusRegisters().at(std::size_t(regIndex));
    const std::vector<int> others = OverlappingRows(catalogue, regIndex);
    if (!others.empty())
        throw ERegEditPlanError(
            QStringLiteral("The registers %1 and %2 overlap: the value cannot be sent.")
                .arg(RowName(catalogue.ModbusRegisters().at(std::size_t(others.front()))),
                     RowName(r)));
    TWriteRun run;
    run.Start = r.Address;
    run.End = r.Address + r.DataSize;
    run.Bytes = EncodeRegisterValue(byteAddressed, r.DataType, reversed, value);
    run.Rows = {regIndex};
    run.NeedsTrailingByte = byteAddressed && run.Bytes.size() % 2 != 0;
    return run;
}

std::optional<QString> EditValidateMessage(TRegEditField field, const QString& text)
{
    switch (field) {
    case TRegEditField::Hex: {
        QString digits = text;
        // Spaces are dropped first, so "12 AB" passes. "ABC" is refused for its odd digit count.
        digits.remove(u' ');
        const bool hex = std::all_of(digits.begin(), digits.end(), [](QChar c) {
            return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
        });
        if (digits.isEmpty() || digits.size() % 2 != 0 || !hex)
            return QStringLiteral("Invalid Data Value!\rHex values must follow the format HHHH or "
                                  "HH HH.");
        return std::nullopt;
    }
    case TRegEditField::Number:
        // Only the characters are checked: "1-2..3" and an empty text both pass.
        if (!std::all_of(text.begin(), text.end(), [](QChar c) {
                return (c >= u'0' && c <= u'9') || c == u'-' || c == u'.';
            }))
            return QStringLiteral("Invalid Data Value!\rOnly numeric characters allowed for this "
                                  "data type.");
        return std::nullopt;
    case TRegEditField::Text:
        // Up to two characters are allowed, none included.
        if (text.size() > 2)
            return QStringLiteral("Invalid Data Value!\rOnly 2 ASCII characters allowed for this "
                                  "data type.");
        return std::nullopt;
    }
    return std::nullopt;
}

QString DataLogLine(const QDateTime& time, const QString& tag, const QStringList& values)
{
    QStringList fields{time.toString(QStringLiteral("yyyy/MM/dd hh:mm:ss")),
                       CsvField(tag, TCsvLayout{})};
    fields += values;
    return fields.join(u',');
}

QString RowValueText(const TModbusRegisterRow& row, bool byteAddressed)
{
    if (!row.DataValue)
        return {};
    return RegisterValueText(*row.DataValue, byteAddressed, row.DataType);
}

QVariant RowValue(const TModbusRegisterRow& row, bool byteAddressed)
{
    if (!row.DataValue)
        return {};
    const double value = *row.DataValue;
    // The range check keeps out a double that the float cast could not hold. The float is used
    // only when it gives back the same double: 0.5 goes as a float, while 0.1 stays a double
    // because float(0.1) differs from 0.1.
    if (IsFloatRegisterType(byteAddressed, row.DataType) &&
        std::abs(value) <= double(std::numeric_limits<float>::max())) {
        const float single = float(value);
        if (double(single) == value)
            return QVariant(single);
    }
    return QVariant(value);
}

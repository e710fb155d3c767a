/*
 * Turns a flow log table into chart data. Rebuild places each record's flow volume in its ring
 * slot and rotates the ring so that the first row in list order sits at position 0. It also
 * derives the value-axis range and the titles. Runs, NearestPosition, Readout and the label
 * methods only read the values and the first slot kept by the last Rebuild, so they match the
 * table only after it.
 */
#include "pd_trendmodel.h"

#include "pd_logtables.h"

#include <QDateTime>
#include <algorithm>
#include <cmath>
#include <limits>

// Before the first Rebuild the value range is these fixed bounds for each kind, and the bottom
// title names the whole slot range, e.g. "Log Record Number (1-384)" for a daily model.
TTrendModel::TTrendModel(TTrendKind kind)
    : FKind(kind), FValues(std::size_t(Slots())), FAxisMin(kind == TTrendKind::Daily ? 231 : 657),
      FAxisMax(kind == TTrendKind::Daily ? 899 : 875),
      FBottomTitle(QStringLiteral("Log Record Number (1-%1)").arg(Slots()))
{
}

QString TTrendModel::ChartTitle() const
{
    return FKind == TTrendKind::Daily ? QStringLiteral("Flow Volume Daily Trend")
                                      : QStringLiteral("Flow Volume Hourly Trend");
}

void TTrendModel::Rebuild(const TLogTable& table, const QString& flowCaption)
{
    const int count = Slots();
    // The ring as single-precision values, as the device keeps them; -1 marks an empty slot.
    std::vector<float> ring(std::size_t(count), -1.0f);
    FValues.assign(std::size_t(count), std::nullopt);
    FSkipped = 0;
    const int recordField = table.FieldIndex(QStringLiteral("RECORD_NO"));
    const int valueField = table.FieldIndex(QStringLiteral("DATACONV_T1_ACTUAL"));
    // first is the slot of the first row in list order, not of the lowest record number, and last
    // is the slot of the final row: with rows 300 to 384 and then 1 to 50 in a daily table, first
    // is 299 and last is 49.
    std::optional<int> first;
    int last = 0;
    for (int row = 0; row < table.RecordCount(); ++row) {
        bool ok = false;
        const int recordNo = table.Value(row, recordField).toInt(&ok);
        if (!ok || recordNo < 1 || recordNo > count) {
            ++FSkipped; // a damaged record number must not lose the rest of the trend
            continue;
        }
        const QVariant v = table.Value(row, valueField);
        double value = v.isNull() ? std::nan("") : v.toDouble();
        if (!std::isfinite(value))
            value = 0; // drawn at zero
        ring[std::size_t(recordNo - 1)] = float(value);
        if (!first)
            first = recordNo - 1;
        last = recordNo - 1;
    }
    if (first) {
        FFirstSlot = *first;
        FLastSlot = last;
        double lo = std::numeric_limits<double>::max();
        double hi = std::numeric_limits<double>::lowest();
        for (int i = 0; i < count; ++i) {
            // Rotates the ring: with first slot 299 of 384, position 0 holds slot 299 (record 300)
            // and position 85 holds slot 0 (record 1).
            const float value = ring[std::size_t((FFirstSlot + i) % count)];
            if (value < 0)
                continue; // a gap: no point, no line to it
            FValues[std::size_t(i)] = double(value);
            lo = std::min(lo, double(value));
            hi = std::max(hi, double(value));
        }
        // Only drawn points decide the range, so the empty count' stand-in value never reaches
        // the axis; a flat trend gets a range around its value instead of none.
        if (lo <= hi) {
            // lo exceeds hi only when every record held a negative value, and the range then stays
            // as before. With lo 100 and hi 500 the span of 400 gives an axis of 90 to 520; a flat
            // 4 gets the minimum pad of 1 (3 to 5), and a flat 100 gets 95 to 105.
            const double span = hi - lo;
            if (span > 0) {
                FAxisMin = lo - span / 40;
                FAxisMax = hi + span / 20;
            } else {
                const double pad = std::max(std::fabs(lo) / 20, 1.0);
                FAxisMin = lo - pad;
                FAxisMax = hi + pad;
            }
        }
    }
    FLeftTitle = flowCaption;
    // Uses the kept first slot even when the table was empty, so the title then names the previous
    // rebuild's start.
    FBottomTitle = QStringLiteral("Log Record Number (starting at %1)").arg(FFirstSlot + 1);
}

std::vector<std::vector<TTrendPoint>> TTrendModel::Runs() const
{
    std::vector<std::vector<TTrendPoint>> runs;
    bool inRun = false;
    for (int i = 0; i < int(FValues.size()); ++i) {
        if (!FValues[std::size_t(i)]) {
            inRun = false;
            continue;
        }
        // A new run starts at every point that follows a gap or starts the vector, so values at
        // positions 0, 1 and 3 give the runs {0, 1} and {3}.
        if (!inRun)
            runs.emplace_back();
        inRun = true;
        runs.back().push_back({i, *FValues[std::size_t(i)]});
    }
    return runs;
}

int TTrendModel::NewestPosition() const
{
    // Adding Slots() keeps the difference non-negative when the ring wrapped: first 299 and last
    // 49 of 384 give (49 - 299 + 384) mod 384 = 134.
    return (FLastSlot - FFirstSlot + Slots()) % Slots();
}

bool TTrendModel::HasPoints() const
{
    return std::any_of(FValues.begin(), FValues.end(), [](const auto& v) { return v.has_value(); });
}

QString TTrendModel::ValueFormat(double range)
{
    // The bounds belong to the lower format: a range of exactly 10 gets "0.0" and exactly 1 gets
    // "0.00"; ValueDecimals uses the same thresholds.
    return range > 10  ? QStringLiteral("0")
           : range > 1 ? QStringLiteral("0.0")
                       : QStringLiteral("0.00");
}

int TTrendModel::ValueDecimals(double range)
{
    return range > 10 ? 0 : range > 1 ? 1 : 2;
}

std::vector<TTrendLabel> TTrendModel::AxisLabels() const
{
    std::vector<TTrendLabel> labels{{1, LabelText(1)}};
    // Daily this yields x = 1, 32, 64 up to 384 (13 labels), hourly 1, 48 up to 768 (17 labels).
    for (int x = LabelStep(); x <= Slots(); x += LabelStep())
        labels.push_back({x, LabelText(x)});
    return labels;
}

QString TTrendModel::LabelText(int x) const
{
    // Equals RecordNoAt(x - 1): with first slot 299 of 384, x = 1 names record 300, and x = 96
    // wraps from 395 to 11.
    int record = x + FFirstSlot;
    if (record > Slots())
        record -= Slots();
    return QString::number(record);
}

std::optional<int> TTrendModel::NearestPosition(double x, double y, double xScale,
                                                double yScale) const
{
    std::optional<int> best;
    double bestDistance = std::numeric_limits<double>::max();
    for (int i = 0; i < int(FValues.size()); ++i) {
        if (!FValues[std::size_t(i)])
            continue;
        // Points sit at x = i + 1, so the offsets are taken in chart units and scaled to pixels
        // before squaring; on equal distances the earlier position is kept.
        const double dx = (i + 1 - x) * xScale;
        const double dy = (*FValues[std::size_t(i)] - y) * yScale;
        const double d = dx * dx + dy * dy;
        if (d < bestDistance) {
            bestDistance = d;
            best = i;
        }
    }
    return best;
}

std::optional<QString> TTrendModel::Readout(int position, const TLogTable& table,
                                            const QString& unitText) const
{
    if (position < 0 || position >= int(FValues.size()) || !FValues[std::size_t(position)])
        return std::nullopt;
    const int recordNo = RecordNoAt(position);
    const int recordField = table.FieldIndex(QStringLiteral("RECORD_NO"));
    const int stampField = table.FieldIndex(QStringLiteral("LOG_TIMESTAMP"));
    // Finds the row by record number with a linear scan, and the first matching row supplies the
    // time stamp.
    for (int row = 0; row < table.RecordCount(); ++row) {
        if (table.Value(row, recordField).toInt() != recordNo)
            continue;
        return QString::asprintf("(Rec %d: %.3f", recordNo, *FValues[std::size_t(position)]) +
               unitText + QStringLiteral(" at ") + table.DisplayText(row, stampField) + u')';
    }
    return std::nullopt;
}

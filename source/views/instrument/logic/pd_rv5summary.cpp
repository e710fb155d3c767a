/*
 * Builds the texts of the main screen's summary from a source that answers values by map and
 * variable, plus helpers for its counters, digit strings, pulse frequency, font sizes and clock
 * text. GenerateSummaryData reads each field through TReader, and any throw, whether a missing
 * value, a value outside its list or an impossible number, is caught per field so only that field
 * shows "***" or its fallback. Fields are grouped into stages, and a stage counts as completed
 * only when every field in it succeeded. The count is traced and optionally returned, and the
 * texts come back as one TSummaryTexts.
 */
#include "pd_rv5summary.h"

#include "Exceptions.h"
#include "Trace.h"
#include "pd_conversions.h"
#include "pd_logrings.h"
#include "pd_middle_rv5_regmaps.h"
#include "pd_modbusutils.h"
#include "pd_viewlists.h"

#include <QLocale>

#include <algorithm>

#include <cmath>
#include <limits>

namespace {

const QString kStars = QStringLiteral("***");
const QString kNaN = QStringLiteral("NaN");
// Shown in place of the grand total or flow rate when their shared read fails, unlike the
// per-field "***".
const QString kReadError = QStringLiteral("read error - please retry");
const QChar CR = u'\r';

using namespace ViewLists;

// A device value outside its list cannot be shown: its field shows "***".
int listIndex(const QStringList& list, int index)
{
    // The throw is caught by the field's guard in GenerateSummaryData, which turns it into "***"
    // for that field.
    if (!IndexInList(list, index))
        throw ERangeError(QStringLiteral("List index out of bounds (%1)").arg(index));
    return index;
}

QString item(const QStringList& list, int index)
{
    return list[listIndex(list, index)];
}

QString fixed(double value, int decimals)
{
    return std::isnan(value) ? kNaN : QString::number(value, 'f', decimals);
}

// The view's value accessors over the injected table.
class TReader
{
  public:
    explicit TReader(const TSummarySource& s) : FSource(s) {}
    double Float(int map, int var) const
    {
        // No value function at all is treated the same as a missing value: the field fails with
        // EConvertError.
        const std::optional<double> v = FSource.Value ? FSource.Value(map, var) : std::nullopt;
        if (!v)
            throw EConvertError(QStringLiteral("No value for %1;%2").arg(map).arg(var));
        if (std::isnan(*v))
            Trace::Send(QStringLiteral("Get NAN: %1, %2").arg(map).arg(var));
        // The value is narrowed to single precision before use, so the digits shown match a float
        // rather than a double.
        return float(*v);
    }
    int Int(int map, int var) const
    {
        const double v = Float(map, var);
        // Rejects NaN, infinities and magnitudes beyond int before rounding, so lround never sees
        // a value it cannot represent; 2.5 rounds to 3.
        if (!std::isfinite(v) || std::abs(v) > double(std::numeric_limits<int>::max()))
            throw ERangeError(QStringLiteral("Value of %1;%2 is not an integer").arg(map).arg(var));
        return int(std::lround(v));
    }
    double Float(TRegVar v) const { return Float(v.MapID, v.VarID); }
    int Int(TRegVar v) const { return Int(v.MapID, v.VarID); }

  private:
    const TSummarySource& FSource;
};

// The views' unit texts, which spell a unit or time base outside its list as its number; the
// summary shows "***" for it instead.
QString volumeUnitText(int units)
{
    // Checked first because VolumeUnitsText would spell an out-of-list unit as its number; the
    // throw makes the field "***" instead.
    listIndex(VolumeUnits(), TUnitCode{units}.UnitIndex());
    return VolumeUnitsText(units, TStdWord::Summary);
}

QString rateUnitText(int units, int timeBase)
{
    // Both the unit and the time base are checked, either one outside its list fails the field.
    listIndex(RateUnits(), TUnitCode{units}.UnitIndex());
    listIndex(TimeBases(), timeBase);
    return RateUnitsText(units, timeBase, TStdWord::Summary);
}

double volumeFactor(int unit)
{
    // Unit indexes 2 to 5 convert one gallon into that unit; any other index, gallons included,
    // gives a factor of 1.
    switch (TUnitCode{unit}.UnitIndex()) {
    case 2:
        return GallonsToBarrels(1);
    case 3:
        return GallonsToCubicMeters(1);
    case 4:
        return GallonsToCubicFeet(1);
    case 5:
        return GallonsToLiters(1);
    default:
        return 1;
    }
}

} // namespace

std::optional<int> UnreadCount(int Head, int Tail, int RingSize)
{
    // Pointers outside the ring give no count, which the caller turns into "***".
    if (Head < 0 || Tail < 0 || Head >= RingSize || Tail >= RingSize)
        return std::nullopt;
    if (Head == Tail)
        return 0;
    // A wrapped head counts across the end: head 3, tail 10 in a ring of 32 gives 3 + 32 - 10 = 25
    // unread.
    return Head > Tail ? Head - Tail : Head + RingSize - Tail;
}

std::optional<QString> TotalDisplayDigits(const QString& NumberText)
{
    // Only the digits are kept, so separators and the decimal point drop out.
    QString digits;
    for (QChar c : NumberText)
        if (c >= u'0' && c <= u'9')
            digits += c;
    bool ok = false;
    const qlonglong value = digits.toLongLong(&ok);
    // Fails on no digits or on more than a signed 64-bit value holds.
    if (!ok)
        return std::nullopt;
    // Keeps the last eight digits, zero-padded: "1,234,567,890.12" becomes 123456789012 and shows
    // "56789012".
    return QStringLiteral("%1").arg(qulonglong(value) % 100000000ULL, 8, 10, QChar(u'0'));
}

std::optional<QString> RateDisplayDigits(double Rate, int Decimals)
{
    if (std::isnan(Rate))
        return QStringLiteral("NAN");
    // Decimals are shifted into the integer and truncated: 12.345 with 2 decimals gives 1234,
    // shown as "001234".
    const double scaled = std::trunc(Rate * std::pow(10.0, Decimals));
    // Also false for infinities and NaN products, so the qint64 conversion below stays in range.
    if (!(std::abs(scaled) < 9.2e18))
        return std::nullopt;
    const qint64 value = qint64(scaled);
    // Six digits is the display's width: from 1000000 upward it shows "OV RUN".
    if (value >= 1000000)
        return QStringLiteral("OV RUN");
    return QString::asprintf("%6.6lld", static_cast<long long>(value));
}

std::optional<QString> PulseOutputFrequency(const TPulseFrequencyInput& In)
{
    if (In.Duration <= 0)
        return std::nullopt;
    // Brings the scale factor (volume per pulse) into the rate's volume unit, undoing and applying
    // the x1000 flags of each unit.
    double s = In.ScaleFactor / volumeFactor(In.VolumeUnits);
    if (TUnitCode{In.VolumeUnits}.X1000())
        s *= 1000;
    s *= volumeFactor(In.RateUnits);
    if (TUnitCode{In.RateUnits}.X1000())
        s /= 1000;
    // Duration is in 10 ms steps, as the pulse text shows, and a period is pulse plus equal gap:
    // duration 5 is 50 ms, a 100 ms period, at most 10 Hz.
    const double fmax = 1000.0 / (In.Duration * 20.0);
    if (std::isnan(In.Rate))
        return kNaN;
    double f = 0;
    // A zero scale factor is allowed only with a zero rate, which gives 0 Hz.
    if (s == 0) {
        if (In.Rate != 0)
            return std::nullopt; // a rate with a zero scale factor has no frequency
    } else {
        f = In.Rate / s;
    }
    // Time bases 1, 2 and 3 divide the per-base pulse count by 60, 3600 and 86400 to reach pulses
    // per second.
    if (In.TimeBase == 1)
        f /= 60;
    else if (In.TimeBase == 2)
        f /= 3600;
    else if (In.TimeBase == 3)
        f /= 86400;
    // Above the maximum the device cannot keep up, so the capped frequency is shown with
    // "/caching".
    if (f > fmax)
        return QString::asprintf("%.3f Hz/caching", fmax);
    return QString::asprintf("%.3f Hz", f);
}

int FitFontSize(const QString& Text, int Width,
                const std::function<int(const QString& line, int pointSize)>& TextWidth)
{
    const QStringList lines = Text.split(CR);
    // Starts at 14 points and steps down one point at a time until the widest line fits. If even 6
    // is too wide, the loop exits at 5. Without a width function every line measures 0, so 14 is
    // returned.
    int size = 14;
    while (true) {
        int widest = 0;
        for (const QString& line : lines)
            widest = std::max(widest, TextWidth ? TextWidth(line, size) : 0);
        if (widest <= Width)
            break;
        --size;
        if (size < 6)
            break;
    }
    return size;
}

QString SummaryTimeText(const QDateTime& Time)
{
    // The C locale keeps the AM/PM marker and digits the same on every system locale.
    return QLocale::c().toString(Time, QStringLiteral("MM/dd/yy hh:mm:ss AP"));
}

MovieInterface::TSummaryTexts GenerateSummaryData(const TSummarySource& Source, int* Stages)
{
    using namespace MovieInterface;
    TRACE_METHOD("TfrmSelectRV5.GenerateSummaryData");
    // Starts from the initial texts, so fields this function never writes keep their initial
    // value.
    MovieInterface::TSummaryTexts d = MovieInterface::InitialSummaryTexts();
    const TReader r(Source);
    int stages = 0;
    bool stageOk = true;
    // One text: a failure shows "***" (or the fallback) in this field only.
    auto text = [&](TSummaryText no, const std::function<QString()>& make,
                    const QString& fallback = kStars) {
        try {
            d[no] = make();
        } catch (const std::exception& e) {
            stageOk = false;
            d[no] = fallback;
            Trace::Send(
                QStringLiteral("Summary text %1: %2").arg(int(no)).arg(ExceptionMessage(e)));
        }
    };
    // Called after each group of fields; the flag is reset so one failed stage does not spoil the
    // next.
    auto endStage = [&] {
        if (stageOk)
            ++stages;
        stageOk = true;
    };
    // The font size of a text that the display fits to a field of a width.
    auto font = [&](TSummaryText of, int width) {
        text(
            *FontSizeText(of),
            [&] { return QString::number(FitFontSize(d[of], width, Source.TextWidth)); },
            QString::number(kDefaultFontSize));
    };
    auto onOff = [](bool on) { return QString(on ? "ON" : "OFF"); };

    // Units and codes.
    text(stVolumeUnit, [&] { return DisplayUnitCode(r.Int(rvT1VolumeUnits)); });
    text(stRateUnit, [&] { return DisplayUnitCode(r.Int(rvT1RateVolumeUnits)); });
    text(stTimeBase, [&] { return DisplayTimeBaseCode(r.Int(rvT1RateTimeBase)); });
    text(stGasOn, [&] { return onOff(TUnitCode{r.Int(rvT1VolumeUnits)}.Standard()); });
    text(stVolumeX1000, [&] { return onOff(TUnitCode{r.Int(rvT1VolumeUnits)}.X1000()); });
    text(stRateX1000, [&] { return onOff(TUnitCode{r.Int(rvT1RateVolumeUnits)}.X1000()); });
    endStage();
    text(stContractHour, [&] { return item(ContractHours(), r.Int(rvLogContractHour)); });
    endStage();
    text(stKFactor, [&] {
        // Any factor type but 1 is shown as "Multipoint" without reading the factor itself.
        if (r.Int(rvSummaryFactorType) != 1)
            return QStringLiteral("Multipoint");
        const QString unit = FactorUnitSuffix(r.Int(rvSummaryFactorUnits));
        return FormatFloatDecimals(r.Float(rvSummaryFactor1), r.Int(rvSummaryFactorDecimal)) + unit;
    });
    endStage();
    text(stSamplePeriod, [&] {
        const int period = r.Int(rvT1SamplePeriod);
        return QStringLiteral("%1 second%2").arg(period).arg(period == 1 ? "" : "s");
    });
    endStage();
    text(stSensitivity, [&] {
        // Setting 0 means pulse input; settings from 1 index the sensitivity list from 0, and any
        // parenthesised note is cut off the item.
        const int n = r.Int(rvT1AmplifierSetting);
        if (n == 0)
            return QStringLiteral("Pulse input");
        QString s = item(Sensitivities(), n - 1);
        if (const int at = s.indexOf(u'('); at >= 0)
            s = s.left(at).trimmed();
        return s + QStringLiteral(" sensitivity");
    });
    endStage();
    text(stGasCorrection, [&] {
        // Without the standard-volume flag the correction is "OFF" and the base pressure and
        // temperature are not read.
        if (!TUnitCode{r.Int(rvT1VolumeUnits)}.Standard())
            return QStringLiteral("OFF");
        const QString pressure = fixed(r.Float(rvSummaryBasePress), 2) + u' ' +
                                 item(PressureUnits(), r.Int(rvSummaryBasePressUnits)) +
                                 QStringLiteral(" A");
        const QString temperature = fixed(r.Float(rvSummaryBaseTemp), 1) + u' ' +
                                    item(TemperatureUnits(), r.Int(rvSummaryBaseTempUnits));
        return QStringLiteral("corrected to") + CR + pressure + QStringLiteral(", ") + temperature;
    });
    text(stGasOn, [&] { return onOff(TUnitCode{r.Int(rvT1VolumeUnits)}.Standard()); });
    font(stGasCorrection, 250);
    endStage();
    bool analogOn = false;
    text(stAnalogOutput, [&] {
        // A source of 0 switches the output off; the range text is then empty.
        analogOn = r.Int(rvAnalogOut1Source) != 0;
        if (!analogOn)
            return QString();
        const int decimals = r.Int(rvAnalogOut1DecimalLocation);
        const QString unit = rateUnitText(r.Int(rvT1RateVolumeUnits), r.Int(rvT1RateTimeBase));
        return QStringLiteral("4mA = ") +
               FormatFloatDecimals(r.Float(rvAnalogOut1LowValue), decimals) + u' ' + unit + CR +
               QStringLiteral("20mA = ") +
               FormatFloatDecimals(r.Float(rvAnalogOut1HighValue), decimals) + u' ' + unit;
    });
    text(stAnalogCurrent, [&] {
        if (r.Int(rvAnalogOut1Source) == 0)
            return QStringLiteral("OFF");
        const double current = r.Float(rvAO1OutputCurrent);
        // The shown current is held between 4 and 20 mA, so a reading of 3.2 shows "4.000 mA"; NaN
        // passes through as "NaN".
        const QString shown =
            std::isnan(current) ? kNaN : fixed(std::clamp(current, 4.0, 20.0), 3) + " mA";
        return QStringLiteral("[ Output: %1 ]").arg(shown);
    });
    font(stAnalogOutput, 250);
    font(stAnalogCurrent, 250);
    endStage();
    text(stPulseOutput, [&] {
        if (r.Int(rvPulseOut1Source) == 0)
            return QString();
        return FormatFloatDecimals(r.Float(rvPulseOut1ScaleFactor),
                                   r.Int(rvPulseOut1DecimalLocation)) +
               u' ' + volumeUnitText(r.Int(rvT1VolumeUnits)) + QStringLiteral("/pulse") + CR +
               QStringLiteral("%1 ms pulse duration").arg(r.Int(rvPulseOut1Duration) * 10);
    });
    text(stPulseFrequency, [&] {
        if (r.Int(rvPulseOut1Source) == 0)
            return QStringLiteral("OFF");
        const TPulseFrequencyInput in{r.Float(rvPulseOut1ScaleFactor), r.Int(rvT1VolumeUnits),
                                      r.Int(rvT1RateVolumeUnits),      r.Int(rvT1RateTimeBase),
                                      r.Int(rvPulseOut1Duration),      r.Float(rvT1FlowRate)};
        const std::optional<QString> f = PulseOutputFrequency(in);
        // A frequency that cannot be computed (zero duration, or a rate with a zero scale factor)
        // fails only this field.
        if (!f)
            throw ERangeError(QStringLiteral("Floating point division by zero"));
        return QStringLiteral("[ Output: %1 ]").arg(*f);
    });
    font(stPulseOutput, 250);
    font(stPulseFrequency, 250);
    endStage();
    // A total or rate with its unit: the number text, or nothing when it is no number.
    auto amount = [&](double value, int decimals, const QString& unit) {
        if (std::isnan(value))
            return kNaN;
        return FormatFloatTruncated(value, decimals, true) + u' ' + unit;
    };
    text(stVolumeDecimals, [&] { return QString::number(r.Int(rvT1VolumeDecimal)); });
    // The total and its display digits come from one read, so they fail together: the total shows
    // the read-error text and the digits go blank.
    try {
        const double total = r.Float(rvT1GrandTotal);
        const int decimals = r.Int(rvT1VolumeDecimal);
        d[stGrandTotal] = amount(total, decimals, volumeUnitText(r.Int(rvT1VolumeUnits)));
        // The digits field shows "NAN" for a NaN total rather than digits of the "NaN" text.
        if (std::isnan(total)) {
            d[stTotalDigits] = QStringLiteral("NAN");
        } else {
            const std::optional<QString> digits =
                TotalDisplayDigits(FormatFloatTruncated(total, decimals, true));
            if (!digits)
                throw EConvertError(QStringLiteral("Total digits beyond 64 bits"));
            d[stTotalDigits] = *digits;
        }
    } catch (const std::exception& e) {
        stageOk = false;
        d[stGrandTotal] = kReadError;
        d[stTotalDigits].clear();
        Trace::Send(QStringLiteral("Summary total: ") + ExceptionMessage(e));
    }
    d[stBlank].clear();
    font(stGrandTotal, 230);
    endStage();
    text(stRateDecimals, [&] { return QString::number(r.Int(rvT1RateDecimal)); });
    try {
        const double rate = r.Float(rvT1FlowRate);
        const int decimals = r.Int(rvT1RateDecimal);
        d[stFlowRate] = amount(rate, decimals,
                               rateUnitText(r.Int(rvT1RateVolumeUnits), r.Int(rvT1RateTimeBase)));
        const std::optional<QString> digits = RateDisplayDigits(rate, decimals);
        if (!digits)
            throw EConvertError(QStringLiteral("Rate digits beyond 64 bits"));
        d[stRateDigits] = *digits;
    } catch (const std::exception& e) {
        stageOk = false;
        d[stFlowRate] = kReadError;
        d[stRateDigits].clear();
        Trace::Send(QStringLiteral("Summary rate: ") + ExceptionMessage(e));
    }
    font(stFlowRate, 230);
    endStage();
    // Daily and previous-day totals.
    auto volume = [&](TSummaryText no, TRegVar var) {
        text(no, [&] {
            return amount(r.Float(var), r.Int(rvT1VolumeDecimal),
                          volumeUnitText(r.Int(rvT1VolumeUnits)));
        });
        font(no, 230);
        endStage();
    };
    volume(stDailyTotal, rvT1DailyTotal);
    volume(stPreviousDay, rvT1PreviousDay);
    // Unread log records of each ring.
    auto unread = [&](TSummaryText no, TRegVar head, TRegVar tail, int ring) {
        text(no, [&] {
            const std::optional<int> n = UnreadCount(r.Int(head), r.Int(tail), ring);
            if (!n)
                throw ERangeError(QStringLiteral("Log pointer outside its ring"));
            return QStringLiteral("%1 unread, %2 max").arg(*n).arg(ring);
        });
    };
    unread(stUnreadDaily, rvLogDailyHead, rvLogDailyTail, DailyLogRing().Slots());
    unread(stUnreadHourly, rvLogHourlyHead, rvLogHourlyTail, HourlyLogRing().Slots());
    unread(stUnreadEvents, rvLogEventHead, rvLogEventTail, EventLogRing().Slots());
    endStage();
    text(stSupplyVoltage,
         [&] { return fixed(r.Float(rvSupplyVoltage), 2) + QStringLiteral(" V"); });
    text(stBatteryVoltage,
         [&] { return fixed(r.Float(rvBatteryVoltage), 2) + QStringLiteral(" V"); });
    endStage();
    text(stTemperature, [&] {
        const double c = r.Float(rvInternalTemperature);
        // Fahrenheit follows from the same reading: 20.0 °C shows as 68.0 °F.
        return fixed(c, 1) + QStringLiteral(" °C, ") + fixed(c * 9 / 5 + 32, 1) +
               QStringLiteral(" °F");
    });
    endStage();
    // The device time comes from the source as a whole, not from the value table, so it cannot
    // fail on a read.
    text(stDeviceTime, [&] { return SummaryTimeText(Source.DeviceTime); });
    endStage();

    Trace::Send(QStringLiteral("Stages Completed: %1").arg(stages));
    // The stage count is handed back only when the caller passed somewhere to put it.
    if (Stages)
        *Stages = stages;
    return d;
}

QString ClockUpdateCommand(const QDateTime& DeviceTime)
{
    // Uses the summary's own time format, so the clock command and the summary field read the same
    // way.
    return MovieInterface::ClockUpdateCommandText(SummaryTimeText(DeviceTime));
}

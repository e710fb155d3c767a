/*
 * Holds the rules for the device's K-factor table. It sorts multipoint rows by frequency,
 * validates either the linear factor or the rows, and derives the point count from the factor-type
 * value. It also detects edits against shadow values, reads the table into a display struct, and
 * packs or unpacks the backup time stamp stored as two numbers. Sorting and checking limit the row
 * count to between 2 and KFactorRowCount. The backup helpers and the text decoder check each input
 * before using it and fall back to false or the no-backup text.
 */
#include "pc_KFactor.h"

#include "Exceptions.h"
#include "Trace.h"
#include "pd_valueaccessors.h"
#include "pd_viewlists.h"

#include <QLocale>
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <vector>

namespace {

qint64 sortKey(double frequency)
{
    // Frequencies are compared as whole millionths, so 1.0000004 and 1.0 share a key and keep
    // their input order under the stable sort.
    return std::llround(frequency * 1000000.0);
}

bool validFrequency(double f)
{
    return std::isfinite(f) && f >= 0 && f <= MaxMultipointFrequency;
}

// The device keeps the points as singles: two frequencies are the same when their singles are.
bool sameSingle(double a, double b)
{
    return float(a) == float(b);
}

QString valueText(const std::optional<double>& v)
{
    if (!v || !std::isfinite(*v))
        return QStringLiteral("NAN");
    return QString::number(*v, 'g', 15);
}

} // namespace

TKFactorRows SortMultipointEntries(const TKFactorRows& rows, int points)
{
    TRACE_METHOD("TfrmSelectRV5.SortMultipointEntries");
    // Rows from n onwards stay zero-initialised in the result.
    const int n = std::clamp(points, 2, KFactorRowCount);
    std::vector<std::pair<qint64, int>> keys;
    for (int i = 0; i < n; ++i)
        keys.emplace_back(sortKey(rows[i].Frequency), i);
    std::stable_sort(keys.begin(), keys.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    TKFactorRows sorted{};
    for (int k = 0; k < n; ++k)
        sorted[k] = rows[keys[k].second];
    return sorted;
}

std::optional<TKFactorFault> CheckKFactors(bool linear, double linearFactor,
                                           const TKFactorRows& rows, int points)
{
    using C = TKFactorFault::TCell;
    if (linear) {
        // The test is written as "not greater than zero" so that NaN fails. FLT_MAX bounds a
        // factor that must fit in a single-precision float.
        if (!(linearFactor > 0))
            return TKFactorFault{LinearFactorMsg, C::Linear, 0};
        if (!(linearFactor <= FLT_MAX))
            return TKFactorFault{FactorRangeMsg, C::Linear, 0};
        return std::nullopt;
    }
    const int n = std::clamp(points, 2, KFactorRowCount);
    for (int i = 0; i < n; ++i) {
        if (!(rows[i].Factor > 0))
            return TKFactorFault{MultipointFactorMsg, C::Factor, i};
        if (!(rows[i].Factor <= FLT_MAX))
            return TKFactorFault{FactorRangeMsg, C::Factor, i};
        if (!validFrequency(rows[i].Frequency))
            return TKFactorFault{FrequencyRangeMsg, C::Frequency, i};
        // Checking all pairs reports the other row, j. With equal frequencies in rows 1 and 3, the
        // fault names row 3 because row 1 is checked first.
        for (int j = 0; j < n; ++j)
            if (j != i && sameSingle(rows[i].Frequency, rows[j].Frequency))
                return TKFactorFault{MultipointFrequencyMsg, C::Frequency, j};
    }
    return std::nullopt;
}

std::optional<int> KFactorPointCount(std::optional<double> factorType)
{
    if (!factorType || !std::isfinite(*factorType))
        return std::nullopt;
    // The value is rounded to the nearest whole number, so a stored 2.0000001 gives 2 points.
    // Anything below 1 or above KFactorRowCount is rejected.
    const double t = std::nearbyint(*factorType);
    if (t < 1 || t > KFactorRowCount)
        return std::nullopt;
    return int(t);
}

bool DetectKFactorChanges(const TValueAccessors& values, int points)
{
    TRACE_METHOD("TfrmSelectRV5.DetectKFactorChanges");
    std::vector<TRegVar> vars{rvT1FactorType, rvT1FactorUnits};
    // A single point compares only the first factor. More points compare each frequency and factor
    // pair, up to the row count.
    if (points <= 1) {
        vars.push_back(rvT1Factor1);
    } else {
        for (int i = 0; i < std::min(points, KFactorRowCount); ++i) {
            vars.push_back(rvT1Frequency1 + i);
            vars.push_back(rvT1Factor1 + i);
        }
    }
    for (const TRegVar var : vars) {
        const TRegisterVariable* row = values.Find(var);
        // Variables missing from the accessors are skipped. The first one that differs is traced
        // and ends the search.
        if (!row || !NumbersDiffer(row->DataValue, row->ShadowValue))
            continue;
        Trace::Send(QStringLiteral("K-factor diff - Addr:%1, Old:%2, New:%3")
                        .arg(row->Address)
                        .arg(valueText(row->ShadowValue), valueText(row->DataValue)));
        return true;
    }
    return false;
}

TKFactorShown ReadKFactors(const TValueAccessors& values, const TKFactorRegisters& registers)
{
    const TKFactorRegisters& r = registers;
    const std::optional<double> type = values.LookupValue(r.FactorType);
    const std::optional<int> points = KFactorPointCount(type);
    // A factor type that cannot be read raises EConvertError with its value, or with NAN when
    // there is no value.
    if (!points)
        throw EConvertError(
            FactorTypeMsg.arg(type ? QString::number(*type) : QStringLiteral("NAN")));
    TKFactorShown shown;
    shown.Points = *points;
    shown.Units = values.TryGetIntValue(r.FactorUnits);
    shown.Decimals = DisplayDecimals(values.LookupValue(r.FactorDecimal));
    // The linear factor is the first factor register. Rows are read only up to the point count,
    // and the rest stay at their defaults.
    shown.LinearFactor = values.GetFloatValue(r.Factor1);
    for (int i = 0; i < *points; ++i)
        shown.Rows[i] = {values.GetFloatValue(r.Frequency1 + i),
                         values.GetFloatValue(r.Factor1 + i)};
    return shown;
}

bool KFactorBackupSourcesValid(const TValueAccessors& values)
{
    const auto shadow = [&](TRegVar var) { return values.LookupShadowValue(var); };
    const std::optional<int> points = KFactorPointCount(shadow(rvT1FactorType));
    if (!points || !IsNumber(shadow(rvT1FactorUnits)) || !IsNumber(shadow(rvT1FactorDecimal)))
        return false;
    if (!IsNumber(shadow(rvT1Factor1)))
        return false;
    // Frequencies and further factors matter only for multipoint tables, since the first factor
    // was already checked above.
    for (int i = 0; *points > 1 && i < *points; ++i)
        if (!IsNumber(shadow(rvT1Frequency1 + i)) || !IsNumber(shadow(rvT1Factor1 + i)))
            return false;
    return true;
}

TKFactorBackupStamp KFactorBackupStamp(const QDateTime& now)
{
    const QDate d = now.date();
    const QTime t = now.time();
    // The date reads as the decimal digits MMDDYY and the time as HHMMSS. The century is dropped
    // here and restored as 20xx when the stamp is decoded.
    return {d.month() * 10000 + d.day() * 100 + d.year() % 100,
            t.hour() * 10000 + t.minute() * 100 + t.second()};
}

QString KFactorBackupTimeText(const QDateTime& moment)
{
    return QLocale::c().toString(moment, QStringLiteral("MM/dd/yyyy hh:mm AP"));
}

QString KFactorBackupText(float date, float time)
{
    // A NaN date gives the no-backup text without tracing an error.
    if (std::isnan(date))
        return NoBackupText;
    // The 1e9 bound keeps lround within the range of long before the digits are taken apart.
    if (!std::isfinite(date) || !std::isfinite(time) || std::fabs(date) > 1e9f ||
        std::fabs(time) > 1e9f) {
        Trace::SendError(QStringLiteral("K-factor backup time: not a moment"));
        return NoBackupText;
    }
    const long d = std::lround(date);
    const long t = std::lround(time);
    // Only the low six digits of each number are used, and the year is read as 2000 plus its last
    // two digits.
    const QDate day(int(d % 100 + 2000), int((d % 1000000) / 10000), int((d % 10000) / 100));
    const QTime clock(int((t % 1000000) / 10000), int((t % 10000) / 100), int(t % 100));
    // Fields out of range, such as month 13, make QDate or QTime invalid. That returns the
    // no-backup text and traces an error.
    if (!day.isValid() || !clock.isValid()) {
        Trace::SendError(QStringLiteral("K-factor backup time: %1 %2 is not a moment")
                             .arg(double(date))
                             .arg(double(time)));
        return NoBackupText;
    }
    return KFactorBackupTimeText(QDateTime(day, clock));
}

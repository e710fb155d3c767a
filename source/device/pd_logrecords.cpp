#include "pd_logrecords.h"

#include "Exceptions.h"
#include "Format.h"
#include "pd_logrings.h"
#include "pd_modbusutils.h"

#include <cmath>

TLogRecord DecodeLogRecord(const TRzIntegerListExt& block, int registerOffset)
{
    const int b = 2 * registerOffset;
    return {ListToSingleBE(block, b), ListToSingleBE(block, b + 4), ListToSingleBE(block, b + 8),
            ListToSingleBE(block, b + 12), ListToSingleBE(block, b + 16)};
}

TUserEventRecord DecodeUserEventRecord(const TRzIntegerListExt& block, int registerOffset)
{
    const int b = 2 * registerOffset;
    return {ListToWordBE(block, b),        ListToWordBE(block, b + 2),
            ListToSingleBE(block, b + 4),  ListToSingleBE(block, b + 8),
            ListToSingleBE(block, b + 12), ListToSingleBE(block, b + 16)};
}

bool IsEmptyRecord(const TLogRecord& r)
{
    return std::isnan(r.DateCode) || std::isnan(r.TimeCode) || std::isnan(r.Total) ||
           std::isnan(r.RunTime) || std::isnan(r.SupplyVoltage);
}

bool IsEmptyRecord(const TUserEventRecord& r)
{
    return std::isnan(r.DateCode) || std::isnan(r.TimeCode) || std::isnan(r.OldValue) ||
           std::isnan(r.NewValue);
}

void AddLogRecord(TRzIntegerListExt& bytes, const TLogRecord& r)
{
    for (float v : {r.DateCode, r.TimeCode, r.Total, r.RunTime, r.SupplyVoltage})
        AddSingleBE(bytes, v);
}

void AddUserEventRecord(TRzIntegerListExt& bytes, const TUserEventRecord& r)
{
    AddWordBE(bytes, r.ChangeType);
    AddWordBE(bytes, r.Address);
    for (float v : {r.TimeCode, r.DateCode, r.OldValue, r.NewValue})
        AddSingleBE(bytes, v);
}

namespace {
std::array<std::uint16_t, LogRecordRegisters> wordsOf(const TRzIntegerListExt& bytes)
{
    std::array<std::uint16_t, LogRecordRegisters> words{};
    for (int i = 0; i < LogRecordRegisters; ++i)
        words[size_t(i)] = ListToWordBE(bytes, 2 * i);
    return words;
}

std::uint16_t checkedWord(int value, const char* what)
{
    if (value < 0 || value > 0xFFFF)
        throw ERangeError(Format(QStringLiteral("%s %d does not fit a register"),
                                 QString::fromLatin1(what), value));
    return std::uint16_t(value);
}
} // namespace

std::array<std::uint16_t, LogRecordRegisters> UserEventRecordWords(const TUserEventRecord& record)
{
    TRzIntegerListExt bytes;
    AddUserEventRecord(bytes, record);
    return wordsOf(bytes);
}

int DateCodeOf(const QDate& date)
{
    return date.month() * 10000 + date.day() * 100 + date.year() % 100;
}

int TimeCodeOf(const QTime& time)
{
    return time.hour() * 10000 + time.minute() * 100 + time.second();
}

TUserEventRecord MakeUserEventRecord(int changeType, int address, const QDateTime& timeStamp,
                                     float oldValue, float newValue)
{
    return {checkedWord(changeType, "Change type"),
            checkedWord(address, "Address"),
            float(TimeCodeOf(timeStamp.time())),
            float(DateCodeOf(timeStamp.date())),
            oldValue,
            newValue};
}

std::optional<int> RoundCode(double code)
{
    if (!std::isfinite(code))
        return std::nullopt;
    const double r = std::nearbyint(code); // the default rounding mode: halves to even
    if (r < -2147483648.0 || r > 2147483647.0)
        return std::nullopt;
    return int(r);
}

std::optional<QDateTime> CodesToDateTime(int dateCode, int timeCode)
{
    const int month = (dateCode % 1000000) / 10000;
    const int day = (dateCode % 10000) / 100;
    const int year = 2000 + dateCode % 100;
    const int hour = (timeCode % 1000000) / 10000;
    const int minute = (timeCode % 10000) / 100;
    const int second = timeCode % 100;
    if (!QDate::isValid(year, month, day) || !QTime::isValid(hour, minute, second))
        return std::nullopt;
    return QDateTime(QDate(year, month, day), QTime(hour, minute, second), Qt::UTC);
}

float SampleDataCurve(int x)
{
    const long double t = (long double)(x) + 1;
    const long double v =
        594.0L + 2.32L * t - 0.022L * t * t + 7.496e-5L * t * t * t - 8.897e-8L * t * t * t * t;
    return float(v);
}

namespace {
TLogRecord sampleRecord(const QDateTime& time, float total, float runTime,
                        const std::function<int()>& random)
{
    const int r = random();
    return {float(DateCodeOf(time.date())), float(TimeCodeOf(time.time())), total, runTime,
            float(2.87 + (r - 5) / 100.0)};
}

const QDateTime SampleStart(QDate(2004, 1, 1), QTime(8, 0), Qt::UTC);
// The sample logs fill both flow rings.
const int SampleDays = DailyLogRing().Slots();
const int SampleHours = HourlyLogRing().Slots();
} // namespace

std::vector<TLogRecord> SampleDailyRecords(const std::function<int()>& random)
{
    std::vector<TLogRecord> records;
    records.reserve(SampleDays);
    for (int i = 0; i < SampleDays; ++i)
        records.push_back(sampleRecord(SampleStart.addDays(i), SampleDataCurve(i), 86400, random));
    return records;
}

std::vector<TLogRecord> SampleHourlyRecords(const std::function<int()>& random)
{
    // 32 days before the day after the last daily record.
    const QDateTime first = SampleStart.addDays(SampleDays - 32);
    std::vector<TLogRecord> records;
    records.reserve(SampleHours);
    for (int j = 0; j < SampleHours; ++j)
        records.push_back(sampleRecord(first.addSecs(3600LL * j),
                                       SampleDataCurve(SampleDays - 32 + j / 24), 3600, random));
    return records;
}

TRzIntegerListExt SampleLogPage(const std::vector<TLogRecord>& records, int page)
{
    TRzIntegerListExt bytes;
    for (int i = 3 * page; i < 3 * page + 3; ++i)
        AddLogRecord(bytes, records.at(size_t(i)));
    AddWordBE(bytes, 0xFFFF);
    AddWordBE(bytes, 0xFFFF);
    return bytes;
}

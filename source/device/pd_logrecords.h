#pragma once
// The records of the device's log rings, as register bytes (most significant byte first) and
// back: the flow record of the hourly and daily logs (five singles) and the user-event record.
// Erased EEPROM reads as all one bits, a NaN single, so an empty slot is told by NaN fields.
// Also the date and time codes the records carry (MMDDYY and HHMMSS as numbers) and the sample
// logs that the test menu writes into a device. Device times carry no time zone: they are held
// as QDateTime in UTC, so that no daylight-saving rule moves them.
#include "rzintlst_ext.h"

#include <QDateTime>
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

// Flow record: registers 0-1 DateCode, 2-3 TimeCode, 4-5 Total, 6-7 RunTime, 8-9 SupplyVoltage.
struct TLogRecord
{
    float DateCode = 0;
    float TimeCode = 0;
    float Total = 0;
    float RunTime = 0;
    float SupplyVoltage = 0;
};

// User-event record: register 0 ChangeType, 1 Address, 2-3 TimeCode, 4-5 DateCode, 6-7 OldValue,
// 8-9 NewValue (date and time in the opposite order to the flow record).
struct TUserEventRecord
{
    std::uint16_t ChangeType = 0;
    std::uint16_t Address = 0;
    float TimeCode = 0;
    float DateCode = 0;
    float OldValue = 0;
    float NewValue = 0;
};

// The event address that stands for a device reset.
constexpr int DeviceResetEventAddress = 32;

constexpr int LogRecordRegisters = 10;

// Decoding at a register offset of a block of bytes; a block too short raises the list's index
// error.
TLogRecord DecodeLogRecord(const TRzIntegerListExt& block, int registerOffset);
TUserEventRecord DecodeUserEventRecord(const TRzIntegerListExt& block, int registerOffset);
// Empty slots: any of the five singles NaN; for events DateCode, TimeCode, OldValue or NewValue.
bool IsEmptyRecord(const TLogRecord& record);
bool IsEmptyRecord(const TUserEventRecord& record);

void AddLogRecord(TRzIntegerListExt& bytes, const TLogRecord& record);
void AddUserEventRecord(TRzIntegerListExt& bytes, const TUserEventRecord& record);
std::array<std::uint16_t, LogRecordRegisters> UserEventRecordWords(const TUserEventRecord& record);

// month x 10000 + day x 100 + year mod 100, and hour x 10000 + minute x 100 + second.
int DateCodeOf(const QDate& date);
int TimeCodeOf(const QTime& time);
// The event record of a change at a time; ChangeType and Address must fit 16 bits (ERangeError).
TUserEventRecord MakeUserEventRecord(int changeType, int address, const QDateTime& timeStamp,
                                     float oldValue, float newValue);

// A code as a whole number (halves to even); none for NaN, infinities and values beyond the
// 32-bit range, which have no integer.
std::optional<int> RoundCode(double code);
// The date and time of the codes (year 2000 + the last two digits); none when they do not form
// a valid date and time.
std::optional<QDateTime> CodesToDateTime(int dateCode, int timeCode);

// --- Sample logs ---
// 594 + 2.32 (x+1) - 0.022 (x+1)^2 + 7.496e-5 (x+1)^3 - 8.897e-8 (x+1)^4, as a single.
float SampleDataCurve(int x);
// 384 daily records from 1 January 2004 08:00, a day apart; then 768 hourly records an hour
// apart from 18 December 2004 08:00, following the last 32 days of the daily curve. The supply
// voltage is 2.87 + (r - 5) / 100 with r = random(), a whole number 0 to 10.
std::vector<TLogRecord> SampleDailyRecords(const std::function<int()>& random);
std::vector<TLogRecord> SampleHourlyRecords(const std::function<int()>& random);
// Page k of a flow ring written whole: records 3k, 3k+1, 3k+2, then two registers of 65535.
TRzIntegerListExt SampleLogPage(const std::vector<TLogRecord>& records, int page);

#pragma once
// The arithmetic of the device maintenance operations: which EEPROM registers an erase writes
// and in what order (never the device-programming block of the header page: dates, serial
// number, calibrations), the device clock's six words and its offset from the computer's
// clock.
#include <QDateTime>
#include <array>
#include <cstdint>
#include <optional>
#include <vector>

constexpr int EEPROMFirstRegister = 32768;
constexpr int EEPROMPages = 512;
constexpr int EEPROMPageRegisters = 32;
// Manufacture and sales dates, serial number and calibrations: written only by the factory.
constexpr int DeviceProgBlockStart = 32786;
constexpr int DeviceProgBlockEnd = 32793;

struct TRegisterRun
{
    int Start = 0;
    int Count = 0;
    int End() const { return Start + Count; }
    bool operator==(const TRegisterRun&) const = default;
};

// Pages 511 down to 1, each whole; the last page first, so that a cancelled erase leaves the
// header page (pointers, identification) for last.
std::vector<TRegisterRun> ClearEEPROMPageRuns();
// The header page's registers around the device-programming block: 32768-32785, then from
// 32794 on (24 registers, to 32817), each written in pieces that keep within one EEPROM page.
std::vector<TRegisterRun> ClearEEPROMFinalRuns();

// year - 2000, month, day, hour, minute, second.
using TClockWords = std::array<std::uint16_t, 6>;
// The time the words name, none when they form no valid date and time.
std::optional<QDateTime> ClockWordsToTime(const TClockWords& words);
// The time as the platform's date-time number: days since 30 December 1899.
double DateTimeToDays(const QDateTime& time);
// Device time minus computer time, in days; a device time that is no valid date counts as the
// platform's zero date.
double ClockOffsetDays(const std::optional<QDateTime>& device, const QDateTime& computer);

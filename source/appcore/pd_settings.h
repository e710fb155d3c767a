#pragma once
// Every key of the settings file, declared once: its section, its key, its type and the value
// read when the key is absent. Callers read and write through these declarations
// (TAppInfo::Read / Write, or SettingRead / SettingWrite on a bare settings file) so that the
// spelling and the default of a key live in one place.
//
// A few keys are read by two callers with different defaults on purpose; the second default
// is a declaration of its own made from the first (same section and key) and says why.
//
// An integer key may carry the range its value must lie in: a value outside it (a hand-edited
// file, a file from another program) is read as the default, and traced once, so that no later
// arithmetic or narrowing meets a number it was never meant for. A value that is no number at
// all is read as the default too, and traced the same way. Each default a key is read with is
// traced once with that default, so that the trace says what every reader uses.
#include "IniFile.h"

#include <QString>
#include <algorithm>
#include <optional>
#include <type_traits>
#include <vector>

enum class TSettingType { Bool, Integer, String };

// The values an integer key may hold, both ends included.
struct TSettingRange
{
    int Min;
    int Max;
    bool Contains(int value) const { return value >= Min && value <= Max; }
};

// What every declaration records about itself, for checks over the whole list.
struct TSettingEntry
{
    QString Section;
    QString Key;
    TSettingType Type;
    QString DefaultText;            // the default as the settings file would spell it
    const void* SecondOf = nullptr; // the declaration whose key this one reads with another default
    const void* Self = nullptr;
    std::optional<TSettingRange> Range = std::nullopt;
};

namespace Settings {
// Every declaration, in the order they were made.
const std::vector<TSettingEntry>& All();
void Register(TSettingEntry entry);
// The value read, or def when it lies outside range; the first time a section, key and value
// are refused with this def the refusal is traced.
int Bounded(int value, int def, const TSettingRange& range, const QString& section,
            const QString& key);
// The default, for a stored text that is no integer; traced as Bounded traces.
int NotANumber(const QString& text, int def, const QString& section, const QString& key);
} // namespace Settings

template <typename T> struct TSettingTraits;
template <> struct TSettingTraits<bool>
{
    static constexpr TSettingType Type = TSettingType::Bool;
    static QString Text(bool v) { return v ? QStringLiteral("1") : QStringLiteral("0"); }
    static bool Read(const TIniFile& ini, const QString& s, const QString& k, bool def)
    {
        return ini.ReadBool(s, k, def);
    }
    static bool Write(TIniFile& ini, const QString& s, const QString& k, bool v)
    {
        return ini.WriteBool(s, k, v);
    }
};
template <> struct TSettingTraits<int>
{
    static constexpr TSettingType Type = TSettingType::Integer;
    static QString Text(int v) { return QString::number(v); }
    static int Read(const TIniFile& ini, const QString& s, const QString& k, int def)
    {
        const std::optional<QString> text = ini.ReadValue(s, k);
        if (!text)
            return def;
        if (const std::optional<int> value = TIniFile::ParseInteger(*text))
            return *value;
        return Settings::NotANumber(*text, def, s, k);
    }
    static bool Write(TIniFile& ini, const QString& s, const QString& k, int v)
    {
        return ini.WriteInteger(s, k, v);
    }
};
template <> struct TSettingTraits<QString>
{
    static constexpr TSettingType Type = TSettingType::String;
    static QString Text(const QString& v) { return v; }
    static QString Read(const TIniFile& ini, const QString& s, const QString& k, const QString& def)
    {
        return ini.ReadString(s, k, def);
    }
    static bool Write(TIniFile& ini, const QString& s, const QString& k, const QString& v)
    {
        return ini.WriteString(s, k, v);
    }
};

template <typename T> struct TSetting
{
    QString Section;
    QString Key;
    T Default;
    std::optional<TSettingRange> Range;

    TSetting(const char* section, const char* key, T def)
        : Section(QString::fromLatin1(section)), Key(QString::fromLatin1(key)),
          Default(std::move(def))
    {
        Settings::Register({Section, Key, TSettingTraits<T>::Type, TSettingTraits<T>::Text(Default),
                            nullptr, this});
    }
    TSetting(const char* section, const char* key, T def,
             TSettingRange range) requires std::is_same_v<T, int>
        : Section(QString::fromLatin1(section)),
          Key(QString::fromLatin1(key)),
          Default(def),
          Range(range)
    {
        Settings::Register({Section, Key, TSettingTraits<T>::Type, TSettingTraits<T>::Text(Default),
                            nullptr, this, Range});
    }
    // The same key read with another default (and the same range); why belongs in a comment at
    // the declaration.
    TSetting(const TSetting& first, T otherDefault)
        : Section(first.Section), Key(first.Key), Default(std::move(otherDefault)),
          Range(first.Range)
    {
        Settings::Register({Section, Key, TSettingTraits<T>::Type, TSettingTraits<T>::Text(Default),
                            &first, this, Range});
    }
    TSetting(const TSetting&) = delete;
    TSetting& operator=(const TSetting&) = delete;

    // What was read, held to the declared range, or to the part of it that narrower allows.
    T Checked(T value, const T& def, const QString& section,
              std::optional<TSettingRange> narrower = std::nullopt) const
    {
        if constexpr (std::is_same_v<T, int>) {
            std::optional<TSettingRange> range = Range;
            if (narrower)
                range = range ? TSettingRange{std::max(range->Min, narrower->Min),
                                              std::min(range->Max, narrower->Max)}
                              : *narrower;
            if (range)
                return Settings::Bounded(value, def, *range, section, Key);
        }
        return value;
    }
};

template <typename T> T SettingRead(const TIniFile& ini, const TSetting<T>& s)
{
    return s.Checked(TSettingTraits<T>::Read(ini, s.Section, s.Key, s.Default), s.Default,
                     s.Section);
}
// The declared key and default under another section: the port reads its keys from whichever
// section its caller names.
template <typename T>
T SettingReadIn(const TIniFile& ini, const QString& section, const TSetting<T>& s)
{
    return s.Checked(TSettingTraits<T>::Read(ini, section, s.Key, s.Default), s.Default, section);
}
// For a key whose default the caller computes (a time-out that follows the chosen rate).
template <typename T> T SettingReadOr(const TIniFile& ini, const TSetting<T>& s, const T& def)
{
    return s.Checked(TSettingTraits<T>::Read(ini, s.Section, s.Key, def), def, s.Section);
}
// For a key whose range depends on another value (the wait for an answer that must cover the
// answer's time at a rate another key gives): held to range as well as to the declared range.
inline int SettingReadWithin(const TIniFile& ini, const TSetting<int>& s, TSettingRange range)
{
    return s.Checked(TSettingTraits<int>::Read(ini, s.Section, s.Key, s.Default), s.Default,
                     s.Section, range);
}
template <typename T, typename V> bool SettingWrite(TIniFile& ini, const TSetting<T>& s, const V& v)
{
    return TSettingTraits<T>::Write(ini, s.Section, s.Key, T(v));
}

// The declarations. A name says section and key; the comment says what the value means where
// that is not plain from the name.
namespace Settings {
// [Application]
inline const TSetting<QString> AppDir{"Application", "AppDir", QString()};
inline const TSetting<bool> CheckFonts{"Application", "CheckFonts", false};
// Seconds the device clock may differ from the computer's before the user is asked to set it;
// the range is the one the options dialog offers.
inline const TSetting<int> ClockSyncThreshold{
    "Application", "ClockSyncThreshold", 60, {0, 1000000}};
// The device view shows its wait animation on links slower than this baud rate: 0 never, a rate
// above the fastest one always.
inline const TSetting<int> FeedbackBelowBaud{
    "Application", "FeedbackBelowBaud", 9600, {0, 1000000}};
// Whether the device view's main screen keeps refreshing its live values.
inline const TSetting<bool> LiveUpdates{"Application", "LiveUpdates", true};
inline const TSetting<bool> ShowRemainingTime{"Application", "ShowRemainingTime", true};
inline const TSetting<QString> WebsiteURL{"Application", "WebsiteURL", QString()};

// [Autorun]
// Every value has a meaning: one that names no action selects none in the autorun dialog.
inline const TSetting<int> AutorunSelectedAction{"Autorun", "SelectedAction", 0};
inline const TSetting<bool> AutorunAlwaysDoSelected{"Autorun", "AlwaysDoSelected", false};

// [Express]
inline const TSetting<bool> ExpressOnStartup{"Express", "ExpressOnStartup", true};
// The options dialog shows baud negotiation on when the key is absent...
inline const TSetting<bool> AutoNegotiateOnConnect{"Express", "AutoNegotiateOnConnect", true};
// ...while the welcome screen, reading the same absent key, does not negotiate. Once the
// options are saved both agree.
inline const TSetting<bool> AutoNegotiateOnConnectAtWelcome{AutoNegotiateOnConnect, false};
// The rate the Express answer is awaited at, one the port can be set to.
inline const TSetting<int> ExpressResponseBaud{
    "Express", "ExpressResponseBaud", 9600, {300, 115200}};
// Milliseconds, within the range of the port's own response time-out.
inline const TSetting<int> ExpressResponseTimeout{
    "Express", "ExpressResponseTimeout", 5000, {0, 1000000}};

// [Modbus Port]
// The COM number, 1 to 99; 0 while none is chosen.
inline const TSetting<int> ModbusPort{"Modbus Port", "Port", 0, {0, 99}};
// The device's baud rate as the start-up code keeps it, one of the rates the device has...
inline const TSetting<int> ModbusBaud{"Modbus Port", "Baud", 9600, {300, 115200}};
// ...and the port's own opening rate when the key is absent, before the start-up code sets it.
inline const TSetting<int> ModbusPortOpenBaud{ModbusBaud, 115200};
inline const TSetting<QString> ModbusParity{"Modbus Port", "Parity", QStringLiteral("N")};
// What a serial port can frame.
inline const TSetting<int> ModbusDataBits{"Modbus Port", "DataBits", 8, {5, 8}};
inline const TSetting<int> ModbusStopBits{"Modbus Port", "StopBits", 1, {1, 2}};
// Milliseconds of quiet before a request; the options dialog shows none when absent...
// The ranges of the timing values are those the options dialog offers; with them the total
// silence limit, (Retries + 1) x Timeout, stays well inside an int.
inline const TSetting<int> ModbusPresendDelay{"Modbus Port", "PresendDelay", 0, {0, 1000000}};
// ...while the port, opened before any option was saved, waits 10 ms.
inline const TSetting<int> ModbusPortPresendDelay{ModbusPresendDelay, 10};
inline const TSetting<int> ModbusRetries{"Modbus Port", "Retries", 2, {0, 1000}};
// 0: the response time-out follows the baud rate; any other value: Timeout below.
inline const TSetting<int> ModbusTimeoutType{"Modbus Port", "TimeoutType", 0};
// The fixed response time-out in ms, as the options and the start-up code read it...
inline const TSetting<int> ModbusTimeout{"Modbus Port", "Timeout", 5000, {0, 1000000}};
// ...and the port's own per-request time-out when the key is absent.
inline const TSetting<int> ModbusPortTimeout{ModbusTimeout, 100};
// Percent added to the optimal response time-out.
inline const TSetting<int> ModbusTimeoutExtend{"Modbus Port", "TimeoutExtend", 0, {0, 1000000}};
// Attempts to open the port, 100 ms apart; as many as the retries of a request.
inline const TSetting<int> ModbusOpenPortRetries{"Modbus Port", "OpenPortRetries", 20, {0, 1000}};
inline const TSetting<bool> ModbusFlushBeforeRetries{"Modbus Port", "FlushBeforeRetries", false};
inline const TSetting<bool> ModbusUseRTSControl{"Modbus Port", "UseRTSControl", true};
inline const TSetting<bool> ModbusExtAddressSupport{"Modbus Port", "ExtAddressSupport", false};
// Registers per preset request; the master sends at most 125 in one.
inline const TSetting<int> ModbusPresetSegSize{"Modbus Port", "PresetSegSize", 100, {1, 125}};

// [Archive]
// 0 autosaves comma-separated files, any other value Excel worksheets.
inline const TSetting<int> ArchiveAutosaveFileType{"Archive", "AutosaveFileType", 0};
inline const TSetting<bool> ArchiveAlwaysMarkAsRead{"Archive", "AlwaysMarkAsRead", false};
inline const TSetting<bool> ArchiveUseQuoteDelimiterForCSV{"Archive", "UseQuoteDelimiterForCSV",
                                                           false};
inline const TSetting<bool> ArchiveRoundFlowValues{"Archive", "RoundFlowValues", true};

// [Advanced]
// The advanced-access data log. A name without a folder lies in the data folder's
// "Auto-Logging Files" (TAppInfo::DataLogFileName): the options dialog shows the name so
// resolved, the start-up code logs there.
inline const TSetting<QString> LogFilename{"Advanced", "LogFilename", QStringLiteral("data.log")};
inline const TSetting<bool> AutoLogging{"Advanced", "AutoLogging", false};
inline const TSetting<bool> AutoSetOnChange{"Advanced", "AutoSetOnChange", false};
// Seconds.
inline const TSetting<int> PollingInterval{"Advanced", "PollingInterval", 4, {1, 300}};
inline const TSetting<bool> ReverseDecodeByteOrder{"Advanced", "ReverseDecodeByteOrder", false};
inline const TSetting<bool> HexAddresses{"Advanced", "HexAddresses", false};
inline const TSetting<bool> ShowModbusMapTabs{"Advanced", "ShowModbusMapTabs", true};
// The register editor keeps the address it last talked to; nothing here reads it back.
inline const TSetting<int> AdvancedSlaveAddress{"Advanced", "SlaveAddress", 1, {0, 65535}};

// [Connect At]: the address and rate last used by the connect-at and direct-access dialogs.
inline const TSetting<int> ConnectAtSlaveAddress{"Connect At", "SlaveAddress", 1, {1, 65535}};
// An index into the baud list; 5 is that list's default entry.
inline const TSetting<int> ConnectAtBaudIndex{"Connect At", "BaudIndex", 5, {0, 9}};
// Absent or out of range, the dialog takes the chosen rate's own time-out (ReadOr); the 0 here
// is never shown.
inline const TSetting<int> ConnectAtTimeout{"Connect At", "Timeout", 0, {50, 10000}};

// [Discover]: the last slave search.
inline const TSetting<int> DiscoverRangeStart{"Discover", "RangeStart", 1, {1, 65535}};
inline const TSetting<int> DiscoverRangeEnd{"Discover", "RangeEnd", 255, {1, 65535}};
inline const TSetting<int> DiscoverBaudIndex{"Discover", "BaudIndex", 5, {0, 9}};
// As ConnectAtTimeout: absent or out of range, the chosen rate's own time-out.
inline const TSetting<int> DiscoverTimeout{"Discover", "Timeout", 0, {50, 10000}};

// Window places and sizes lie within the 16-bit coordinates a window system gives, so that a
// sum of place and size stays far inside an int.
inline constexpr TSettingRange kScreenCoordinate{-32768, 32767};
inline constexpr TSettingRange kScreenExtent{0, 32767};

// [Modbus Stats]: where the statistics box was; -1 for neither means none stored yet.
inline const TSetting<int> ModbusStatsLeft{"Modbus Stats", "Left", -1, kScreenCoordinate};
inline const TSetting<int> ModbusStatsTop{"Modbus Stats", "Top", -1, kScreenCoordinate};

// [Position]: where the main window was and how.
inline const TSetting<int> PositionTop{"Position", "Top", 0, kScreenCoordinate};
inline const TSetting<int> PositionLeft{"Position", "Left", 0, kScreenCoordinate};
inline const TSetting<int> PositionWidth{"Position", "Width", 1024, kScreenExtent};
inline const TSetting<int> PositionHeight{"Position", "Height", 768, kScreenExtent};
// 0 normal, 1 minimized, 2 maximized.
inline const TSetting<int> PositionState{"Position", "State", 0, {0, 2}};
} // namespace Settings

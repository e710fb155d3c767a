#include "sim_history.h"

#include "sim_logs.h"
#include "sim_memory.h"

namespace {
constexpr std::uint16_t kDeviceResetAddress = 32;

// A change of one setting: its version-0 address, whether it is a float, the value it had.
struct TSettingChange
{
    int Ver0Address;
    bool Float;
    float OldValue;
};

float datecode(const QDateTime& at)
{
    return float(at.date().month() * 10000 + at.date().day() * 100 + at.date().year() % 100);
}

float timecode(const QDateTime& at)
{
    return float(at.time().hour() * 10000 + at.time().minute() * 100 + at.time().second());
}
} // namespace

void PutServiceHistory(TSimDevice& d, const QDateTime& now)
{
    PutPlausibleFlowLogs(d, now);

    const auto event = [&](const QDateTime& at, const TSettingChange& c) {
        const int address = SimRamAddress(d.RegisterTableVersion, c.Ver0Address);
        const float value =
            c.Float ? SimGetFloat(d.Registers(), address) : float(d.Registers().Get(address));
        TSimLogs::AppendEventRecord(
            d, {0, std::uint16_t(address), timecode(at), datecode(at), c.OldValue, value});
    };
    const auto day = [&](int daysAgo, int hour, int minute, int second) {
        return QDateTime(now.date().addDays(-daysAgo), QTime(hour, minute, second), now.timeSpec());
    };
    TSimLogs::SetPointers(d, TSimRing::Event, 0, 0); // the history is the whole event log
    // Installed: the amplifier raised for a weak pick-up, the low-flow cut-off set.
    event(day(20, 10, 5, 12), {12007, false, 1.0f}); // T1 - Amplifier Setting
    event(day(20, 10, 7, 40), {12062, true, 0.0f});  // T1 - Low Flow Cutoff
    // Proved: a K-factor point corrected, and the correction factor back to one.
    event(day(12, 14, 21, 5), {12038, true, 849.75f});  // T1 - Factor 2
    event(day(12, 14, 22, 47), {12060, true, 1.0025f}); // T1 - Correction Factor
    // The supply failed one morning and the unit restarted.
    const QDateTime restart = day(4, 6, 48, 19);
    TSimLogs::AppendEventRecord(
        d, {0, kDeviceResetAddress, timecode(restart), datecode(restart), 0.0f, 0.0f});
    // The restart and the last change before it are not read yet.
    TSimLogs::SetPointers(d, TSimRing::Event, TSimLogs::Head(d, TSimRing::Event),
                          TSimLogs::Head(d, TSimRing::Event) - 2);
}

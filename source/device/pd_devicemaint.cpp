#include "pd_devicemaint.h"

#include <algorithm>

std::vector<TRegisterRun> ClearEEPROMPageRuns()
{
    std::vector<TRegisterRun> runs;
    for (int p = EEPROMPages - 1; p >= 1; --p)
        runs.push_back({EEPROMFirstRegister + EEPROMPageRegisters * p, EEPROMPageRegisters});
    return runs;
}

std::vector<TRegisterRun> ClearEEPROMFinalRuns()
{
    std::vector<TRegisterRun> runs{
        {EEPROMFirstRegister, DeviceProgBlockStart - EEPROMFirstRegister}};
    // From the block's end, 24 registers; an EEPROM page write must not run past its page.
    int start = DeviceProgBlockEnd + 1;
    const int end = start + 24;
    while (start < end) {
        const int pageEnd =
            EEPROMFirstRegister +
            ((start - EEPROMFirstRegister) / EEPROMPageRegisters + 1) * EEPROMPageRegisters;
        const int stop = std::min(end, pageEnd);
        runs.push_back({start, stop - start});
        start = stop;
    }
    return runs;
}

std::optional<QDateTime> ClockWordsToTime(const TClockWords& w)
{
    const int year = 2000 + w[0];
    if (!QDate::isValid(year, w[1], w[2]) || !QTime::isValid(w[3], w[4], w[5]))
        return std::nullopt;
    return QDateTime(QDate(year, w[1], w[2]), QTime(w[3], w[4], w[5]), Qt::UTC);
}

double DateTimeToDays(const QDateTime& time)
{
    const QDateTime zero(QDate(1899, 12, 30), QTime(0, 0), Qt::UTC);
    // The fields as they stand, without any zone: device times carry none.
    const QDateTime fields(time.date(), time.time(), Qt::UTC);
    return double(zero.msecsTo(fields)) / 86400000.0;
}

double ClockOffsetDays(const std::optional<QDateTime>& device, const QDateTime& computer)
{
    return (device ? DateTimeToDays(*device) : 0.0) - DateTimeToDays(computer);
}

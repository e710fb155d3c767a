/*
 * Converts between device units of 10 ms and the millisecond spin boxes.
 */
#include "pd_tenms.h"

#include <algorithm>

int TenMsSpinValue(int deviceValue)
{
    return std::clamp(deviceValue * 10, TenMsSpinMinimum, TenMsSpinMaximum);
}

int TenMsFromSpin(int milliseconds, int deviceValue)
{
    // An untouched spin keeps the device value: device 0 shows as 10 and returns 0, not 1.
    if (milliseconds == TenMsSpinValue(deviceValue))
        return deviceValue;
    return milliseconds / 10;
}

int SnapToTenMs(int milliseconds)
{
    return std::clamp(milliseconds / 10 * 10, TenMsSpinMinimum, TenMsSpinMaximum);
}

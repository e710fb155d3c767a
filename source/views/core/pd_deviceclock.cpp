/*
 * Device time is the local time shifted by DeviceClockOffset days, converted to milliseconds.
 */
#include "pd_deviceclock.h"

#include "header.h"

QDateTime DeviceTime()
{
    return QDateTime::currentDateTime().addMSecs(qint64(DeviceClockOffset * 86400000.0));
}

/*
 * Formats the device's identity numbers as display texts.
 */
#include "pd_identitytexts.h"

#include <cstdint>

QString ProductRevText(int productCode)
{
    return QString::asprintf("%2.2d", productCode & 0x3F);
}

QString MonthYearDateText(int value)
{
    return QString::asprintf("%2.2d/%4.4d", (value % 10000) / 100, value % 100 + 2000);
}

QString SerialNumberText(int high, int low)
{
    // For example, high 1 and low 2 give 65538; the upper bits of low are dropped.
    const std::uint32_t serial = (std::uint32_t(high) << 16) | std::uint32_t(low & 0xFFFF);
    return QString::asprintf("%u", serial);
}

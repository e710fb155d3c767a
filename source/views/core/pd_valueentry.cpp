/*
 * Converts between fixed-point register values and the entry dialog's eight-digit integers.
 */
#include "pd_valueentry.h"

#include <algorithm>
#include <cmath>

qint64 FloatEntryScale(int decimals)
{
    constexpr qint64 pow10[5] = {1, 10, 100, 1000, 10000};
    // Decimals outside 0..4 index the nearest end of the table.
    return pow10[std::clamp(decimals, 0, 4)];
}

qint64 FloatEntryDigits(int decimals, double value)
{
    const double scaled = value * double(FloatEntryScale(decimals));
    // 2^63 is exactly representable; anything at or above it does not fit 64 bits.
    if (!std::isfinite(scaled) || scaled < 0 || scaled >= 9223372036854775808.0)
        return 0;
    const auto n = qint64(std::nearbyint(scaled));
    // Keeps the last eight digits: 1234567.891 at 3 decimals scales to 1234567891 and opens as
    // 34567891.
    return n % FloatEntryModulus;
}

double FloatEntryValue(qint64 digits, int decimals)
{
    return double(digits) / double(FloatEntryScale(decimals));
}

/*
 * Converts map 100's contrast, key-lock code and enabled flag to and from their controls. Each
 * From function first compares the control with what the device value would show, and returns the
 * device value on a match.
 */
#include "pc_SystemConfig.h"

#include "pc_NumberText.h"

#include <algorithm>
#include <cstdint>

int ContrastPosition(int deviceValue)
{
    // Device 31 shows at position 0 and device 0 at position 31. A device value of 40 gives -9,
    // which clamps to 0.
    return std::clamp(31 - deviceValue, 0, ContrastPositions - 1);
}

int ContrastFromPosition(int position, int deviceValue)
{
    if (position == ContrastPosition(deviceValue))
        return deviceValue;
    return std::max(0, 31 - position);
}

int ContrastMeterLevel(int position)
{
    return position / 2 + 1;
}

QString KeyLockCodeText(int deviceValue)
{
    return QString::asprintf("%4.4d", deviceValue);
}

std::optional<int> KeyLockCodeFromText(const QString& text, int deviceValue)
{
    if (text == KeyLockCodeText(deviceValue))
        return deviceValue;
    if (text.trimmed().size() > KeyLockCodeDigits)
        return std::nullopt;
    return ParseIntegerText(text, 0, 9999);
}

int CheckFlagFromUI(bool checked, int deviceValue)
{
    if (checked == (deviceValue == 1))
        return deviceValue;
    return checked ? 1 : 0;
}

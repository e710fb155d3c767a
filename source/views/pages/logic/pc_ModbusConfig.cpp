/*
 * Maps the baud-rate trackbar's eleven positions to the device's baud index and power mode, and
 * back again. While the trackbar still sits at BaudPosition of the device's pair, the two-argument
 * BaudFromPosition returns that pair untouched.
 */
#include "pc_ModbusConfig.h"

#include "pd_modbusutils.h"

#include <algorithm>

QStringList BaudPositionLabels()
{
    return {QStringLiteral("300"),   QStringLiteral("600"),   QStringLiteral("1200"),
            QStringLiteral("2400"),  QStringLiteral("4800"),  QStringLiteral("9600"),
            QStringLiteral("9600"),  QStringLiteral("19.2k"), QStringLiteral("38.4k"),
            QStringLiteral("57.6k"), QStringLiteral("115.2k")};
}

int BaudPosition(const TBaudPower& device)
{
    const int i = device.BaudIndex;
    // Index 5 (9600 baud) moves to position 6 only in high power mode. For example, index 7 goes
    // to position 8, and index 5 in low power mode stays at 5.
    const int position = i > 5 || (i == 5 && device.PowerMode == HighPowerMode) ? i + 1 : i;
    return std::clamp(position, 0, BaudPositions - 1);
}

TBaudPower BaudFromPosition(int position)
{
    if (position > 5)
        return {position - 1, HighPowerMode};
    return {position, LowPowerMode};
}

TBaudPower BaudFromPosition(int position, const TBaudPower& device)
{
    if (position == BaudPosition(device))
        return device;
    return BaudFromPosition(position);
}

int BaudRateOfIndex(int baudIndex)
{
    if (baudIndex < 0 || baudIndex >= int(BaudRateTable.size()))
        return 0;
    return BaudRateTable[size_t(baudIndex)];
}

QString PowerModeNoteText()
{
    return QStringLiteral("Note: Low power mode is recommended for maximum battery life. High "
                          "power mode is activated\rfor baud rates above 9600 baud.");
}

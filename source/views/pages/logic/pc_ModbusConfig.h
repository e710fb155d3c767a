#pragma once
// The communications page's values between map 101 and its controls. The baud-rate trackbar has
// eleven positions: 300 to 9600 baud in low power mode (0 to 5), then 9600 to 115200 baud in
// high power mode (6 to 10), so 9600 baud appears twice. The device keeps the bus delay and the
// bus time-out in units of 10 ms. Controls that still show the device's values give them back
// unchanged.
#include "pc_NumberText.h"
#include "pd_tenms.h"
#include "pd_viewrules.h"

#include <QString>
#include <QStringList>

constexpr int BaudPositions = 11;
// Low power mode is 1, high power mode 0.
constexpr int LowPowerMode = 1;
constexpr int HighPowerMode = 0;

struct TBaudPower
{
    int BaudIndex = 0; // into BaudRateTable
    int PowerMode = LowPowerMode;
    bool operator==(const TBaudPower&) const = default;
};

// "300" ... "9600", "9600" ... "115.2k".
QStringList BaudPositionLabels();
int BaudPosition(const TBaudPower& device);
TBaudPower BaudFromPosition(int position);
// The device's pair while the position still shows it.
TBaudPower BaudFromPosition(int position, const TBaudPower& device);
// The rate of a baud index, 0 for an index outside BaudRateTable.
int BaudRateOfIndex(int baudIndex);

// Slave address edit: SlaveAddressMinimum to SlaveAddressMaximum.
inline const QString SlaveAddressCaption = QStringLiteral("Slave Address");
inline const QString SlaveAddressAccepts =
    WholeNumberAccepts(SlaveAddressMinimum, SlaveAddressMaximum);

// The note under the baud-rate trackbar.
QString PowerModeNoteText();

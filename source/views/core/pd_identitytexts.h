#pragma once
// The device's read-only identity texts, as the system page and the device view's caption show
// them (the firmware version is the configuration file's FirmwareVersionText).
#include <QString>

QString ProductRevText(int productCode);     // "%2.2d" of code and $3F
QString MonthYearDateText(int value);        // "%2.2d/%4.4d": 1225 -> "12/2025"
QString SerialNumberText(int high, int low); // "%u" of high shl 16 or low

// Where the device keeps its serial number: two registers, first x 65536 + second (the text is
// SerialNumberText).
constexpr int kSerialNumberRegister = 32788;

#pragma once
// The device view's texts: the device's text variables as the view reads them, and the captions
// built from them.
#include <QString>

// The text of a device text variable as the view reads it: at most Length characters, ending
// at the first $FF byte (U+00FF as the device's texts decode) or NUL.
QString ReadTextVariable(const QString& DataStrValue, int Length);
// The well name as a caption may show it: control characters dropped, blanks trimmed.
QString PrintableWellName(const QString& WellName);
// The application caption: "<title> - <well name>", or "<title> - <No Well Name>".
QString WellNameCaption(const QString& AppTitle, const QString& WellName);
// The instrument layer's view caption: "<product> at address <n>" once the device is loaded,
// else "<product> - < no connection >".
QString InstrumentCaption(const QString& ProductName, bool DeviceLoaded, int SlaveAddress);

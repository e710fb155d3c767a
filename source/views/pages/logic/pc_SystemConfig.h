#pragma once
// The system page's values between the register variables of map 100 and its controls. A
// control that still shows what the device holds gives the device's value back unchanged, so a
// device value the control cannot show (a contrast above 31, a key-lock code above 9999) is
// never rewritten by an Apply the user did not ask for.
#include "pd_identitytexts.h"

#include <QString>
#include <optional>

// LCD contrast: the trackbar runs 0 ("lighter") to 31 ("darker"), the device the other way.
constexpr int ContrastPositions = 32;
int ContrastPosition(int deviceValue);
int ContrastFromPosition(int position, int deviceValue);
// The meter beside the trackbar, 1 to 16.
int ContrastMeterLevel(int position);

// Key-lock code: shown with four digits; the user's text is one to four digits.
constexpr int KeyLockCodeDigits = 4;
QString KeyLockCodeText(int deviceValue);
// nullopt when the text is no code of 0000 to 9999 (and is not the device's unchanged text).
std::optional<int> KeyLockCodeFromText(const QString& text, int deviceValue);
inline const QString KeyLockCodeCaption = QStringLiteral("Keypad Lock Code");
inline const QString KeyLockCodeAccepts = QStringLiteral("one to four digits, 0000 to 9999.");
// Enabled flag: checked when 1; any other device value stays while the box shows it.
int CheckFlagFromUI(bool checked, int deviceValue);

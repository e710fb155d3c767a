#pragma once
// Rules that the configuration pages and the wizard share: which slave addresses the connected
// firmware accepts, the firmware comparisons behind them, and what a text field of the device
// may hold (printable Windows-1252 characters, never the filler byte $FF, no more characters than
// the field's bytes).
#include <QByteArray>
#include <QString>
#include <optional>

// --- Firmware ---
// The firmware version (1.06) in hundredths (106): versions are compared as whole numbers, so a
// version read as text compares the same whatever binary fraction it became.
int FirmwareHundredths(double firmwareVersion);
bool FirmwareIs(double firmwareVersion, int hundredths);
bool FirmwareAbove(double firmwareVersion, int hundredths);
// Firmware 1.06 with extended addressing: the device may answer a change of its address or baud
// rate at the new settings or not at all, so those writes run without retries and swallow their
// failure, and the address's low byte must not be the Express Connect node.
bool QuietAddressWrites(double firmwareVersion, bool extAddressingEnabled);

// --- Slave address ---
// What the address edits take; the firmware may refuse more (SlaveAddressError).
constexpr int SlaveAddressMinimum = 1;
constexpr int SlaveAddressMaximum = 65535;
inline const QString ReservedSlaveAddressMsg =
    QStringLiteral("Invalid Data Value!\rReserved slave address. Please use a different address.");
inline const QString SlaveAddressRangeMsg = QStringLiteral(
    "Invalid Data Value!\rSlave address out of range. Address must be between 1 and 255.");
// The message that refuses address on this firmware, nullopt when the address is accepted
// (the edit itself keeps it within 1 to 65535): 1.06 with extended addressing refuses a low byte
// of 252; newer firmware refuses 252 and 64764; 1.05 and older refuse anything above 255.
std::optional<QString> SlaveAddressError(int address, double firmwareVersion,
                                         bool extAddressingEnabled);

// --- Numbers typed by the user ---
// A number as the positive-number edits accept it ("0" to "9" and one "."), read strictly in the
// C locale whatever the system's; nullopt for anything else (an empty text, a sign, a comma, a
// second point, blanks, an exponent).
std::optional<double> ParsePositiveNumber(const QString& text);

// --- Device text fields ---
// Whether ch can go into a device text field: a printable Windows-1252 character other than the
// filler $FF.
bool IsDeviceFieldChar(QChar ch);
// Whether the whole text fits a field of fieldBytes bytes and every character may go in.
bool IsDeviceFieldText(const QString& text, int fieldBytes);
// The text with the characters that may not go in dropped and cut to fieldBytes (what an edit
// keeps of a paste).
QString DeviceFieldText(const QString& text, int fieldBytes);
// A field as the device stores it: the text followed by $FF bytes up to the field's width
// (a text the field cannot hold is first made one with DeviceFieldText).
QByteArray PaddedDeviceField(const QString& text, int fieldBytes);
// A field as read from the device: its bytes up to the first $FF or zero byte.
QString DeviceFieldFromBytes(const QByteArray& bytes);

// --- Device memo fields ---
// A memo (the wellsite user note) keeps its characters as typed: its line breaks are the two
// bytes CR LF, which the device stores like any other byte. The editor shows a line break as "\n".
// Whether the text (with CR LF line breaks) fits a memo of fieldBytes bytes, a break counting as
// two, and holds nothing else the device cannot store (no lone CR or LF, no other control
// character, no $FF).
bool IsDeviceMemoText(const QString& text, int fieldBytes);
// The memo as the editor shows it (CR LF, and a lone CR, become "\n") and as the device keeps it
// ("\n" becomes CR LF).
QString MemoEditorText(const QString& deviceText);
QString MemoDeviceText(const QString& editorText);
// The memo with what the device cannot store dropped (a lone CR or LF among it) and cut to
// fieldBytes, never inside a line break; and as the device stores it, padded with $FF.
QString DeviceMemoText(const QString& text, int fieldBytes);
QByteArray PaddedDeviceMemo(const QString& text, int fieldBytes);
// The bytes the editor's text takes in the device.
int MemoDeviceBytes(const QString& editorText);
// What an editor keeps of an edit that turned before into after: the inserted characters the
// device cannot store are dropped, and the insertion is cut where the memo would pass fieldBytes
// (never inside a line break); the rest of the text stays as it was, even where the device could
// not store it. Also the cursor position after the kept insertion.
struct TMemoEdit
{
    QString Text;
    int Cursor = 0;
    bool operator==(const TMemoEdit&) const = default;
};
TMemoEdit TypedMemoText(const QString& before, const QString& after, int fieldBytes);

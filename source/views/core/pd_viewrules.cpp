/*
 * Implements the input rules the pages share. Firmware versions are rounded to hundredths so
 * comparisons run on integers, and the slave-address check picks one of three rule sets from them.
 * Text fields are filtered character by character through IsDeviceFieldChar, cut to the field's
 * byte count and padded with 0xFF. Memos are handled the same way, with CR LF treated as one
 * two-byte unit. TypedMemoText finds what an edit inserted from the common prefix and suffix of
 * the old and new texts, and filters only that insertion.
 */
#include "pd_viewrules.h"

#include "pd_devchars.h"

#include <QLocale>
#include <algorithm>
#include <cmath>

int FirmwareHundredths(double firmwareVersion)
{
    // Non-finite or huge values give 0, which keeps the lround result within int; 1.0599999 still
    // rounds to 106.
    if (!std::isfinite(firmwareVersion) || std::fabs(firmwareVersion) > 1e7)
        return 0;
    return int(std::lround(firmwareVersion * 100));
}

bool FirmwareIs(double firmwareVersion, int hundredths)
{
    return FirmwareHundredths(firmwareVersion) == hundredths;
}

bool FirmwareAbove(double firmwareVersion, int hundredths)
{
    return FirmwareHundredths(firmwareVersion) > hundredths;
}

bool QuietAddressWrites(double firmwareVersion, bool extAddressingEnabled)
{
    return extAddressingEnabled && FirmwareIs(firmwareVersion, 106);
}

std::optional<QString> SlaveAddressError(int address, double firmwareVersion,
                                         bool extAddressingEnabled)
{
    // The branches exclude each other. With 1.06 and extended addressing only the low byte is
    // checked, so 508 (0x1FC) is refused just like 252.
    if (QuietAddressWrites(firmwareVersion, extAddressingEnabled)) {
        if ((address & 0xFF) == 252)
            return ReservedSlaveAddressMsg;
    } else if (FirmwareAbove(firmwareVersion, 105)) {
        // Firmware 1.06 without extended addressing lands here too and is refused only these two
        // exact values.
        if (address == 252 || address == 64764)
            return ReservedSlaveAddressMsg;
    } else if (address > 255) {
        // Firmware at 1.05 or below reaches this limit, as does a version that rounds to 0, such
        // as NaN.
        return SlaveAddressRangeMsg;
    }
    return std::nullopt;
}

std::optional<double> ParsePositiveNumber(const QString& text)
{
    int points = 0, digits = 0;
    for (QChar ch : text) {
        if (ch == u'.')
            ++points;
        else if (ch >= u'0' && ch <= u'9')
            ++digits;
        else
            return std::nullopt;
    }
    if (digits == 0 || points > 1)
        return std::nullopt;
    bool ok = false;
    // QLocale::c() keeps the point as the decimal separator regardless of the system locale.
    const double v = QLocale::c().toDouble(text, &ok);
    return ok ? std::optional<double>(v) : std::nullopt;
}

bool IsDeviceFieldChar(QChar ch)
{
    // A character without a device byte, the 0xFF filler, a byte below 0x20 or 0x7F is refused
    // before the printable test.
    const auto byte = DeviceByteFromChar(ch);
    if (!byte || *byte == 0xFF || *byte < 0x20 || *byte == 0x7F)
        return false;
    // The five bytes Windows-1252 leaves undefined come back as control characters.
    return ch.isPrint() || ch == u' ';
}

bool IsDeviceFieldText(const QString& text, int fieldBytes)
{
    // Characters are compared with bytes because each accepted character maps to exactly one
    // device byte.
    if (text.size() > fieldBytes)
        return false;
    for (QChar ch : text)
        if (!IsDeviceFieldChar(ch))
            return false;
    return true;
}

QString DeviceFieldText(const QString& text, int fieldBytes)
{
    QString kept;
    for (QChar ch : text) {
        // The cap is checked before each character, so rejected characters never use up room:
        // "a\tb" with 2 bytes keeps "ab".
        if (kept.size() >= fieldBytes)
            break;
        if (IsDeviceFieldChar(ch))
            kept += ch;
    }
    return kept;
}

QByteArray PaddedDeviceField(const QString& text, int fieldBytes)
{
    if (fieldBytes <= 0)
        return {};
    // If the conversion gives nothing, the whole field becomes 0xFF bytes.
    QByteArray bytes =
        DeviceBytesFromText(DeviceFieldText(text, fieldBytes)).value_or(QByteArray());
    // The filtered text is at most fieldBytes long, so the pad count is never negative: "AB" in 5
    // bytes becomes AB followed by three 0xFF.
    bytes.append(fieldBytes - bytes.size(), char(0xFF));
    return bytes;
}

QString DeviceFieldFromBytes(const QByteArray& bytes)
{
    qsizetype end = 0;
    // Either a 0xFF filler or a zero byte ends the text, so a field written by PaddedDeviceField
    // reads back as its text.
    while (end < bytes.size() && bytes[end] != char(0xFF) && bytes[end] != 0)
        ++end;
    return DeviceTextFromBytes(bytes.left(end));
}

bool IsDeviceMemoText(const QString& text, int fieldBytes)
{
    if (text.size() > fieldBytes)
        return false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        // A CR directly followed by LF is taken as a unit and the LF skipped; a lone CR or LF must
        // pass IsDeviceFieldChar like any other character.
        if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
            ++i;
        else if (!IsDeviceFieldChar(text[i]))
            return false;
    }
    return true;
}

QString DeviceMemoText(const QString& text, int fieldBytes)
{
    QString kept;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const bool lineBreak = text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n';
        if (!lineBreak && !IsDeviceFieldChar(text[i]))
            continue;
        // A break is added whole or not at all: with 3 bytes, "ab\r\n" keeps "ab", because the
        // break would need two more.
        if (kept.size() + (lineBreak ? 2 : 1) > fieldBytes)
            break;
        kept += lineBreak ? QStringLiteral("\r\n") : QString(text[i]);
        // Skipping the LF of a kept break stops it from being examined again as a lone character.
        i += lineBreak ? 1 : 0;
    }
    return kept;
}

QByteArray PaddedDeviceMemo(const QString& text, int fieldBytes)
{
    if (fieldBytes <= 0)
        return {};
    QByteArray bytes = DeviceBytesFromText(DeviceMemoText(text, fieldBytes)).value_or(QByteArray());
    bytes.append(fieldBytes - bytes.size(), char(0xFF));
    return bytes;
}

QString MemoEditorText(const QString& deviceText)
{
    // CR LF is replaced first so that its CR does not become a second newline.
    return QString(deviceText)
        .replace(QStringLiteral("\r\n"), QStringLiteral("\n"))
        .replace(u'\r', u'\n');
}

QString MemoDeviceText(const QString& editorText)
{
    // Each "\n" becomes two characters, matching the count MemoDeviceBytes gives for the editor
    // text.
    return QString(editorText).replace(u'\n', QStringLiteral("\r\n"));
}

int MemoDeviceBytes(const QString& editorText)
{
    // One byte per character plus one more per "\n", which the device stores as CR LF: "a\nb"
    // takes 4 bytes.
    return int(editorText.size() + editorText.count(u'\n'));
}

TMemoEdit TypedMemoText(const QString& before, const QString& after, int fieldBytes)
{
    // The edit replaced the middle of before with the middle of after.
    const qsizetype shorter = std::min(before.size(), after.size());
    qsizetype prefix = 0;
    while (prefix < shorter && before[prefix] == after[prefix])
        ++prefix;
    qsizetype suffix = 0;
    // The suffix is limited to shorter - prefix so the two never overlap. Before "aa" and after
    // "aaa" give prefix 2, suffix 0 and the inserted text "a".
    while (suffix < shorter - prefix &&
           before[before.size() - 1 - suffix] == after[after.size() - 1 - suffix])
        ++suffix;
    const QString inserted = after.mid(prefix, after.size() - prefix - suffix);
    const QString rest = after.left(prefix) + after.right(suffix);
    // Room is what the untouched text leaves. If that text already passes the limit, room is
    // negative and nothing inserted is kept.
    int room = fieldBytes - MemoDeviceBytes(rest);
    QString kept;
    for (QChar ch : inserted) {
        const bool lineBreak = ch == u'\n';
        if (!lineBreak && !IsDeviceFieldChar(ch))
            continue;
        const int bytes = lineBreak ? 2 : 1;
        if (bytes > room)
            break;
        room -= bytes;
        kept += ch;
    }
    // The cursor follows the kept insertion: typing "xyz" at position 1 with room for two bytes
    // keeps "xy" and returns cursor 3.
    return {after.left(prefix) + kept + after.right(suffix), int(prefix + kept.size())};
}

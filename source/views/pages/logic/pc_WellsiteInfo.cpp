/*
 * Splits the wellsite page's four 64-byte device texts into ten fields and rebuilds them, driven
 * by one static table of field positions. Reading cuts each field's bytes by offset and width.
 * Writing starts every text as all $FF and lays each padded field over its slot. Validation looks
 * only at the fields the user changed.
 */
#include "pc_WellsiteInfo.h"

#include "pc_NumberText.h"
#include "pd_viewrules.h"

const std::array<TWellsiteField, WellsiteFieldCount>& WellsiteFields()
{
    // The widths fill each text as follows. 20+20+20 leaves four filler bytes at the end of text
    // 0, 20+10+34 fills text 1 exactly, text 2 again leaves four fillers, and the note takes all
    // 64 bytes of text 3.
    static const std::array<TWellsiteField, WellsiteFieldCount> fields = {{
        {"edtWI_CompanyName", 0, 0, 20, "Company Name"},
        {"edtWI_WellName", 0, 20, 20, "Well Name"},
        {"edtWI_SiteLocation", 0, 40, 20, "Site Location"},
        {"edtWI_SiteID", 1, 0, 20, "Site ID"},
        {"edtWI_TagName", 1, 20, 10, "Tag Name"},
        {"edtWI_LegalDescription", 1, 30, 34, "Legal Description"},
        {"edtWI_SensorModelNo", 2, 0, 20, "Sensor Model No."},
        {"edtWI_SensorSerialNo", 2, 20, 20, "Sensor Serial No."},
        {"edtWI_MeasurementType", 2, 40, 20, "Measurement Type"},
        {"mmoWI_UserNote", 3, 0, 64, "User Note", true},
    }};
    return fields;
}

TWellsiteTexts WellsiteFieldsFromBuffers(const TWellsiteBuffers& buffers)
{
    TWellsiteTexts fields;
    for (int i = 0; i < WellsiteFieldCount; ++i) {
        const TWellsiteField& f = WellsiteFields()[size_t(i)];
        const QByteArray& buffer = buffers[size_t(f.Text)];
        fields[size_t(i)] = DeviceFieldFromBytes(buffer.mid(f.Offset, f.Width));
    }
    return fields;
}

TWellsiteBuffers WellsiteBuffersFromFields(const TWellsiteTexts& fields)
{
    TWellsiteBuffers buffers;
    for (QByteArray& b : buffers)
        b = QByteArray(WellsiteTextLength, char(0xFF)); // the fillers too
    for (int i = 0; i < WellsiteFieldCount; ++i) {
        const TWellsiteField& f = WellsiteFields()[size_t(i)];
        const QString& text = fields[size_t(i)];
        // replace swaps Width bytes for however many it is given, so a buffer stays 64 bytes only
        // while the padded bytes are exactly Width long.
        buffers[size_t(f.Text)].replace(f.Offset, f.Width,
                                        f.Memo ? PaddedDeviceMemo(text, f.Width)
                                               : PaddedDeviceField(text, f.Width));
    }
    return buffers;
}

std::array<bool, WellsiteTextCount> WellsiteTextsChanged(const TWellsiteTexts& device,
                                                         const TWellsiteTexts& edited)
{
    std::array<bool, WellsiteTextCount> changed{};
    // A text is marked when any of its fields differs. For example, editing only Tag Name marks
    // text 1 alone, so texts 0, 2 and 3 are not rebuilt.
    for (int i = 0; i < WellsiteFieldCount; ++i)
        if (device[size_t(i)] != edited[size_t(i)])
            changed[size_t(WellsiteFields()[size_t(i)].Text)] = true;
    return changed;
}

bool IsWellsiteFieldText(int i, const QString& text)
{
    const TWellsiteField& f = WellsiteFields()[size_t(i)];
    return f.Memo ? IsDeviceMemoText(text, f.Width) : IsDeviceFieldText(text, f.Width);
}

std::optional<int> FirstInvalidWellsiteField(const TWellsiteTexts& device,
                                             const TWellsiteTexts& edited)
{
    for (int i = 0; i < WellsiteFieldCount; ++i)
        if (edited[size_t(i)] != device[size_t(i)] && !IsWellsiteFieldText(i, edited[size_t(i)]))
            return i;
    return std::nullopt;
}

QString WellsiteFieldMessage(int i)
{
    const TWellsiteField& f = WellsiteFields()[size_t(i)];
    // Both rules take the width through arg. For the user note, the message reads "User Note: at
    // most 64 characters ..., a line break counting as two ...".
    const QString rule =
        f.Memo
            ? QStringLiteral("at most %1 characters of the device's character set, a line "
                             "break counting as two (no other control characters, not \"\u00FF\").")
            : QStringLiteral("at most %1 characters of the device's character set (no control "
                             "characters, not \"\u00FF\").");
    return InvalidFieldMessage(QString::fromLatin1(f.Caption), rule.arg(f.Width));
}

QString WellCaptionText(const QString& appTitle, const QString& wellName)
{
    if (wellName.isEmpty())
        return appTitle + QStringLiteral(" - <No Well Name>");
    return appTitle + QStringLiteral(" - ") + wellName;
}

#include "pc_WellsiteInfo.h"

#include "pd_devchars.h"

namespace {

constexpr QChar FillChar(0x00FF);

} // namespace

const std::array<TWellsiteField, WellsiteFieldCount>& WellsiteFields()
{
    static const std::array<TWellsiteField, WellsiteFieldCount> fields = {{
        {"edtWI_CompanyName", 1296, 0, 20},
        {"edtWI_WellName", 1296, 20, 20},
        {"edtWI_SiteLocation", 1296, 40, 20},
        {"edtWI_SiteID", 1297, 0, 20},
        {"edtWI_TagName", 1297, 20, 10},
        {"edtWI_LegalDescription", 1297, 30, 34},
        {"edtWI_SensorModelNo", 1298, 0, 20},
        {"edtWI_SensorSerialNo", 1298, 20, 20},
        {"edtWI_MeasurementType", 1298, 40, 20},
        {"mmoWI_UserNote", 1299, 0, 64},
    }};
    return fields;
}

TWellsiteTexts WellsiteFieldsFromTexts(const std::array<QString, 4>& texts)
{
    TWellsiteTexts fields;
    for (int i = 0; i < WellsiteFieldCount; ++i) {
        const TWellsiteField& f = WellsiteFields()[size_t(i)];
        const QString& text = texts[size_t(f.VarID - WellsiteFirstVarID)];
        QString field = text.mid(f.Offset, f.Width);
        for (qsizetype end = 0; end < field.size(); ++end)
            if (field[end] == FillChar || field[end] == QChar(0)) {
                field.truncate(end);
                break;
            }
        fields[size_t(i)] = field;
    }
    return fields;
}

std::array<QString, 4> WellsiteTextsFromFields(const TWellsiteTexts& fields)
{
    std::array<QString, 4> texts;
    for (QString& t : texts)
        t = QString(WellsiteTextLength, FillChar);
    for (int i = 0; i < WellsiteFieldCount; ++i) {
        const TWellsiteField& f = WellsiteFields()[size_t(i)];
        const QString field = fields[size_t(i)].left(f.Width);
        texts[size_t(f.VarID - WellsiteFirstVarID)].replace(f.Offset, field.size(), field);
    }
    return texts;
}

std::optional<int> FirstInvalidWellsiteField(const TWellsiteTexts& fields)
{
    for (int i = 0; i < WellsiteFieldCount; ++i) {
        const QString& field = fields[size_t(i)];
        if (field.size() > WellsiteFields()[size_t(i)].Width)
            return i;
        for (QChar c : field) {
            const auto byte = DeviceByteFromChar(c);
            if (!byte || *byte == 0xFF || *byte < 0x20 || *byte == 0x7F)
                return i;
        }
    }
    return std::nullopt;
}

QString WellNameOrDefault(const QString& wellName)
{
    return wellName.isEmpty() ? QStringLiteral("NO_WELLNAME") : wellName;
}

QString WellCaptionText(const QString& appTitle, const QString& wellName)
{
    if (wellName.isEmpty())
        return appTitle + QStringLiteral(" - <No Well Name>");
    return appTitle + QStringLiteral(" - ") + wellName;
}

#include "pc_WellsiteInfo.h"

#include "pd_viewrules.h"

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

TWellsiteTexts WellsiteFieldsFromBuffers(const TWellsiteBuffers& buffers)
{
    TWellsiteTexts fields;
    for (int i = 0; i < WellsiteFieldCount; ++i) {
        const TWellsiteField& f = WellsiteFields()[size_t(i)];
        const QByteArray& buffer = buffers[size_t(f.VarID - WellsiteFirstVarID)];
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
        buffers[size_t(f.VarID - WellsiteFirstVarID)].replace(
            f.Offset, f.Width, PaddedDeviceField(fields[size_t(i)], f.Width));
    }
    return buffers;
}

std::array<bool, WellsiteTextCount> WellsiteTextsChanged(const TWellsiteTexts& device,
                                                         const TWellsiteTexts& edited)
{
    std::array<bool, WellsiteTextCount> changed{};
    for (int i = 0; i < WellsiteFieldCount; ++i)
        if (device[size_t(i)] != edited[size_t(i)])
            changed[size_t(WellsiteFields()[size_t(i)].VarID - WellsiteFirstVarID)] = true;
    return changed;
}

std::optional<int> FirstInvalidWellsiteField(const TWellsiteTexts& fields)
{
    for (int i = 0; i < WellsiteFieldCount; ++i)
        if (!IsDeviceFieldText(fields[size_t(i)], WellsiteFields()[size_t(i)].Width))
            return i;
    return std::nullopt;
}

QString WellCaptionText(const QString& appTitle, const QString& wellName)
{
    if (wellName.isEmpty())
        return appTitle + QStringLiteral(" - <No Well Name>");
    return appTitle + QStringLiteral(" - ") + wellName;
}

#include "pg_WellsiteInfo.h"

#include "frm_MainForm.h"
#include "hdr_wmessages.h"
#include "header.h"
#include "pc_NumberText.h"
#include "pc_PageTables.h"
#include "pd_devchars.h"
#include "pd_valueaccessors.h"
#include "pg_PageWidgets.h"

#include <QPlainTextEdit>
#include <QVBoxLayout>

TpgWellsiteInfo::TpgWellsiteInfo(TValueAccessors& values, QWidget* parent)
    : TDevicePage(WellsiteInfoTable(), values, parent)
{
    auto* top = new QVBoxLayout(this);
    QFormLayout* form = nullptr;
    auto* site = MakeGroup(this, "grpWI_Site", QStringLiteral(" Wellsite Information "), form);
    auto edit = [&](const char* name, const QString& caption, int width) {
        QLineEdit* e = MakeEdit(site, name);
        e->setMaxLength(width);
        form->addRow(caption, e);
        return e;
    };
    edtWI_CompanyName = edit("edtWI_CompanyName", QStringLiteral("Company Name"), 20);
    edtWI_WellName = edit("edtWI_WellName", QStringLiteral("Well Name"), 20);
    edtWI_SiteLocation = edit("edtWI_SiteLocation", QStringLiteral("Site Location"), 20);
    edtWI_SiteID = edit("edtWI_SiteID", QStringLiteral("Site ID"), 20);
    edtWI_TagName = edit("edtWI_TagName", QStringLiteral("Tag Name"), 10);
    edtWI_LegalDescription =
        edit("edtWI_LegalDescription", QStringLiteral("Legal Description"), 34);
    edtWI_SensorModelNo = edit("edtWI_SensorModelNo", QStringLiteral("Sensor Model No."), 20);
    edtWI_SensorSerialNo = edit("edtWI_SensorSerialNo", QStringLiteral("Sensor Serial No."), 20);
    edtWI_MeasurementType = edit("edtWI_MeasurementType", QStringLiteral("Measurement Type"), 20);
    mmoWI_UserNote = MakeNamed<QPlainTextEdit>(site, "mmoWI_UserNote");
    mmoWI_UserNote->setTabChangesFocus(true);
    mmoWI_UserNote->setMaximumHeight(60);
    mmoWI_UserNote->setPlaceholderText(QStringLiteral("up to 64 characters"));
    form->addRow(QStringLiteral("User Note"), mmoWI_UserNote);
    top->addWidget(site);
    top->addStretch();
}

TWellsiteTexts TpgWellsiteInfo::FieldTexts() const
{
    TWellsiteTexts texts;
    for (int i = 0; i < WellsiteFieldCount - 1; ++i)
        texts[size_t(i)] = static_cast<QLineEdit*>(FieldControl(i))->text();
    texts[WellsiteFieldCount - 1] = mmoWI_UserNote->toPlainText();
    return texts;
}

void TpgWellsiteInfo::SetFieldTexts(const TWellsiteTexts& texts)
{
    for (int i = 0; i < WellsiteFieldCount - 1; ++i)
        static_cast<QLineEdit*>(FieldControl(i))->setText(texts[size_t(i)]);
    mmoWI_UserNote->setPlainText(texts[WellsiteFieldCount - 1]);
}

QWidget* TpgWellsiteInfo::FieldControl(int i) const
{
    const std::array<QWidget*, WellsiteFieldCount> controls = {
        edtWI_CompanyName,     edtWI_WellName,         edtWI_SiteLocation,  edtWI_SiteID,
        edtWI_TagName,         edtWI_LegalDescription, edtWI_SensorModelNo, edtWI_SensorSerialNo,
        edtWI_MeasurementType, mmoWI_UserNote};
    return controls[size_t(i)];
}

namespace {

TWellsiteTexts storedFields(const TValueAccessors& values)
{
    TWellsiteBuffers buffers;
    for (int i = 0; i < WellsiteTextCount; ++i)
        buffers[size_t(i)] =
            values.ReadConfigText(1001, WellsiteFirstVarID + i, WellsiteTextLength);
    return WellsiteFieldsFromBuffers(buffers);
}

} // namespace

void TpgWellsiteInfo::OnPutUIData()
{
    SetFieldTexts(storedFields(Values()));
    WellName = WellNameOrDefault(edtWI_WellName->text());
}

void TpgWellsiteInfo::OnValidateDialog()
{
    FailValidation(CheckControls());
}

TPageCheck TpgWellsiteInfo::CheckControls() const
{
    if (const auto field = FirstInvalidWellsiteField(FieldTexts()))
        return TPageFailure{InvalidDataValueText, FieldControl(*field)};
    return std::nullopt;
}

void TpgWellsiteInfo::OnGetUIData()
{
    TValueAccessors& values = Values();
    const TWellsiteTexts fields = FieldTexts();
    const TWellsiteBuffers buffers = WellsiteBuffersFromFields(fields);
    const auto changed = WellsiteTextsChanged(storedFields(values), fields);
    TDataStore& store = values.Tier().FDataStore;
    for (int i = 0; i < WellsiteTextCount; ++i)
        if (changed[size_t(i)])
            store.SetStrValue(1001, WellsiteFirstVarID + i,
                              DeviceTextFromBytes(buffers[size_t(i)]));
    const QString name = edtWI_WellName->text();
    WellName = WellNameOrDefault(name);
    PostMessage(frmMainForm, WM_SETMAINCAPTION, 0, 0, WellCaptionText(AppTitle, name));
}

void TpgWellsiteInfo::OnSetupDialog()
{
    ActivatePageSheet(this);
}

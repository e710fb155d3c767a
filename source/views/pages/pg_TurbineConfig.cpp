/*
 * Builds the turbine-input page from three groups (volume, flow rate, input), fills the list
 * combos, and binds most controls to device variables through one Bind() chain. Two values are
 * handled by hand: the amplifier setting, which carries both the input type and the sensitivity,
 * and the low-flow cut-off. OnPutUIData loads them and keeps FRateCode and FLowFlowText for later
 * calls. OnUpdatePageControls refreshes the dependent labels and the sensitivity combo's enabled
 * state. CheckControls refuses a bad cut-off, and OnGetUIData writes both values back.
 */
#include "pg_TurbineConfig.h"

#include "pc_NumberText.h"
#include "pc_TurbineConfig.h"
#include "pd_modbusutils.h"
#include "pd_pageregistry.h"
#include "pd_valueaccessors.h"
#include "pd_viewlists.h"
#include "pg_PageWidgets.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QSlider>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

// One tick per decimal position, 0 to DecimalPositions - 1; a page step of 1 makes PageUp and
// PageDown move one position, the same as the arrow keys.
QSlider* makeDecimalSlider(QWidget* parent, const char* name)
{
    auto* slider = MakeNamed<QSlider>(parent, name);
    slider->setOrientation(Qt::Horizontal);
    slider->setRange(0, DecimalPositions - 1);
    slider->setPageStep(1);
    slider->setTickPosition(QSlider::TicksBelow);
    slider->setTickInterval(1);
    slider->setMaximumWidth(120);
    return slider;
}

// The trailing stretch keeps the widgets at their natural width on the left of the form row
// instead of spreading them across it.
QHBoxLayout* row(std::initializer_list<QWidget*> widgets)
{
    auto* layout = new QHBoxLayout;
    for (QWidget* w : widgets)
        layout->addWidget(w);
    layout->addStretch();
    return layout;
}

} // namespace

// The groups are built before FillListCombo and Bind because the build methods are what set the
// combo and control pointers these calls use.
TpgTurbineConfig::TpgTurbineConfig(TValueAccessors& values, QWidget* parent)
    : TDevicePage(PageTable(dpTurbineConfig), values, parent)
{
    auto* top = new QVBoxLayout(this);
    top->addWidget(buildVolume());
    top->addWidget(buildRate());
    top->addWidget(buildInput());
    top->addStretch();
    FillListCombo(cbxTI_VolumeUnits, ViewLists::VolumeUnits());
    FillListCombo(cbxTI_RateUnits, ViewLists::RateUnits());
    FillListCombo(cbxTI_TimeBase, ViewLists::TimeBases());
    FillListCombo(cbxTI_Sensitivity, ViewLists::Sensitivities());
    // Each row ties a device variable to its control. The Position rows also take the two
    // converters between the stored value and the control's position. The low-frequency cut-off's
    // row gives its own range (0 to 65535) and caption, so CheckControls does not check it.
    Bind()
        .UnitCode(rvT1VolumeUnits, cbxTI_VolumeUnits, chkTI_Volume1000)
        .Position(rvT1VolumeDecimal, trkTI_VolumeDec, VolumeDecimalPosition,
                  VolumeDecimalFromPosition)
        .UnitCode(rvT1RateVolumeUnits, cbxTI_RateUnits, chkTI_Rate1000)
        .ListCombo(rvT1RateTimeBase, cbxTI_TimeBase)
        .Position(rvT1RateDecimal, trkTI_RateDec, RateDecimalPosition, RateDecimalFromPosition)
        .Position(rvT1SamplePeriod, spnTI_CalcPeriod, CalcPeriodSpinValue, CalcPeriodFromSpin)
        .IntegerEdit(rvT1LowFreqCutoff, edtTI_LowFreqCutoff, 0, 65535, LowFreqCutoffCaption);
}

void TpgTurbineConfig::OnPutUIData()
{
    // The base call runs first, so the bound controls are filled before the manual ones below.
    TDevicePage::OnPutUIData();
    const TValueAccessors& values = Values();
    // Kept for OnUpdatePageControls, which takes the standard flag from this stored code rather
    // than from the combo's current choice.
    FRateCode = values.GetIntValue(rvT1RateVolumeUnits);
    // One stored integer splits into the input type and the sensitivity; OnGetUIData joins them
    // again with AmplifierFromUI.
    const TAmplifierUI amplifier = AmplifierToUI(values.GetIntValue(rvT1AmplifierSetting));
    (amplifier.TurbineInput ? rbTI_TurbineInput : rbTI_PulseInput)->setChecked(true);
    SetListComboValue(cbxTI_Sensitivity, amplifier.Sensitivity);
    // The cut-off shows with the rate's decimals; the text shown is kept to tell an edit.
    FLowFlowText = FormatFloatDecimals(
        values.GetFloatValue(rvT1LowFlowCutoff),
        DisplayDecimals(std::optional<double>(values.GetIntValue(rvT1RateDecimal))));
    edtTI_LowFlowCutoff->setText(FLowFlowText);
}

void TpgTurbineConfig::OnUpdatePageControls()
{
    // Sensitivity is only editable with Turbine Input; under Pulse Input the combo keeps its value
    // but is disabled.
    cbxTI_Sensitivity->setEnabled(rbTI_TurbineInput->isChecked());
    // The labels show a sample number at the slider's current position, so they follow each move
    // of the slider.
    lblTI_VolumeDec->setText(VolumeDecimalSample(trkTI_VolumeDec->value()));
    lblTI_RateDec->setText(RateDecimalSample(trkTI_RateDec->value()));
    // The units label joins the x1000 flag, the stored rate code's standard flag, and the texts of
    // the chosen rate unit and time base.
    lblTI_LowFlowRateUnits->setText(
        UnitsText(chkTI_Rate1000->isChecked(), TUnitCode{FRateCode}.Standard(), TStdWord::PageLabel,
                  cbxTI_RateUnits->currentText(), cbxTI_TimeBase->currentText()));
}

TPageCheck TpgTurbineConfig::CheckControls() const
{
    // Text equal to what OnPutUIData showed passes without parsing, so the device's own value is
    // never refused. Only text the user changed must parse.
    const QString flow = edtTI_LowFlowCutoff->text();
    if (flow != FLowFlowText && !ParseLowFlowCutoff(flow))
        return TPageFailure{InvalidFieldMessage(LowFlowCutoffCaption, LowFlowCutoffAccepts),
                            edtTI_LowFlowCutoff};
    return std::nullopt;
}

void TpgTurbineConfig::OnValidateDialog()
{
    // A failure from CheckControls names the message and the edit to focus.
    FailValidation(CheckControls());
}

void TpgTurbineConfig::OnGetUIData()
{
    // The base call first saves the bound controls; the manual values follow.
    TDevicePage::OnGetUIData();
    TValueAccessors& values = Values();
    // The input type and the sensitivity share one variable.
    const int amplifier = values.GetIntValue(rvT1AmplifierSetting);
    values.PutIntValue(
        rvT1AmplifierSetting,
        AmplifierFromUI({rbTI_TurbineInput->isChecked(),
                         ListComboValue(cbxTI_Sensitivity, AmplifierToUI(amplifier).Sensitivity)}));
    // The cut-off is written only when its text was changed. An untouched value keeps its stored
    // precision instead of being replaced by the text shown, which has only the rate's decimals.
    if (edtTI_LowFlowCutoff->text() != FLowFlowText)
        if (const auto flow = ParseLowFlowCutoff(edtTI_LowFlowCutoff->text()))
            values.PutFloatValue(rvT1LowFlowCutoff, *flow);
}

QWidget* TpgTurbineConfig::buildVolume()
{
    // MakeGroup sets form as an out parameter to the group's form layout.
    QFormLayout* form = nullptr;
    auto* group = MakeGroup(this, "grpTI_Volume", QStringLiteral(" Volume "), form);
    cbxTI_VolumeUnits = MakeNamed<QComboBox>(group, "cbxTI_VolumeUnits");
    chkTI_Volume1000 = MakeNamed<QCheckBox>(group, "chkTI_Volume1000");
    chkTI_Volume1000->setText(QStringLiteral("x 1000"));
    form->addRow(QStringLiteral("Volume Units"), row({cbxTI_VolumeUnits, chkTI_Volume1000}));
    trkTI_VolumeDec = makeDecimalSlider(group, "trkTI_VolumeDec");
    // The label starts with the sample for position 0; OnUpdatePageControls replaces it with the
    // slider's real position.
    lblTI_VolumeDec = MakeLabel(group, "lblTI_VolumeDec", VolumeDecimalSample(0));
    form->addRow(QStringLiteral("Volume Decimals"), row({trkTI_VolumeDec, lblTI_VolumeDec}));
    return group;
}

QWidget* TpgTurbineConfig::buildRate()
{
    QFormLayout* form = nullptr;
    auto* group = MakeGroup(this, "grpTI_Rate", QStringLiteral(" Flow Rate "), form);
    cbxTI_RateUnits = MakeNamed<QComboBox>(group, "cbxTI_RateUnits");
    chkTI_Rate1000 = MakeNamed<QCheckBox>(group, "chkTI_Rate1000");
    chkTI_Rate1000->setText(QStringLiteral("x 1000"));
    cbxTI_TimeBase = MakeNamed<QComboBox>(group, "cbxTI_TimeBase");
    form->addRow(QStringLiteral("Rate Units"),
                 row({cbxTI_RateUnits, cbxTI_TimeBase, chkTI_Rate1000}));
    trkTI_RateDec = makeDecimalSlider(group, "trkTI_RateDec");
    lblTI_RateDec = MakeLabel(group, "lblTI_RateDec", RateDecimalSample(0));
    form->addRow(QStringLiteral("Rate Decimals"), row({trkTI_RateDec, lblTI_RateDec}));
    spnTI_CalcPeriod = MakeNamed<QSpinBox>(group, "spnTI_CalcPeriod");
    // The spin box is bounded to CalcPeriodMinimum through CalcPeriodMaximum, so out-of-range
    // periods cannot be entered.
    spnTI_CalcPeriod->setRange(CalcPeriodMinimum, CalcPeriodMaximum);
    spnTI_CalcPeriod->setSuffix(QStringLiteral(" sec"));
    form->addRow(QStringLiteral("Calculation Period"), row({spnTI_CalcPeriod}));
    return group;
}

QWidget* TpgTurbineConfig::buildInput()
{
    QFormLayout* form = nullptr;
    auto* group = MakeGroup(this, "grpTI_Input", QStringLiteral(" Input "), form);
    rbTI_PulseInput = MakeNamed<QRadioButton>(group, "rbTI_PulseInput");
    rbTI_PulseInput->setText(QStringLiteral("Pulse Input"));
    rbTI_TurbineInput = MakeNamed<QRadioButton>(group, "rbTI_TurbineInput");
    rbTI_TurbineInput->setText(QStringLiteral("Turbine Input"));
    // The button group keeps exactly one of the two input types checked at a time.
    auto* buttons = new QButtonGroup(group);
    buttons->addButton(rbTI_PulseInput);
    buttons->addButton(rbTI_TurbineInput);
    cbxTI_Sensitivity = MakeNamed<QComboBox>(group, "cbxTI_Sensitivity");
    form->addRow(QStringLiteral("Input Type"), row({rbTI_PulseInput, rbTI_TurbineInput}));
    form->addRow(QStringLiteral("Sensitivity"), row({cbxTI_Sensitivity}));

    edtTI_LowFreqCutoff = MakeEdit(group, "edtTI_LowFreqCutoff");
    edtTI_LowFreqCutoff->setMaximumWidth(100);
    form->addRow(LowFreqCutoffCaption, row({edtTI_LowFreqCutoff}));
    edtTI_LowFlowCutoff = MakeEdit(group, "edtTI_LowFlowCutoff");
    // The pattern allows only digits with at most one point, so a sign or exponent cannot be
    // typed. An empty text and a lone "." still pass here and are left to ParseLowFlowCutoff.
    edtTI_LowFlowCutoff->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("[0-9]*\\.?[0-9]*")), edtTI_LowFlowCutoff));
    edtTI_LowFlowCutoff->setMaximumWidth(100);
    // The label has no text until OnUpdatePageControls sets the rate units.
    lblTI_LowFlowRateUnits = MakeLabel(group, "lblTI_LowFlowRateUnits");
    form->addRow(LowFlowCutoffCaption, row({edtTI_LowFlowCutoff, lblTI_LowFlowRateUnits}));
    return group;
}

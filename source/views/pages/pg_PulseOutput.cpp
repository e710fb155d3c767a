/*
 * Builds the pulse-output page and binds its checkbox to the output source, its edit to the scale
 * factor with its decimal location, and its spin box to the duration through the ten-millisecond
 * conversions. OnPutUIData takes the turbine's volume, rate and time-base codes, which
 * UpdateMaxFlowRate needs to compute and label the maximum flow rate. OnUpdatePageControls follows
 * the checkbox, and validation goes through CheckControls.
 */
#include "pg_PulseOutput.h"

#include "Guarded.h"
#include "pc_ModbusConfig.h"
#include "pc_OutputPages.h"
#include "pc_SystemConfig.h"
#include "pd_modbusutils.h"
#include "pd_pageregistry.h"
#include "pd_valueaccessors.h"
#include "pd_viewlists.h"
#include "pg_PageWidgets.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>

TpgPulseOutput::TpgPulseOutput(TValueAccessors& values, QWidget* parent)
    : TDevicePage(PageTable(dpPulseOutput), values, parent)
{
    auto* top = new QVBoxLayout(this);
    QFormLayout* form = nullptr;
    auto* group = MakeGroup(this, "grpPO_Output", QStringLiteral(" Scaled Pulse Output "), form);
    chkPO_Enabled = MakeNamed<QCheckBox>(group, "chkPO_Enabled");
    chkPO_Enabled->setText(QStringLiteral("Enabled"));
    form->addRow(QStringLiteral("Flow Output"), chkPO_Enabled);

    spnPO_PulseDuration = MakeTenMsSpin(group, "spnPO_PulseDuration");
    form->addRow(QStringLiteral("Pulse Duration"), spnPO_PulseDuration);

    edtPO_ScaleFactor = MakeValueEdit(group, "edtPO_ScaleFactor");
    btnPO_EditScaleFactor = MakeValueEditButton(group, "btnPO_EditScaleFactor");
    lblPO_ScaleFactorUnits = MakeLabel(group, "lblPO_ScaleFactorUnits");
    auto* scale = new QHBoxLayout;
    scale->addWidget(edtPO_ScaleFactor);
    scale->addWidget(btnPO_EditScaleFactor);
    scale->addWidget(lblPO_ScaleFactorUnits);
    scale->addStretch();
    form->addRow(QStringLiteral("Scale Factor"), scale);

    lblPO_MaxOutputFreq = MakeLabel(group, "lblPO_MaxOutputFreq");
    lblPO_MaxFlowRate = MakeLabel(group, "lblPO_MaxFlowRate");
    form->addRow(lblPO_MaxOutputFreq);
    form->addRow(QStringLiteral("Max. flow rate before pulse caching:"), lblPO_MaxFlowRate);
    top->addWidget(group);
    layPO_TestButton = new QHBoxLayout;
    layPO_TestButton->setObjectName(QStringLiteral("layPO_TestButton"));
    layPO_TestButton->addStretch();
    top->addLayout(layPO_TestButton);
    top->addStretch();
    // A new duration changes the maximum flow rate, so it is recomputed at once.
    connect(spnPO_PulseDuration, &QSpinBox::valueChanged, this,
            [this] { guarded([this] { UpdateMaxFlowRate(); }); });
    connect(btnPO_EditScaleFactor, &QToolButton::clicked, this,
            [this] { guarded([this] { btnPO_EditScaleFactorClick(); }); });
    // The edit gets the same handler as the button, so both ways open the same value entry.
    InstallValueEntryTrigger(edtPO_ScaleFactor, [this] { btnPO_EditScaleFactorClick(); });
    Bind()
        .Check(rvPulseOut1Source, chkPO_Enabled)
        .DecimalValue(rvPulseOut1ScaleFactor, edtPO_ScaleFactor, rvPulseOut1DecimalLocation)
        .Position(rvPulseOut1Duration, spnPO_PulseDuration, TenMsSpinValue, TenMsFromSpin);
}

void TpgPulseOutput::OnPutUIData()
{
    // The turbine page's units, which the maximum flow rate is given in.
    const TValueAccessors& values = Values();
    // The units are stored before the base class fills the bound controls. That way the
    // recomputation at the end, and any the duration box's change signal runs during the fill, use
    // this device's codes.
    FVolumeCode = values.GetIntValue(rvT1VolumeUnits);
    FRateCode = values.GetIntValue(rvT1RateVolumeUnits);
    FTimeBase = values.GetIntValue(rvT1RateTimeBase);
    TDevicePage::OnPutUIData();
    lblPO_ScaleFactorUnits->setText(VolumeUnitsText(FVolumeCode, TStdWord::PageLabel));
    UpdateMaxFlowRate();
}

void TpgPulseOutput::OnUpdatePageControls()
{
    const bool enabled = chkPO_Enabled->isChecked();
    edtPO_ScaleFactor->setEnabled(enabled);
    spnPO_PulseDuration->setEnabled(enabled);
    btnPO_EditScaleFactor->setEnabled(enabled);
    // A duration of zero leaves the frequency label with whatever text it had before.
    if (spnPO_PulseDuration->value() > 0)
        lblPO_MaxOutputFreq->setText(MaxOutputFrequencyText(spnPO_PulseDuration->value()));
}

void TpgPulseOutput::UpdateMaxFlowRate()
{
    // The scale factor is read back from the edit's text through EditValue, and the duration as
    // the spin box's raw value. Together with the three unit codes, they give both the number and
    // its units text.
    lblPO_MaxFlowRate->setText(
        MaxFlowRateText(MaxFlowRateValue(EditValue(edtPO_ScaleFactor), spnPO_PulseDuration->value(),
                                         FVolumeCode, FRateCode, FTimeBase),
                        MaxFlowRateUnitsText(FVolumeCode, FRateCode, FTimeBase)));
}

TPageCheck TpgPulseOutput::CheckControls() const
{
    // The enabled state goes into the check, so whether the scale factor is accepted depends on
    // the checkbox as well as the value.
    if (!PulseScaleFactorValid(chkPO_Enabled->isChecked(), EditValue(edtPO_ScaleFactor)))
        return TPageFailure{PulseScaleFactorMessage, edtPO_ScaleFactor};
    return std::nullopt;
}

void TpgPulseOutput::OnValidateDialog()
{
    // A nullopt from CheckControls is what FailValidation receives when nothing is wrong.
    FailValidation(CheckControls());
}

void TpgPulseOutput::btnPO_EditScaleFactorClick()
{
    // When the value entry does not succeed, nothing else happens: no focus change and no
    // recomputation.
    if (!EditDeviceValue(edtPO_ScaleFactor, rvPulseOut1DecimalLocation.MapID,
                         rvPulseOut1DecimalLocation.VarID))
        return;
    // Focus goes back to the edit after the dialog, then the rate follows the new scale factor.
    edtPO_ScaleFactor->setFocus(Qt::OtherFocusReason);
    UpdateMaxFlowRate();
}

/*
 * Builds the analog-output page and wires its two rate edits to the shared decimal-entry flow. The
 * enable box and both rates are bound rows, so the base hooks show and store them. The page adds
 * the units labels, the enable-driven control states, the rule that the rates differ, and an entry
 * that keeps both rates on one decimal count, since they share rvAnalogOut1DecimalLocation.
 */
#include "pg_AnalogOutput.h"

#include "Guarded.h"
#include "pc_OutputPages.h"
#include "pc_SystemConfig.h"
#include "pd_modbusutils.h"
#include "pd_pageregistry.h"
#include "pd_valueaccessors.h"
#include "pd_viewlists.h"
#include "pg_PageWidgets.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>

TpgAnalogOutput::TpgAnalogOutput(TValueAccessors& values, QWidget* parent)
    : TDevicePage(PageTable(dpAnalogOutput), values, parent)
{
    auto* top = new QVBoxLayout(this);
    QFormLayout* form = nullptr;
    auto* group = MakeGroup(this, "grpAO_Output", QStringLiteral(" 4-20 mA Output "), form);
    chkAO_Enabled = MakeNamed<QCheckBox>(group, "chkAO_Enabled");
    chkAO_Enabled->setText(QStringLiteral("Enabled"));
    form->addRow(QStringLiteral("Flow Output"), chkAO_Enabled);

    // Builds one rate row and hands the created widgets back through the reference parameters, so
    // the members are set before the connects below use them.
    auto rate = [&](const char* edit, const char* button, const char* units, QLineEdit*& e,
                    QToolButton*& b, QLabel*& u) {
        e = MakeValueEdit(group, edit);
        b = MakeValueEditButton(group, button);
        u = MakeLabel(group, units);
        auto* row = new QHBoxLayout;
        row->addWidget(e);
        row->addWidget(b);
        row->addWidget(u);
        row->addStretch();
        return row;
    };
    form->addRow(QStringLiteral("Low Flow Rate (4 mA)"),
                 rate("edtAO_LowFlowRate", "btnAO_EditLowFlowRate", "lblAO_LowFlowUnits",
                      edtAO_LowFlowRate, btnAO_EditLowFlowRate, lblAO_LowFlowUnits));
    form->addRow(QStringLiteral("High Flow Rate (20 mA)"),
                 rate("edtAO_HighFlowRate", "btnAO_EditHighFlowRate", "lblAO_HighFlowUnits",
                      edtAO_HighFlowRate, btnAO_EditHighFlowRate, lblAO_HighFlowUnits));
    lblAO_CalcPeriod = MakeLabel(group, "lblAO_CalcPeriod");
    lblAO_CalcPeriod->setWordWrap(true);
    form->addRow(lblAO_CalcPeriod);
    top->addWidget(group);
    layAO_TestButton = new QHBoxLayout;
    layAO_TestButton->setObjectName(QStringLiteral("layAO_TestButton"));
    layAO_TestButton->addStretch();
    top->addLayout(layAO_TestButton);
    top->addStretch();
    connect(btnAO_EditLowFlowRate, &QToolButton::clicked, this,
            [this] { guarded([this] { btnAO_EditLowFlowRateClick(); }); });
    connect(btnAO_EditHighFlowRate, &QToolButton::clicked, this,
            [this] { guarded([this] { btnAO_EditHighFlowRateClick(); }); });
    // No guarded wrapper here, because the trigger runs its action inside guarded itself.
    InstallValueEntryTrigger(edtAO_LowFlowRate, [this] { btnAO_EditLowFlowRateClick(); });
    InstallValueEntryTrigger(edtAO_HighFlowRate, [this] { btnAO_EditHighFlowRateClick(); });
    // Both rates bind the same decimal-count register, so Show formats them with one count.
    Bind()
        .Check(rvAnalogOut1Source, chkAO_Enabled)
        .DecimalValue(rvAnalogOut1LowValue, edtAO_LowFlowRate, rvAnalogOut1DecimalLocation)
        .DecimalValue(rvAnalogOut1HighValue, edtAO_HighFlowRate, rvAnalogOut1DecimalLocation);
}

void TpgAnalogOutput::OnPutUIData()
{
    TDevicePage::OnPutUIData();
    const TValueAccessors& values = Values();
    // Both labels take one text built from the T1 volume units and time base, so they always
    // match.
    const QString units = RateUnitsText(values.GetIntValue(rvT1RateVolumeUnits),
                                        values.GetIntValue(rvT1RateTimeBase), TStdWord::PageLabel);
    lblAO_LowFlowUnits->setText(units);
    lblAO_HighFlowUnits->setText(units);
    lblAO_CalcPeriod->setText(AnalogUpdateRateNote(values.GetIntValue(rvT1SamplePeriod)));
}

void TpgAnalogOutput::OnUpdatePageControls()
{
    // Only the rate edits and their buttons follow the box; the box itself stays enabled.
    const bool enabled = chkAO_Enabled->isChecked();
    for (QWidget* w : std::initializer_list<QWidget*>{
             edtAO_LowFlowRate, edtAO_HighFlowRate, btnAO_EditLowFlowRate, btnAO_EditHighFlowRate})
        w->setEnabled(enabled);
}

TPageCheck TpgAnalogOutput::CheckControls() const
{
    // EditValue gives the exact stored values, not the rounded texts; on failure the high-rate
    // edit takes the focus.
    if (!AnalogRatesValid(chkAO_Enabled->isChecked(), EditValue(edtAO_LowFlowRate),
                          EditValue(edtAO_HighFlowRate)))
        return TPageFailure{AnalogRatesEqualMessage, edtAO_HighFlowRate};
    return std::nullopt;
}

void TpgAnalogOutput::OnValidateDialog()
{
    FailValidation(CheckControls());
}

void TpgAnalogOutput::btnAO_EditLowFlowRateClick()
{
    editRate(edtAO_LowFlowRate, edtAO_HighFlowRate);
}

void TpgAnalogOutput::btnAO_EditHighFlowRateClick()
{
    editRate(edtAO_HighFlowRate, edtAO_LowFlowRate);
}

void TpgAnalogOutput::editRate(QLineEdit* edit, QLineEdit* other)
{
    // Cancel returns before any focus or decimal change.
    if (!EditDeviceValue(edit, rvAnalogOut1DecimalLocation.MapID,
                         rvAnalogOut1DecimalLocation.VarID))
        return;
    edit->setFocus(Qt::OtherFocusReason);
    // The other rate keeps its exact value but is reformatted with the decimals just entered,
    // which EditDeviceValue has already stored in the shared register. For example, entering a low
    // rate with 2 decimals makes a high-rate edit holding 100 show it with 2 decimals.
    SetEditDecimalValue(other, EditValue(other), EditDecimals(edit));
}

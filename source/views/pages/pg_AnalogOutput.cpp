#include "pg_AnalogOutput.h"

#include "pc_OutputPages.h"
#include "pc_SystemConfig.h"
#include "pd_modbusutils.h"
#include "pd_valueaccessors.h"
#include "pd_viewlists.h"
#include "pg_PageWidgets.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>

QToolButton* MakeValueEditButton(QWidget* parent, const char* name)
{
    auto* button = MakeNamed<QToolButton>(parent, name);
    button->setText(QStringLiteral("..."));
    button->setToolTip(QStringLiteral("Edit device-compatible value"));
    return button;
}

QLineEdit* MakeValueEdit(QWidget* parent, const char* name)
{
    QLineEdit* edit = MakeEdit(parent, name, true);
    edit->setAlignment(Qt::AlignRight);
    edit->setMaximumWidth(120);
    return edit;
}

TpgAnalogOutput::TpgAnalogOutput(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("tsAnalogOutput"));
    auto* top = new QVBoxLayout(this);
    QFormLayout* form = nullptr;
    auto* group = MakeGroup(this, "grpAO_Output", QStringLiteral(" 4-20 mA Output "), form);
    chkAO_Enabled = MakeNamed<QCheckBox>(group, "chkAO_Enabled");
    chkAO_Enabled->setText(QStringLiteral("Enabled"));
    form->addRow(QStringLiteral("Flow Output"), chkAO_Enabled);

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
}

void TpgAnalogOutput::PutUIData(const TValueAccessors& values)
{
    chkAO_Enabled->setChecked(values.GetIntValue(301, 1073) == 1);
    FDecimals = DisplayDecimals(values.Tier().FDataStore.LookupValue(301, 1074));
    FLowFlowRate = values.GetFloatValue(301, 1075);
    FHighFlowRate = values.GetFloatValue(301, 1076);
    showRates();
    const QString units = RateUnitsText(values.GetIntValue(200, 1032),
                                        values.GetIntValue(200, 1033), TStdWord::PageLabel);
    lblAO_LowFlowUnits->setText(units);
    lblAO_HighFlowUnits->setText(units);
    lblAO_CalcPeriod->setText(AnalogUpdateRateNote(values.GetIntValue(200, 1035)));
}

void TpgAnalogOutput::UpdatePageControls()
{
    const bool enabled = chkAO_Enabled->isChecked();
    for (QWidget* w : std::initializer_list<QWidget*>{
             edtAO_LowFlowRate, edtAO_HighFlowRate, btnAO_EditLowFlowRate, btnAO_EditHighFlowRate})
        w->setEnabled(enabled);
}

TPageCheck TpgAnalogOutput::CheckControls() const
{
    if (!AnalogRatesValid(chkAO_Enabled->isChecked(), FLowFlowRate, FHighFlowRate))
        return TPageFailure{AnalogRatesEqualMessage, edtAO_HighFlowRate};
    return std::nullopt;
}

void TpgAnalogOutput::GetUIData(TValueAccessors& values) const
{
    values.PutIntValue(301, 1073,
                       CheckFlagFromUI(chkAO_Enabled->isChecked(), values.GetIntValue(301, 1073)));
    // A NaN the device holds stays unless the user entered a value.
    const auto put = [&](int varId, double value) {
        const float stored = values.GetFloatValue(301, varId);
        if (!(std::isnan(stored) && std::isnan(value)) && float(value) != stored)
            values.PutFloatValue(301, varId, float(value));
    };
    put(1075, FLowFlowRate);
    put(1076, FHighFlowRate);
}

void TpgAnalogOutput::SetFlowRate(QLineEdit* edit, double value, int decimals)
{
    (edit == edtAO_LowFlowRate ? FLowFlowRate : FHighFlowRate) = value;
    FDecimals = decimals;
    showRates();
}

void TpgAnalogOutput::showRates()
{
    edtAO_LowFlowRate->setText(FormatFloatDecimals(FLowFlowRate, FDecimals));
    edtAO_HighFlowRate->setText(FormatFloatDecimals(FHighFlowRate, FDecimals));
}

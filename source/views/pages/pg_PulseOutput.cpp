#include "pg_PulseOutput.h"

#include "pc_ModbusConfig.h"
#include "pg_PageWidgets.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

QToolButton* MakeValueEditButton(QWidget* parent, const char* name);
QLineEdit* MakeValueEdit(QWidget* parent, const char* name);

TpgPulseOutput::TpgPulseOutput(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("tsPulseOutput"));
    auto* top = new QVBoxLayout(this);
    QFormLayout* form = nullptr;
    auto* group = MakeGroup(this, "grpPO_Output", QStringLiteral(" Scaled Pulse Output "), form);
    chkPO_Enabled = MakeNamed<QCheckBox>(group, "chkPO_Enabled");
    chkPO_Enabled->setText(QStringLiteral("Enabled"));
    form->addRow(QStringLiteral("Flow Output"), chkPO_Enabled);

    spnPO_PulseDuration = MakeNamed<QSpinBox>(group, "spnPO_PulseDuration");
    spnPO_PulseDuration->setRange(TenMsSpinMinimum, TenMsSpinMaximum);
    spnPO_PulseDuration->setSingleStep(10);
    spnPO_PulseDuration->setSuffix(QStringLiteral(" ms"));
    spnPO_PulseDuration->setMaximumWidth(140);
    form->addRow(QStringLiteral("Pulse Duration"), spnPO_PulseDuration);

    edtPO_ScaleFactor = MakeValueEdit(group, "edtPO_ScaleFactor");
    btnPO_EditScaleFactor = MakeValueEditButton(group, "btnPO_EditScaleFactor");
    lblPO_ScaleFactorUnits = MakeLabel(group, "lblPO_ScaleFactorUnits");
    auto* scale = new QHBoxLayout;
    scale->addWidget(edtPO_ScaleFactor);
    scale->addWidget(btnPO_EditScaleFactor);
    scale->addWidget(new QLabel(QStringLiteral("per pulse"), group));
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
}

#include "pg_AnalogOutput.h"

#include "pg_PageWidgets.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QToolButton>
#include <QVBoxLayout>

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

#include "dlg_ConnectAtBase.h"

#include "pd_formutils.h"
#include "pd_linkfields.h"

#include <QComboBox>
#include <QFormLayout>
#include <QFrame>
#include <QLabel>
#include <QVBoxLayout>

TdlgConnectAtBase::TdlgConnectAtBase(const QString& title, QWidget* parent) : TdlgEditorBase(parent)
{
    setWindowTitle(title);
    auto* layout = new QVBoxLayout(pnlMain);
    layout->setContentsMargins(16, 12, 16, 16);
    layout->setSpacing(12);
    lblTitle = NewLabel(pnlMain, "lblTitle", 12, true, palette().color(QPalette::WindowText));
    lblTitle->setText(title);
    layout->addWidget(lblTitle);
    FFields = new QFormLayout;
    FFields->setHorizontalSpacing(16);
    FFields->setVerticalSpacing(8);
    FFields->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    FFields->setFieldGrowthPolicy(QFormLayout::FieldsStayAtSizeHint);
    layout->addLayout(FFields);
    layout->addStretch();

    spnSlaveAddress = new TSpinEdit(pnlMain, "spnSlaveAddress", 1, 65535, 1, 10, true);
    cbxBaudRate = NewBaudRateList(pnlMain, "cbxBaudRate");
    FFields->addRow(QStringLiteral("Slave Address:"), spnSlaveAddress);
    FFields->addRow(QStringLiteral("Baud Rate:"), cbxBaudRate);
    for (QWidget* w : {static_cast<QWidget*>(spnSlaveAddress), static_cast<QWidget*>(cbxBaudRate)})
        w->setMinimumWidth(120);
}

int TdlgConnectAtBase::SelectedBaud() const
{
    return SelectedBaudRate(cbxBaudRate);
}

void TdlgConnectAtBase::FormShow()
{
    TdlgEditorBase::FormShow();
    spnSlaveAddress->setValue(ReadSettingInt(Section, QStringLiteral("SlaveAddress"), 1));
    cbxBaudRate->setCurrentIndex(
        ValidBaudIndex(ReadSettingInt(Section, QStringLiteral("BaudIndex"), DefaultBaudIndex)));
    spnSlaveAddress->setFocus();
    spnSlaveAddress->selectAll();
}

void TdlgConnectAtBase::StoreSettings()
{
    WriteSettingInt(Section, QStringLiteral("SlaveAddress"), spnSlaveAddress->value());
    WriteSettingInt(Section, QStringLiteral("BaudIndex"),
                    ValidBaudIndex(cbxBaudRate->currentIndex()));
}

void TdlgConnectAtBase::done(int result)
{
    // A value typed but not yet taken by the spin edit counts as entered.
    for (auto* spin : findChildren<QSpinBox*>())
        spin->interpretText();
    StoreSettings();
    TdlgEditorBase::done(result);
}

#include "dlg_ConnectAtBase.h"

#include "pd_formutils.h"
#include "pd_linkfields.h"
#include "pd_suimsg.h"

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
    for (auto* spin : findChildren<TSpinEdit*>())
        spin->KeepTypedText = true;
    spnSlaveAddress->setValue(ReadSettingInt(Settings::ConnectAtSlaveAddress));
    cbxBaudRate->setCurrentIndex(ValidBaudIndex(ReadSettingInt(Settings::ConnectAtBaudIndex)));
    spnSlaveAddress->setFocus();
    spnSlaveAddress->selectAll();
}

void TdlgConnectAtBase::StoreSettings()
{
    WriteSettingInt(Settings::ConnectAtSlaveAddress, spnSlaveAddress->value());
    WriteSettingInt(Settings::ConnectAtBaudIndex, ValidBaudIndex(cbxBaudRate->currentIndex()));
}

bool TdlgConnectAtBase::FieldsAreValid()
{
    for (auto* spin : findChildren<QSpinBox*>()) {
        bool ok = false;
        const int value = spin->cleanText().trimmed().toInt(&ok);
        if (ok && value >= spin->minimum() && value <= spin->maximum())
            continue;
        QString name = QStringLiteral("The value");
        if (auto* label = qobject_cast<QLabel*>(FFields->labelForField(spin)))
            name = label->text().remove(u'&').remove(u':');
        MsgWarningFmt(QStringLiteral("%s must be a number from %d to %d."), name, spin->minimum(),
                      spin->maximum());
        spin->setFocus();
        spin->selectAll();
        return false;
    }
    return true;
}

void TdlgConnectAtBase::done(int result)
{
    // A value outside a field's range is refused: the spin edit would otherwise keep the last
    // valid number shown, and the device at that address would be used without a word.
    if (result == QDialog::Accepted && !FieldsAreValid())
        return;
    // A value typed but not yet taken by the spin edit counts as entered.
    for (auto* spin : findChildren<QSpinBox*>())
        spin->interpretText();
    StoreSettings();
    TdlgEditorBase::done(result);
}

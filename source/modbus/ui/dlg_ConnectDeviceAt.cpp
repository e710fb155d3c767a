#include "dlg_ConnectDeviceAt.h"

#include "pd_linkfields.h"

#include <QComboBox>
#include <QFormLayout>
#include <QFrame>

TdlgConnectDeviceAt::TdlgConnectDeviceAt(QWidget* parent)
    : TdlgConnectAtBase(QStringLiteral("Connect Device"), parent)
{
    setObjectName(QStringLiteral("dlgConnectDeviceAt"));
    spnTimeout = new TSpinEdit(pnlMain, "spnTimeout", 50, 10000, 50, 1000);
    spnTimeout->setMinimumWidth(120);
    Fields()->addRow(QStringLiteral("Timeout (ms):"), spnTimeout);
}

int TdlgConnectDeviceAt::DefaultTimeout(int BaudIndex)
{
    switch (BaudIndex) {
    case 0:
        return 5000;
    case 1:
        return 4000;
    case 2:
        return 500;
    default:
        return 100;
    }
}

void TdlgConnectDeviceAt::FormShow()
{
    TdlgConnectAtBase::FormShow();
    spnTimeout->setValue(
        ReadSettingInt(Settings::ConnectAtTimeout, DefaultTimeout(cbxBaudRate->currentIndex())));
}

void TdlgConnectDeviceAt::StoreSettings()
{
    TdlgConnectAtBase::StoreSettings();
    WriteSettingInt(Settings::ConnectAtTimeout, spnTimeout->value());
}

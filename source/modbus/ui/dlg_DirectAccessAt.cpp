#include "dlg_DirectAccessAt.h"

#include "pd_linkfields.h"

#include <QFormLayout>
#include <QFrame>

TdlgDirectAccessAt::TdlgDirectAccessAt(QWidget* parent)
    : TdlgConnectAtBase(QStringLiteral("Direct Access"), parent)
{
    setObjectName(QStringLiteral("dlgDirectAccessAt"));
    spnBusDelay = new TSpinEdit(pnlMain, "spnBusDelay", 10, 10000, 10, 100);
    spnRegTableVer = new TSpinEdit(pnlMain, "spnRegTableVer", 0, 1, 1, 1, true);
    for (TSpinEdit* s : {spnBusDelay, spnRegTableVer})
        s->setMinimumWidth(120);
    Fields()->addRow(QStringLiteral("Bus Delay (ms):"), spnBusDelay);
    Fields()->addRow(QStringLiteral("Reg. Table Version:"), spnRegTableVer);
}

void TdlgDirectAccessAt::FormShow()
{
    TdlgConnectAtBase::FormShow();
    spnBusDelay->setValue(10);
    spnRegTableVer->setValue(0);
}

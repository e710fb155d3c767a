#pragma once
// "Direct Access": slave address, baud rate, bus delay and register table version for working
// with a device without identifying it. Bus delay and table version start from their defaults
// every time; only the address and the rate are remembered.
#include "dlg_ConnectAtBase.h"

class TdlgDirectAccessAt : public TdlgConnectAtBase
{
    Q_OBJECT
  public:
    explicit TdlgDirectAccessAt(QWidget* parent = nullptr);

    TSpinEdit* spnBusDelay;
    TSpinEdit* spnRegTableVer;

  protected:
    void FormShow() override;
};

#pragma once
// "Connect Device": the slave address, baud rate and response time-out of a device to connect
// at. The dialog only collects them; the caller does all device work.
#include "dlg_ConnectAtBase.h"

class TdlgConnectDeviceAt : public TdlgConnectAtBase
{
    Q_OBJECT
  public:
    explicit TdlgConnectDeviceAt(QWidget* parent = nullptr);

    // The time-out that suits a baud index; slow rates need far longer.
    static int DefaultTimeout(int BaudIndex);

    TSpinEdit* spnTimeout;

  protected:
    void FormShow() override;
    void StoreSettings() override;
};

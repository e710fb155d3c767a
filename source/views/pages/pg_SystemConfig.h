#pragma once
// The system page (tsSystemConfig): the device's identity, key lock, LCD contrast, contract
// hour, and its clock with the button that sets it to the computer's time.
#include "pd_DevicePage.h"

#include <functional>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QSlider;

class TpgSystemConfig : public TDevicePage
{
    Q_OBJECT
  public:
    explicit TpgSystemConfig(TValueAccessors& values, QWidget* parent = nullptr);

    // How the clock button reaches the device: the view queues its clock request, which sets
    // the device clock to the computer's time. Until the view gives one, the button does
    // nothing.
    void SetClockSyncRequest(std::function<void()> request)
    {
        FClockSyncRequest = std::move(request);
    }

    QLineEdit* edtSC_ProductName;
    QLineEdit* edtSC_ProductRev;
    QLineEdit* edtSC_FirmwareVersion;
    QLineEdit* edtSC_ManuDate;
    QLineEdit* edtSC_SalesDate;
    QLineEdit* edtSC_SerialNo;
    QCheckBox* chkSC_KeyLock;
    QLineEdit* edtSC_KeyLockCode;
    QSlider* trkSC_LCDContrast;
    QProgressBar* mtrSC_LCDContrast;
    QComboBox* cbxSC_ContractHour;
    QGroupBox* grpSC_DateAndTime;
    QLineEdit* edtSC_RealDate;
    QLineEdit* edtSC_RealTime;
    QPushButton* btnSC_SyncToComputerTime;

    // The date and time boxes follow the device's clock.
    void ShowDeviceTime(const QDateTime& time) override;

  protected:
    void OnPutUIData() override;
    void OnUpdatePageControls() override;

  private:
    std::function<void()> FClockSyncRequest;
    QGroupBox* buildIdentity();
    QGroupBox* buildSettings();
    QGroupBox* buildDateAndTime();
};

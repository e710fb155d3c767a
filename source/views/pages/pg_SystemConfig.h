#pragma once
// The system page (tsSystemConfig): the device's identity, key lock, LCD contrast, contract
// hour, and its clock with the button that sets it to the computer's time.
#include "pd_DevicePage.h"
#include "pg_PageFailure.h"

class TViewRequestTable;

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

    // The key-lock code must be four digits or the device's own code.
    TPageCheck CheckControls() const;
    // The view's request table: the clock button queues ("MAIN", "SYNCTIME") through it, whose
    // callback plays the send sound and sets the device clock to the computer's time.
    void SetRequestTable(TViewRequestTable& requests);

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

  protected:
    void OnPutUIData() override;
    void OnUpdatePageControls() override;
    void OnValidateDialog() override;
    void OnGetUIData() override;

  private:
    TViewRequestTable* FRequests = nullptr;
    QGroupBox* buildIdentity();
    QGroupBox* buildSettings();
    QGroupBox* buildDateAndTime();
};

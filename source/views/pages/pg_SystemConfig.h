#pragma once
// The system page (tsSystemConfig): the device's identity, key lock, LCD contrast, contract
// hour, and its clock with the button that sets it to the computer's time.
#include "pg_PageFailure.h"

#include <QWidget>

class TValueAccessors;

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QSlider;

class TpgSystemConfig : public QWidget
{
    Q_OBJECT
  public:
    explicit TpgSystemConfig(QWidget* parent = nullptr);

    // Map 100 to the controls, and back.
    void PutUIData(const TValueAccessors& values);
    void UpdatePageControls();
    // The key-lock code must be four digits or the device's own code.
    TPageCheck CheckControls(const TValueAccessors& values) const;
    void GetUIData(TValueAccessors& values) const;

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

  private:
    QGroupBox* buildIdentity();
    QGroupBox* buildSettings();
    QGroupBox* buildDateAndTime();
};

#pragma once
// The communications-port page (tsModbusConfig): baud rate with the power mode, slave address,
// bus delay and bus time-out of the device's port.
#include "pd_DevicePage.h"
#include "pd_pendinglink.h"
#include "pg_PageFailure.h"

// What an Apply of the page leaves for the view to take over once the device has the settings
// (-1: none).
struct TPendingCommSettings
{
    int SlaveAddress = -1;
    int BaudRate = -1;
    int PowerMode = -1;
    int BusDelayMs = -1;
};

class QLabel;
class QLineEdit;
class QSlider;
class QSpinBox;

class TpgModbusConfig : public TDevicePage
{
    Q_OBJECT
  public:
    explicit TpgModbusConfig(TValueAccessors& values, QWidget* parent = nullptr);

    // The slave address: a whole number of 1 to 65535 that the connected firmware accepts.
    TPageCheck CheckControls(double firmwareVersion, bool extAddressingEnabled) const;
    // Where the page records the settings for the view to take over after the write (the
    // view's navigation keeps them).
    void SetLinkRecorder(TLinkRecorder recorder) { FRecorder = std::move(recorder); }
    // What the last GetUIData left for the view (-1: none).
    TPendingCommSettings PendingCommSettings() const;

    QSlider* trkMC_BaudRate;
    QLineEdit* edtMC_SlaveAddress;
    QSpinBox* spnMC_BusDelay;
    QSpinBox* spnMC_BusTimeout;
    QLabel* lblMC_PowerNote;

  protected:
    void OnPutUIData() override;
    void OnValidateDialog() override;
    // Stores the controls, records the settings for the view and sets BusDelay at once.
    void OnGetUIData() override;
    // A write that fails leaves the device on its old settings: the recorded settings are
    // dropped and BusDelay goes back, so no later Apply switches the link to them.
    void OnPutDeviceData() override;

  private:
    TPendingCommSettings storeControls();
    // What the last GetUIData recorded, kept here as well as given to the recorder.
    TPendingLink FRecorded;
    TLinkRecorder FRecorder;
    int FBusDelayBefore = 0;
};

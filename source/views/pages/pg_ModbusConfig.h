#pragma once
// The communications-port page (tsModbusConfig): baud rate with the power mode, slave address,
// bus delay and bus time-out of the device's port.
#include "pg_PageFailure.h"

#include <QWidget>

class TValueAccessors;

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

class TpgModbusConfig : public QWidget
{
    Q_OBJECT
  public:
    explicit TpgModbusConfig(QWidget* parent = nullptr);

    // Map 101 to the controls, and back.
    void PutUIData(const TValueAccessors& values);
    // The slave address: a whole number of 1 to 65535 that the connected firmware accepts.
    TPageCheck CheckControls(const TValueAccessors& values, double firmwareVersion,
                             bool extAddressingEnabled) const;
    // Stores the controls and returns what each stored value asks the view to take over.
    TPendingCommSettings GetUIData(TValueAccessors& values) const;

    QSlider* trkMC_BaudRate;
    QLineEdit* edtMC_SlaveAddress;
    QSpinBox* spnMC_BusDelay;
    QSpinBox* spnMC_BusTimeout;
    QLabel* lblMC_PowerNote;
};

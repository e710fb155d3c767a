#pragma once
// The communications-port page (tsModbusConfig): baud rate with the power mode, slave address,
// bus delay and bus time-out of the device's port.
#include <QWidget>

class QLabel;
class QLineEdit;
class QSlider;
class QSpinBox;

class TpgModbusConfig : public QWidget
{
    Q_OBJECT
  public:
    explicit TpgModbusConfig(QWidget* parent = nullptr);

    QSlider* trkMC_BaudRate;
    QLineEdit* edtMC_SlaveAddress;
    QSpinBox* spnMC_BusDelay;
    QSpinBox* spnMC_BusTimeout;
    QLabel* lblMC_PowerNote;
};

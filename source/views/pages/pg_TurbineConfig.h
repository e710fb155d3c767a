#pragma once
// The turbine-input page (tsTurbineInput): volume and rate units with their decimals, the
// calculation period, the input type and sensitivity, and the two low cut-offs.
#include <QWidget>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QSlider;
class QSpinBox;

class TpgTurbineConfig : public QWidget
{
    Q_OBJECT
  public:
    explicit TpgTurbineConfig(QWidget* parent = nullptr);

    QComboBox* cbxTI_VolumeUnits;
    QCheckBox* chkTI_Volume1000;
    QSlider* trkTI_VolumeDec;
    QLabel* lblTI_VolumeDec;
    QComboBox* cbxTI_RateUnits;
    QCheckBox* chkTI_Rate1000;
    QComboBox* cbxTI_TimeBase;
    QSlider* trkTI_RateDec;
    QLabel* lblTI_RateDec;
    QSpinBox* spnTI_CalcPeriod;
    QRadioButton* rbTI_PulseInput;
    QRadioButton* rbTI_TurbineInput;
    QComboBox* cbxTI_Sensitivity;
    QLineEdit* edtTI_LowFreqCutoff;
    QLineEdit* edtTI_LowFlowCutoff;
    QLabel* lblTI_LowFlowRateUnits;

  private:
    QWidget* buildVolume();
    QWidget* buildRate();
    QWidget* buildInput();
};

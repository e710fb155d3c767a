#pragma once
// The turbine-input page (tsTurbineInput): volume and rate units with their decimals, the
// calculation period, the input type and sensitivity, and the two low cut-offs.
#include "pd_DevicePage.h"
#include "pg_PageFailure.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QSlider;
class QSpinBox;

class TpgTurbineConfig : public TDevicePage
{
    Q_OBJECT
  public:
    explicit TpgTurbineConfig(TValueAccessors& values, QWidget* parent = nullptr);

    // The low-flow cut-off: a flow rate of 0 or more, or the text the device's value gave (the
    // low-frequency cut-off is its binding row's rule).
    TPageCheck CheckControls() const;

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

  protected:
    void OnPutUIData() override;
    void OnUpdatePageControls() override;
    void OnValidateDialog() override;
    void OnGetUIData() override;

  private:
    // The stored rate code, for its standard-volume flag.
    int FRateCode = 0;
    // The low-flow cut-off's text as shown from the device.
    QString FLowFlowText;

    QWidget* buildVolume();
    QWidget* buildRate();
    QWidget* buildInput();
};

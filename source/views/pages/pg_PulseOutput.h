#pragma once
// The pulse-output page (tsPulseOutput): whether the scaled pulse output follows the flow, its
// pulse duration and scale factor, and the maximum frequency and flow rate they allow.
#include "pd_DevicePage.h"
#include "pg_PageFailure.h"

class QCheckBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QSpinBox;
class QToolButton;

class TpgPulseOutput : public TDevicePage
{
    Q_OBJECT
  public:
    explicit TpgPulseOutput(TValueAccessors& values, QWidget* parent = nullptr);

    // While enabled, the scale factor must be above zero.
    TPageCheck CheckControls() const;

    // The edit button (and the edit's digit keys and double click): the value entry on the
    // scale factor, then the edit focused.
    void btnPO_EditScaleFactorClick();
    // The maximum flow rate before pulse caching, from the page's duration and scale factor
    // (the change handlers of both).
    void UpdateMaxFlowRate();

    QCheckBox* chkPO_Enabled;
    QSpinBox* spnPO_PulseDuration;
    QLineEdit* edtPO_ScaleFactor;
    QToolButton* btnPO_EditScaleFactor;
    QLabel* lblPO_ScaleFactorUnits;
    QLabel* lblPO_MaxOutputFreq;
    QLabel* lblPO_MaxFlowRate;
    // Where the output test button goes.
    QHBoxLayout* layPO_TestButton;

  protected:
    void OnPutUIData() override;
    void OnUpdatePageControls() override;
    void OnValidateDialog() override;

  private:
    int FVolumeCode = 0, FRateCode = 0, FTimeBase = 0;
};

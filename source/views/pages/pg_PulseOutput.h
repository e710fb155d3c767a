#pragma once
// The pulse-output page (tsPulseOutput): whether the scaled pulse output follows the flow, its
// pulse duration and scale factor, and the maximum frequency and flow rate they allow.
#include "pg_PageFailure.h"

#include <QWidget>

class TValueAccessors;

class QCheckBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QSpinBox;
class QToolButton;

class TpgPulseOutput : public QWidget
{
    Q_OBJECT
  public:
    explicit TpgPulseOutput(QWidget* parent = nullptr);

    // Maps 200 and 300 to the controls; map 300 back.
    void PutUIData(const TValueAccessors& values);
    void UpdatePageControls();
    // While enabled, the scale factor must be above zero.
    TPageCheck CheckControls() const;
    void GetUIData(TValueAccessors& values) const;

    double ScaleFactor() const { return FScaleFactor; }
    int Decimals() const { return FDecimals; }
    // After a value entry: the scale factor and its decimal count.
    void SetScaleFactor(double value, int decimals);
    // The maximum flow rate before pulse caching, from the page's duration and scale factor.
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

  private:
    double FScaleFactor = 0;
    int FDecimals = 0;
    int FVolumeCode = 0, FRateCode = 0, FTimeBase = 0;
};

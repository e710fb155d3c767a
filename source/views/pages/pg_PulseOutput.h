#pragma once
// The pulse-output page (tsPulseOutput): whether the scaled pulse output follows the flow, its
// pulse duration and scale factor, and the maximum frequency and flow rate they allow.
#include <QWidget>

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

    QCheckBox* chkPO_Enabled;
    QSpinBox* spnPO_PulseDuration;
    QLineEdit* edtPO_ScaleFactor;
    QToolButton* btnPO_EditScaleFactor;
    QLabel* lblPO_ScaleFactorUnits;
    QLabel* lblPO_MaxOutputFreq;
    QLabel* lblPO_MaxFlowRate;
    // Where the output test button goes.
    QHBoxLayout* layPO_TestButton;
};

#pragma once
// The analog-output page (tsAnalogOutput): whether the 4-20 mA output follows the flow rate, and
// the flow rates at 4 and at 20 mA, entered through the value-entry dialog.
#include <QWidget>

class QCheckBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QToolButton;

class TpgAnalogOutput : public QWidget
{
    Q_OBJECT
  public:
    explicit TpgAnalogOutput(QWidget* parent = nullptr);

    QCheckBox* chkAO_Enabled;
    QLineEdit* edtAO_LowFlowRate;
    QToolButton* btnAO_EditLowFlowRate;
    QLabel* lblAO_LowFlowUnits;
    QLineEdit* edtAO_HighFlowRate;
    QToolButton* btnAO_EditHighFlowRate;
    QLabel* lblAO_HighFlowUnits;
    QLabel* lblAO_CalcPeriod;
    // Where the output test button goes.
    QHBoxLayout* layAO_TestButton;
};

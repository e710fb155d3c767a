#pragma once
// The analog-output page (tsAnalogOutput): whether the 4-20 mA output follows the flow rate, and
// the flow rates at 4 and at 20 mA, entered through the value-entry dialog.
#include "pg_PageFailure.h"

#include <QWidget>

class TValueAccessors;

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

    // Maps 200 and 301 to the controls; map 301 back.
    void PutUIData(const TValueAccessors& values);
    void UpdatePageControls();
    // While enabled, the two rates must differ.
    TPageCheck CheckControls() const;
    void GetUIData(TValueAccessors& values) const;

    // The rates the edits show, and their one decimal count.
    double LowFlowRate() const { return FLowFlowRate; }
    double HighFlowRate() const { return FHighFlowRate; }
    int Decimals() const { return FDecimals; }
    // After a value entry: the edit's value and both edits' decimal count.
    void SetFlowRate(QLineEdit* edit, double value, int decimals);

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

  private:
    double FLowFlowRate = 0;
    double FHighFlowRate = 0;
    int FDecimals = 0;
    void showRates();
};

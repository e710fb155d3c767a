#pragma once
// The analog-output page (tsAnalogOutput): whether the 4-20 mA output follows the flow rate, and
// the flow rates at 4 and at 20 mA, entered through the value-entry dialog.
#include "pd_DevicePage.h"
#include "pg_PageFailure.h"

class QCheckBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QToolButton;

class TpgAnalogOutput : public TDevicePage
{
    Q_OBJECT
  public:
    explicit TpgAnalogOutput(TValueAccessors& values, QWidget* parent = nullptr);

    // While enabled, the two rates must differ.
    TPageCheck CheckControls() const;

    // The edit buttons (and the edits' digit keys and double click): the value entry on the
    // rate, then the edit focused and the other edit given the same decimals.
    void btnAO_EditLowFlowRateClick();
    void btnAO_EditHighFlowRateClick();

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

  protected:
    void OnPutUIData() override;
    void OnUpdatePageControls() override;
    void OnValidateDialog() override;

  private:
    void editRate(QLineEdit* edit, QLineEdit* other);
};

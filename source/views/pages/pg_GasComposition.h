#pragma once
// The gas-composition page (tsGasComposition, dpGasComposition): the 21 components in mole
// percent, their total (red unless it shows 100.00000), the conditions they are calculated at,
// and Calculate, which computes the base and working compressibility by the AGA-8 detail method
// into the K-factor page and returns to it. The page writes nothing itself: the composition
// reaches the device when the K-factor page is applied.
#include "pc_GasCorrection.h"
#include "pd_DevicePage.h"

#include <QPointer>
#include <array>

class QLabel;
class QLineEdit;
class QToolButton;
class TpgKFactor;

class TpgGasComposition : public TDevicePage
{
    Q_OBJECT
  public:
    TpgGasComposition(TValueAccessors& values, TpgKFactor& kfactor, QWidget* parent = nullptr);

    // The component edits in the page's order (that of GasComponents()).
    std::array<QLineEdit*, GasComponentCount> FComponentEdits{};
    QLineEdit* edtGC_Total;
    QLabel* lblGC_BasePressure;
    QLabel* lblGC_WorkingPressure;
    QLabel* lblGC_BaseTemp;
    QLabel* lblGC_WorkingTemp;
    QToolButton* btnGC_CalculateAndCloseGasComp;
    QToolButton* btnGC_Cancel;

    QLineEdit* ComponentEdit(int componentIndex) const; // by calculation index
    double Total() const;
    void NormalizeGasCompositionTexts();
    void btnGC_CalculateAndCloseGasCompClick();
    void btnGC_CancelClick();
    void FocusMethane();

  protected:
    void OnPutUIData() override;
    void OnUpdatePageControls() override;
    void OnValidateDialog() override;
    void OnGetUIData() override;

  private:
    TpgKFactor& FKFactor;
    std::array<double, GasComponentCount> percents() const;
};

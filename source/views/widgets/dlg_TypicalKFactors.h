#pragma once
// The typical K-factors dialog ("Nominal Turbine K-Factors"): eleven turbine meter sizes with
// their nominal factors in six units. The caller shows it modally and, on OK, takes the chosen
// row's factor and decimal count for its factor unit (FactorForUnits, DecimalsForUnits; U is the
// index of the factor-unit lists, 0 "pulses/unit" ... 5 "pulses/L"). Each caller creates its
// own, with itself as owner.
#include <QDialog>
#include <QString>

class QDialogButtonBox;
class QTreeWidget;
class QTreeWidgetItem;

class TdlgTypicalKFactors : public QDialog
{
    Q_OBJECT
  public:
    explicit TdlgTypicalKFactors(QWidget* owner);

    // Shows the dialog modally, centred on the main window; true on OK (a row is then stored).
    bool Execute();
    // The stored row's factor and decimal count for factor unit U.
    double FactorForUnits(int U) const;
    int DecimalsForUnits(int U) const;
    // The stored row ("size;pulses/gal;...;pulses/L"); empty until OK.
    const QString& SelectedRow() const { return FSelectedRow; }

    QTreeWidget* tlstKFactors;
    QDialogButtonBox* dbtnDialog;

  protected:
    void showEvent(QShowEvent* e) override;

  private:
    // Fills the table and selects row 0.
    void FormShow();
    void tlstKFactorsDblClick();
    void dbtnDialogClickOk();
    void storeSelectedRow();

    QString FSelectedRow;
};

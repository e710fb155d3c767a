#pragma once
// The value-entry dialog (" Enter Device-Compatible Value"): eight digit fields and a decimal
// point that a slider moves across the five rightmost places, so that what the user enters is
// exactly what the device can hold (eight digits, 0 to 4 decimals). One instance serves the
// whole program (GetFloatEntryDialog); pages and the wizard reach it through IValueEntry.
//
// Keys in a digit field: a digit overwrites it and moves on; Backspace clears it; "+" and "-"
// beep and move on; Left/Up and Right/Down move between the digits, Home and End to the first
// and the last. A field keeps one digit whatever is typed or pasted into it.
#include "pd_valueentry.h"

#include <QDialog>
#include <array>

class QAction;
class QLabel;
class QLineEdit;
class QPushButton;
class QSlider;

class TdlgFloatEntry : public QDialog, public IValueEntry
{
    Q_OBJECT
  public:
    TdlgFloatEntry();

    // Sets the decimal place, then the digits of Value (FloatEntryDigits), focuses the first
    // digit and shows the dialog modally; true on OK. Traces "FloatEntry: %g, %d".
    bool Execute(int Decimals, double Value) override;
    // 4 - the slider's position.
    int Decimals() const override;
    // The digits' number over 10^Decimals (an empty digit counts 0); traces "Result: %g".
    double Value() const override;
    // The digits' number, 0 to 99999999.
    qint64 Digits() const;

    QLabel* lblPrompt;
    // Indexed by power of ten: [7] is edtDigit1 (most significant), [0] edtDigit8.
    std::array<QLineEdit*, 8> FDigits{};
    // Indexed by decimal count: [N] stands left of the N rightmost digits.
    std::array<QLabel*, 5> FDecimalLabels{};
    QSlider* trkDecimalPlace;
    QPushButton* btnOK;
    QPushButton* btnCancel;
    QAction* actDialogUpdate;

  protected:
    bool event(QEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

  private:
    // Shows the point of the current decimal count only.
    void actDialogUpdateUpdate();
    void setDigits(qint64 digits);
    // Focus moves happen after the key that caused them has been handled.
    void postFocus(QWidget* target);
    void postFocusNextChild();
    bool edtDigitKeyPress(QLineEdit* edit, int power, QKeyEvent* key);

    double FValue = 0;
};

// The one instance: created without owner on first use, freed when the application quits.
TdlgFloatEntry& GetFloatEntryDialog();
// Frees it now (tests; the application does it on quitting).
void FreeFloatEntryDialog();

#pragma once
// The base of the device view's configuration pages. A page is a widget built from its table
// (TPageTable: read ranges, write ranges with the EEPROM flag, focus control) and its controls'
// bindings (TFieldBindings, declared by the page as it builds the controls), and serves its own
// page hooks, which the view's navigation calls in its sequences (opening:
// SetupDialog, GetDeviceData, PutUIData, UpdatePageControls, later FocusPageControl; Apply and
// OK: ValidateDialog, GetUIData, PutDeviceData). Each hook traces and runs its On... override; the
// defaults do what the table says, so a page overrides only what its table cannot say.
//
// ValidateDialog first refuses a bound field's text that its row cannot store (the row's own
// rule, TFieldBindings::Check), then runs the page's rules between fields. Those overrides end a
// failed rule with FailValidation(message, control): it traces, warns with the message, focuses
// the control and aborts silently (ESpecialAbort), so the Apply or OK sequence stops with the
// page open. Float values that the device keeps as fixed-point numbers are edited with
// EditDeviceValue, which runs the value-entry dialog or the value entry the page was given.
#include "pd_pagehooks.h"
#include "pd_pagetable.h"
#include "pd_valueentry.h"
#include "pg_FieldBindings.h"
#include "pg_PageFailure.h"

#include <QWidget>
#include <functional>

class QLineEdit;

// --- Float values the device keeps as fixed-point numbers (pages and the wizard) ---
// Runs the value entry (the program's dialog when entry is null) on the edit's value with the
// decimal count of MapID;DecimalsVarID (a count outside 0..4 or NaN opens clamped); on OK the
// edit shows the entered value with its decimals and the count is stored with PutIntValue. True
// on OK; Cancel changes nothing.
bool EditDeviceValue(TValueAccessors& values, QLineEdit* edit, int MapID, int DecimalsVarID,
                     IValueEntry* entry = nullptr);
// A decimal-value edit: its value (kept exactly; the text, in the decimal format, is only its
// picture) and its decimal count.
void SetEditDecimalValue(QLineEdit* edit, double value, int decimals);
double EditValue(const QLineEdit* edit);
int EditDecimals(const QLineEdit* edit);
// The read-only value edits open the value entry on a double click and on Backspace, Space, "0"
// to "9" and the keypad digits (the key itself is discarded); other keys pass.
void InstallValueEntryTrigger(QLineEdit* edit, std::function<void()> action);
// The positive-number edits (multipoint cells, gas conditions and composition): only "0" to "9"
// and one "." get in, typed or pasted; read the text with ParsePositiveNumber.
void InstallEnsurePositive(QLineEdit* edit);

class TDevicePage : public QWidget, public TRv5PageHooks
{
    Q_OBJECT
  public:
    TDevicePage(TPageTable table, TValueAccessors& values, QWidget* parent = nullptr);

    const TPageTable& Table() const { return FTable; }
    const TFieldBindings& Fields() const { return FFields; }
    TValueAccessors& Values() const { return FValues; }
    // The value entry EditDeviceValue runs; null (the default) is the program's dialog.
    void SetValueEntry(IValueEntry* entry) { FValueEntry = entry; }

    // --- The hooks the navigation calls ---
    void SetupDialog() override;        // traces "SetupDialog"
    void GetDeviceData() override;      // traces "TfrmSelectRV5.GetDeviceData"; reads the ranges
    void PutUIData() override;          // traces "PutUIData"; table to controls
    void UpdatePageControls() override; // never lets an exception out (traced and swallowed)
    void FocusPageControl() override;   // focuses the table's control; never lets one out
    void ValidateDialog() override;     // traces "TfrmSelectRV5.ValidateDialog"; rows, then page
    void GetUIData() override;          // traces "GetUIData"; controls to table
    void PutDeviceData() override;      // writes the changed ranges, records user events, accepts

    // Traces message, shows it as a warning, focuses control and raises ESpecialAbort.
    [[noreturn]] void FailValidation(const QString& message, QWidget* control);
    [[noreturn]] void FailValidation(const QString& message, const QString& controlName);
    // FailValidation with what a page's check found, when it found something.
    void FailValidation(const TPageCheck& check);

    // ::EditDeviceValue with this page's value accessors and value entry.
    bool EditDeviceValue(QLineEdit* edit, int MapID, int DecimalsVarID);

  protected:
    virtual void OnSetupDialog() {} // the navigation has shown the page's sheet already
    virtual void OnGetDeviceData();
    virtual void OnPutUIData();
    virtual void OnUpdatePageControls() {}
    virtual void OnValidateDialog() {}
    virtual void OnGetUIData();
    virtual void OnPutDeviceData();

    // The page's plain fields, each bound once as the page builds its controls; the defaults of
    // PutUIData and GetUIData show and store them.
    TFieldBindings& Bind() { return FFields; }

    QWidget* Control(const QString& name) const;

  private:
    TPageTable FTable;
    TFieldBindings FFields;
    TValueAccessors& FValues;
    IValueEntry* FValueEntry = nullptr;
};

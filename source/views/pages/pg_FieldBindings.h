#pragma once
// A configuration page's plain fields as a table: each row binds one control to one register
// variable by the rule the control follows, so that a field is named once and PutUIData and
// GetUIData both read it from the row. Every rule stores what the control shows composed with
// the value the table holds now: a control that still shows the device's value gives it back
// unchanged, so a device value the control cannot show (an index outside a list, a contrast
// above the trackbar's end, a NaN) is never rewritten by an Apply the user did not ask for.
// A row of typed text carries its whole rule: what can be typed, what is stored, and the refusal
// (caption and what the field takes) that stops an Apply before anything is stored; the text shown
// from the table always passes. Fields whose rule reaches beyond one control and one variable (a
// choice spread over two controls, a text compared with what was shown, a rule between fields)
// stay in the page's own hooks.
#include "pd_middle_rv5_regmaps.h"
#include "pg_PageFailure.h"

#include <QString>
#include <optional>
#include <variant>
#include <vector>

class QAbstractButton;
class QAbstractSlider;
class QComboBox;
class QLineEdit;
class QSpinBox;
class QWidget;
class TValueAccessors;

namespace FieldRule {

// Checked when the value is 1; an unchanged box gives any other value back.
struct Check
{
    QAbstractButton* Box;
};
// A list combo (FillListCombo): a value outside the list shows as its raw number and goes back
// unchanged unless the user picks an item.
struct ListCombo
{
    QComboBox* Combo;
};
// A unit code: bits 0-3 in a list combo as ListCombo, bit 4 in the "x 1000" box; the other bits
// are kept (ComposeUnitCode).
struct UnitCode
{
    QComboBox* Units;
    QAbstractButton* X1000;
};
// A trackbar or spin box whose position is ToPosition(value); it stores
// FromPosition(position, value), which gives the value back while the position still shows it.
struct Position
{
    QWidget* Control; // a QAbstractSlider or a QSpinBox
    int (*ToPosition)(int value);
    int (*FromPosition)(int position, int value);
};
// An edit of a whole number from Minimum (0 or more) to Maximum, which takes as many digits as
// Maximum has; any other text than the one shown is refused with
// "Invalid Data Value!\r<Caption>: a whole number from <Minimum> to <Maximum>.".
struct IntegerEdit
{
    QLineEdit* Edit;
    int Minimum;
    int Maximum;
    QString Caption;
};
// An edit of up to Digits digits that shows ToText(value) and stores FromText(text, value); a
// text that gives nothing is refused with "Invalid Data Value!\r<Caption>: <Accepts>".
struct CodeText
{
    QLineEdit* Edit;
    QString (*ToText)(int value);
    std::optional<int> (*FromText)(const QString& text, int value);
    int Digits;
    QString Caption;
    QString Accepts;
};
// A read-only edit of a float that the value entry changes, shown with the decimal count of
// Decimals (which the value entry stores); stored only when the user entered another value (a
// NaN the device holds stays).
struct DecimalValue
{
    QLineEdit* Edit;
    TRegVar Decimals;
};

} // namespace FieldRule

struct TFieldBinding
{
    TRegVar Var;
    std::variant<FieldRule::Check, FieldRule::ListCombo, FieldRule::UnitCode, FieldRule::Position,
                 FieldRule::IntegerEdit, FieldRule::CodeText, FieldRule::DecimalValue>
        Rule;

    // The controls that show the variable (a unit code's combo and its box).
    std::vector<QWidget*> Controls() const;
};

class TFieldBindings
{
  public:
    TFieldBindings& Check(TRegVar var, QAbstractButton* box);
    TFieldBindings& ListCombo(TRegVar var, QComboBox* combo);
    TFieldBindings& UnitCode(TRegVar var, QComboBox* units, QAbstractButton* x1000);
    TFieldBindings& Position(TRegVar var, QAbstractSlider* slider, int (*toPosition)(int),
                             int (*fromPosition)(int, int));
    TFieldBindings& Position(TRegVar var, QSpinBox* spin, int (*toPosition)(int),
                             int (*fromPosition)(int, int));
    // The two rules of typed text also give the edit the validator of their digits.
    TFieldBindings& IntegerEdit(TRegVar var, QLineEdit* edit, int minimum, int maximum,
                                const QString& caption);
    TFieldBindings& CodeText(TRegVar var, QLineEdit* edit, QString (*toText)(int),
                             std::optional<int> (*fromText)(const QString&, int), int digits,
                             const QString& caption, const QString& accepts);
    TFieldBindings& DecimalValue(TRegVar var, QLineEdit* edit, TRegVar decimals);

    // PutUIData: every row's controls from the table, in the order of the rows.
    void Show(const TValueAccessors& values) const;
    // ValidateDialog: the first row, in the order of the rows, whose control holds a text it
    // cannot store, with that row's refusal.
    TPageCheck Check(const TValueAccessors& values) const;
    // GetUIData: every row's value, composed with the table's, into the table.
    void Store(TValueAccessors& values) const;

    const std::vector<TFieldBinding>& Rows() const { return FRows; }

  private:
    std::vector<TFieldBinding> FRows;
};

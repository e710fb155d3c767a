/*
 * Implements the field bindings: each row pairs a table register with one variant rule naming its
 * controls. Show, Check and Store walk the rows in the order they were bound, dispatching on the
 * rule with std::visit. Show writes table values into the controls, and Check looks only at
 * typed-text rows and returns the first refusal. Store composes each control's state with the
 * current table value and writes the result back. In the page base, ValidateDialog calls Check and
 * GetUIData calls Store.
 */
#include "pg_FieldBindings.h"

#include "pc_NumberText.h"
#include "pc_SystemConfig.h"
#include "pd_DevicePage.h"
#include "pd_valueaccessors.h"
#include "pd_viewlists.h"
#include "pg_PageWidgets.h"

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QComboBox>
#include <QLineEdit>
#include <QSpinBox>
#include <cmath>

namespace {

// Gathers several lambdas into one overload set for std::visit, so each variant alternative picks
// its own lambda.
template <class... Ts> struct overloaded : Ts...
{
    using Ts::operator()...;
};

// A Position row's control is a slider or, when that cast fails, taken as a spin box; the two
// Position overloads bind only these two kinds.
int positionOf(const QWidget* control)
{
    if (const auto* slider = qobject_cast<const QAbstractSlider*>(control))
        return slider->value();
    return static_cast<const QSpinBox*>(control)->value();
}

void setPosition(QWidget* control, int position)
{
    if (auto* slider = qobject_cast<QAbstractSlider*>(control))
        slider->setValue(position);
    else
        static_cast<QSpinBox*>(control)->setValue(position);
}

// A combo with nothing picked passes nullopt, leaving ComposeUnitCode to decide the units.
std::optional<int> pickedIndex(const QComboBox* combo)
{
    return ListComboPicked(combo) ? std::optional<int>(combo->currentIndex()) : std::nullopt;
}

// What a row of typed text stores from its edit: the table's value while the edit shows it,
// nothing for a text the row cannot store.
std::optional<int> typedValue(const FieldRule::IntegerEdit& r, int value)
{
    const QString text = r.Edit->text();
    // An unchanged text keeps the table's value even when it lies outside Minimum..Maximum, so
    // merely showing and storing a device value never refuses it.
    if (text == QString::number(value))
        return value;
    return ParseIntegerText(text, r.Minimum, r.Maximum);
}

std::optional<int> typedValue(const FieldRule::CodeText& r, int value)
{
    const QString text = r.Edit->text();
    if (text == r.ToText(value))
        return value;
    // A changed text goes to the row's own parser, which is given the table value as well.
    return r.FromText(text, value);
}

} // namespace

std::vector<QWidget*> TFieldBinding::Controls() const
{
    return std::visit(
        overloaded{
            [](const FieldRule::Check& r) { return std::vector<QWidget*>{r.Box}; },
            [](const FieldRule::ListCombo& r) { return std::vector<QWidget*>{r.Combo}; },
            [](const FieldRule::UnitCode& r) {
                // UnitCode is the only rule with two controls: the units combo and the x1000 box.
                return std::vector<QWidget*>{r.Units, r.X1000};
            },
            [](const FieldRule::Position& r) { return std::vector<QWidget*>{r.Control}; },
            [](const FieldRule::IntegerEdit& r) { return std::vector<QWidget*>{r.Edit}; },
            [](const FieldRule::CodeText& r) { return std::vector<QWidget*>{r.Edit}; },
            [](const FieldRule::DecimalValue& r) { return std::vector<QWidget*>{r.Edit}; },
        },
        Rule);
}

TFieldBindings& TFieldBindings::Check(TRegVar var, QAbstractButton* box)
{
    FRows.push_back({var, FieldRule::Check{box}});
    return *this;
}

TFieldBindings& TFieldBindings::ListCombo(TRegVar var, QComboBox* combo)
{
    FRows.push_back({var, FieldRule::ListCombo{combo}});
    return *this;
}

TFieldBindings& TFieldBindings::UnitCode(TRegVar var, QComboBox* units, QAbstractButton* x1000)
{
    FRows.push_back({var, FieldRule::UnitCode{units, x1000}});
    return *this;
}

TFieldBindings& TFieldBindings::Position(TRegVar var, QAbstractSlider* slider,
                                         int (*toPosition)(int), int (*fromPosition)(int, int))
{
    FRows.push_back({var, FieldRule::Position{slider, toPosition, fromPosition}});
    return *this;
}

TFieldBindings& TFieldBindings::Position(TRegVar var, QSpinBox* spin, int (*toPosition)(int),
                                         int (*fromPosition)(int, int))
{
    FRows.push_back({var, FieldRule::Position{spin, toPosition, fromPosition}});
    return *this;
}

TFieldBindings& TFieldBindings::IntegerEdit(TRegVar var, QLineEdit* edit, int minimum, int maximum,
                                            const QString& caption)
{
    // The edit's length limit is the digit count of the maximum, for example 3 for a maximum of
    // 255.
    LimitToDigits(edit, int(QString::number(maximum).size()));
    FRows.push_back({var, FieldRule::IntegerEdit{edit, minimum, maximum, caption}});
    return *this;
}

TFieldBindings& TFieldBindings::CodeText(TRegVar var, QLineEdit* edit, QString (*toText)(int),
                                         std::optional<int> (*fromText)(const QString&, int),
                                         int digits, const QString& caption, const QString& accepts)
{
    LimitToDigits(edit, digits);
    FRows.push_back({var, FieldRule::CodeText{edit, toText, fromText, digits, caption, accepts}});
    return *this;
}

TFieldBindings& TFieldBindings::DecimalValue(TRegVar var, QLineEdit* edit, TRegVar decimals)
{
    FRows.push_back({var, FieldRule::DecimalValue{edit, decimals}});
    return *this;
}

void TFieldBindings::Show(const TValueAccessors& values) const
{
    for (const TFieldBinding& b : FRows) {
        const TRegVar var = b.Var;
        std::visit(
            overloaded{
                [&](const FieldRule::Check& r) { r.Box->setChecked(values.GetIntValue(var) == 1); },
                [&](const FieldRule::ListCombo& r) {
                    SetListComboValue(r.Combo, values.GetIntValue(var));
                },
                [&](const FieldRule::UnitCode& r) {
                    // The stored code splits into the units index for the combo and the x1000 flag
                    // for the box.
                    const TUnitCode code{values.GetIntValue(var)};
                    SetListComboValue(r.Units, code.UnitIndex());
                    r.X1000->setChecked(code.X1000());
                },
                [&](const FieldRule::Position& r) {
                    setPosition(r.Control, r.ToPosition(values.GetIntValue(var)));
                },
                [&](const FieldRule::IntegerEdit& r) {
                    r.Edit->setText(QString::number(values.GetIntValue(var)));
                },
                [&](const FieldRule::CodeText& r) {
                    r.Edit->setText(r.ToText(values.GetIntValue(var)));
                },
                [&](const FieldRule::DecimalValue& r) {
                    // The decimal count is read from the row's own decimals register, so rows
                    // sharing one register show the same count.
                    SetEditDecimalValue(r.Edit, values.GetFloatValue(var),
                                        DisplayDecimals(values.LookupValue(r.Decimals)));
                },
            },
            b.Rule);
    }
}

TPageCheck TFieldBindings::Check(const TValueAccessors& values) const
{
    for (const TFieldBinding& b : FRows) {
        // Only the typed-text rules can refuse; every other rule passes through the generic
        // lambda.
        TPageCheck refusal = std::visit(
            overloaded{
                [&](const FieldRule::IntegerEdit& r) -> TPageCheck {
                    // The table value is read fresh, so the unchanged-text shortcut applies here
                    // as it does in Store.
                    if (typedValue(r, values.GetIntValue(b.Var)))
                        return std::nullopt;
                    return TPageFailure{
                        InvalidFieldMessage(r.Caption, WholeNumberAccepts(r.Minimum, r.Maximum)),
                        r.Edit};
                },
                [&](const FieldRule::CodeText& r) -> TPageCheck {
                    if (typedValue(r, values.GetIntValue(b.Var)))
                        return std::nullopt;
                    return TPageFailure{InvalidFieldMessage(r.Caption, r.Accepts), r.Edit};
                },
                [](const auto&) -> TPageCheck { return std::nullopt; },
            },
            b.Rule);
        // The first refusing row in binding order wins, and later rows are not checked.
        if (refusal)
            return refusal;
    }
    return std::nullopt;
}

void TFieldBindings::Store(TValueAccessors& values) const
{
    for (const TFieldBinding& b : FRows) {
        const TRegVar var = b.Var;
        // Each integer rule composes what its control shows with what the table holds.
        const auto update = [&](const auto& compose) {
            // PutIntValue is called for every integer row, even when the composed value equals the
            // table's.
            values.PutIntValue(var, compose(values.GetIntValue(var)));
        };
        std::visit(overloaded{
                       [&](const FieldRule::Check& r) {
                           update([&](int v) { return CheckFlagFromUI(r.Box->isChecked(), v); });
                       },
                       [&](const FieldRule::ListCombo& r) {
                           update([&](int v) { return ListComboValue(r.Combo, v); });
                       },
                       [&](const FieldRule::UnitCode& r) {
                           update([&](int v) {
                               return ComposeUnitCode(v, pickedIndex(r.Units),
                                                      r.X1000->isChecked());
                           });
                       },
                       [&](const FieldRule::Position& r) {
                           update([&](int v) { return r.FromPosition(positionOf(r.Control), v); });
                       },
                       [&](const FieldRule::IntegerEdit& r) {
                           // A text the row cannot parse stores the table value unchanged; Check
                           // refuses such text earlier in validation.
                           update([&](int v) { return typedValue(r, v).value_or(v); });
                       },
                       [&](const FieldRule::CodeText& r) {
                           update([&](int v) { return typedValue(r, v).value_or(v); });
                       },
                       [&](const FieldRule::DecimalValue& r) {
                           const float stored = values.GetFloatValue(var);
                           const double value = EditValue(r.Edit);
                           // Two NaNs compare unequal, so the first test keeps an empty edit over
                           // a NaN table value from being rewritten. Otherwise the value is
                           // written only when it differs at float precision. For example, an edit
                           // holding 0.1 and a stored 0.1f match after float(value), so nothing is
                           // written.
                           if (!(std::isnan(stored) && std::isnan(value)) && float(value) != stored)
                               values.PutFloatValue(var, float(value));
                       },
                   },
                   b.Rule);
    }
}

#include "pd_DevicePage.h"

#include "pg_NumberEdits.h"

#include "Exceptions.h"
#include "Guarded.h"
#include "Trace.h"
#include "dlg_FloatEntry.h"
#include "header.h"
#include "pd_modbusutils.h"
#include "pd_suimsg.h"
#include "pd_viewlists.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>
#include <QRegularExpressionValidator>
#include <QSpinBox>
#include <cmath>

namespace {

// What PutUIData showed in a control, to tell a user's change from a value it could not show.
constexpr char kShown[] = "rvShown";
// A decimal-value edit's exact value and decimal count.
constexpr char kValue[] = "rvValue";
constexpr char kDecimals[] = "rvDecimals";

QVariant controlState(QWidget* w)
{
    if (auto* b = qobject_cast<QAbstractButton*>(w))
        return b->isChecked();
    if (auto* c = qobject_cast<QComboBox*>(w))
        return c->currentIndex();
    if (auto* s = qobject_cast<QSpinBox*>(w))
        return s->value();
    if (auto* e = qobject_cast<QLineEdit*>(w))
        return e->property(kValue).isValid() ? e->property(kValue) : QVariant(e->text());
    return {};
}

// Runs the action for the keys and the double click of a read-only value edit.
class TValueEntryTrigger : public QObject
{
  public:
    TValueEntryTrigger(QLineEdit* edit, std::function<void()> action)
        : QObject(edit), FAction(std::move(action))
    {
    }
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        bool run = e->type() == QEvent::MouseButtonDblClick;
        if (e->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(e)->key();
            run = key == Qt::Key_Backspace || key == Qt::Key_Space ||
                  (key >= Qt::Key_0 && key <= Qt::Key_9);
        }
        if (!run)
            return QObject::eventFilter(watched, e);
        guarded([&] { FAction(); });
        return true;
    }

  private:
    std::function<void()> FAction;
};

} // namespace

void SetEditDecimalValue(QLineEdit* edit, double value, int decimals)
{
    const int d = DisplayDecimals(double(decimals));
    edit->setProperty(kValue, value);
    edit->setProperty(kDecimals, d);
    edit->setText(FormatFloatDecimals(value, d));
}

double EditValue(const QLineEdit* edit)
{
    const QVariant v = edit->property(kValue);
    if (v.isValid())
        return v.toDouble();
    bool ok = false;
    const double parsed = QLocale::c().toDouble(edit->text().trimmed(), &ok);
    return ok ? parsed : std::nan("");
}

int EditDecimals(const QLineEdit* edit)
{
    const QVariant d = edit->property(kDecimals);
    return d.isValid() ? d.toInt() : 0;
}

bool EditDeviceValue(TValueAccessors& values, QLineEdit* edit, int MapID, int DecimalsVarID,
                     IValueEntry* entry)
{
    const int decimals = DisplayDecimals(values.LookupValue(MapID, DecimalsVarID));
    IValueEntry& e = entry ? *entry : GetFloatEntryDialog();
    if (!e.Execute(decimals, EditValue(edit)))
        return false;
    const int entered = e.Decimals();
    SetEditDecimalValue(edit, e.Value(), entered);
    values.PutIntValue(MapID, DecimalsVarID, entered);
    return true;
}

void InstallValueEntryTrigger(QLineEdit* edit, std::function<void()> action)
{
    edit->installEventFilter(new TValueEntryTrigger(edit, std::move(action)));
}

void InstallEnsurePositive(QLineEdit* edit)
{
    edit->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("[0-9]*\\.?[0-9]*")), edit));
}

TDevicePage::TDevicePage(TPageTable table, TValueAccessors& values, QWidget* parent)
    : QWidget(parent), FTable(std::move(table)), FValues(values)
{
    if (!FTable.Sheet.isEmpty())
        setObjectName(FTable.Sheet);
}

QWidget* TDevicePage::Control(const QString& name) const
{
    return name.isEmpty() ? nullptr : findChild<QWidget*>(name);
}

void TDevicePage::SetupDialog()
{
    Trace::Send(QStringLiteral("SetupDialog"));
    OnSetupDialog();
}

void TDevicePage::GetDeviceData()
{
    OnGetDeviceData();
}

void TDevicePage::PutUIData()
{
    Trace::Send(QStringLiteral("PutUIData"));
    OnPutUIData();
}

void TDevicePage::UpdatePageControls()
{
    try {
        OnUpdatePageControls();
    } catch (const std::exception& e) {
        Trace::SendError(QStringLiteral("UpdatePageControls: ") + ExceptionMessage(e));
    }
}

void TDevicePage::FocusPageControl()
{
    try {
        if (QWidget* w = Control(FTable.FocusControl))
            w->setFocus(Qt::OtherFocusReason);
    } catch (...) {
    }
    QCoreApplication::processEvents();
}

void TDevicePage::ValidateDialog()
{
    TRACE_METHOD("TfrmSelectRV5.ValidateDialog");
    OnValidateDialog();
}

void TDevicePage::GetUIData()
{
    Trace::Send(QStringLiteral("GetUIData"));
    OnGetUIData();
}

void TDevicePage::PutDeviceData()
{
    OnPutDeviceData();
}

void TDevicePage::OnGetDeviceData()
{
    ReadPageMaps(FValues, FTable);
}

void TDevicePage::OnPutUIData()
{
    BindingsToControls();
}

void TDevicePage::OnGetUIData()
{
    ControlsToBindings();
}

void TDevicePage::OnPutDeviceData()
{
    WritePageMaps(FValues, FTable);
}

void TDevicePage::FailValidation(const QString& message, QWidget* control)
{
    Trace::Send(message);
    MsgWarning(message);
    if (control)
        control->setFocus(Qt::OtherFocusReason);
    throw ESpecialAbort();
}

void TDevicePage::FailValidation(const QString& message, const QString& controlName)
{
    FailValidation(message, Control(controlName));
}

void TDevicePage::FailValidation(const TPageCheck& check)
{
    if (check)
        FailValidation(check->Message, check->Control);
}

bool TDevicePage::EditDeviceValue(QLineEdit* edit, int MapID, int DecimalsVarID)
{
    return ::EditDeviceValue(FValues, edit, MapID, DecimalsVarID, FValueEntry);
}

void TDevicePage::BindingsToControls()
{
    for (const TControlBinding& b : FTable.Bindings) {
        QWidget* w = Control(b.Control);
        if (!w)
            continue;
        const std::optional<int> i = FValues.TryGetIntValue(b.MapID, b.VarID);
        switch (b.Kind) {
        case TBindingKind::Check:
            if (auto* box = qobject_cast<QAbstractButton*>(w))
                box->setChecked(i == 1);
            break;
        case TBindingKind::ComboIndex:
            if (auto* combo = qobject_cast<QComboBox*>(w))
                SetUnitCombo(combo, i);
            break;
        case TBindingKind::Integer:
            if (auto* spin = qobject_cast<QSpinBox*>(w))
                spin->setValue(i.value_or(0) * b.Scale);
            else if (auto* edit = qobject_cast<QLineEdit*>(w))
                edit->setText(i ? QString::number(qint64(*i) * b.Scale) : QStringLiteral("***"));
            break;
        case TBindingKind::UnitCode:
            if (auto* combo = qobject_cast<QComboBox*>(w))
                SetUnitCombo(combo,
                             i ? std::optional<int>(TUnitCode{*i}.UnitIndex()) : std::nullopt);
            if (auto* box = qobject_cast<QAbstractButton*>(Control(b.Partner))) {
                box->setChecked(i && TUnitCode{*i}.X1000());
                box->setProperty(kShown, controlState(box));
            }
            break;
        case TBindingKind::DecimalValue:
            if (auto* edit = qobject_cast<QLineEdit*>(w))
                SetEditDecimalValue(edit, FValues.GetFloatValue(b.MapID, b.VarID),
                                    DisplayDecimals(FValues.LookupValue(b.MapID, b.DecimalsVarID)));
            break;
        }
        w->setProperty(kShown, controlState(w));
    }
}

void TDevicePage::ControlsToBindings()
{
    for (const TControlBinding& b : FTable.Bindings) {
        QWidget* w = Control(b.Control);
        QWidget* partner = Control(b.Partner);
        const bool partnerChanged = partner && controlState(partner) != partner->property(kShown);
        if (!w || (controlState(w) == w->property(kShown) && !partnerChanged))
            continue;
        switch (b.Kind) {
        case TBindingKind::Check:
            if (auto* box = qobject_cast<QAbstractButton*>(w))
                FValues.PutIntValue(b.MapID, b.VarID, box->isChecked() ? 1 : 0);
            break;
        case TBindingKind::ComboIndex:
            if (auto* combo = qobject_cast<QComboBox*>(w); combo && UnitComboPicked(combo))
                FValues.PutIntValue(b.MapID, b.VarID, combo->currentIndex());
            break;
        case TBindingKind::Integer: {
            const int scale = b.Scale > 0 ? b.Scale : 1;
            if (auto* spin = qobject_cast<QSpinBox*>(w)) {
                FValues.PutIntValue(b.MapID, b.VarID, spin->value() / scale);
            } else if (auto* edit = qobject_cast<QLineEdit*>(w)) {
                bool ok = false;
                const int v = QLocale::c().toInt(edit->text().trimmed(), &ok);
                if (ok)
                    FValues.PutIntValue(b.MapID, b.VarID, v / scale);
            }
            break;
        }
        case TBindingKind::UnitCode:
            if (auto* combo = qobject_cast<QComboBox*>(w)) {
                const int index = combo->currentIndex();
                const bool raw = !UnitComboPicked(combo);
                auto* box = qobject_cast<QAbstractButton*>(partner);
                const int current = FValues.TryGetIntValue(b.MapID, b.VarID).value_or(0);
                FValues.PutIntValue(
                    b.MapID, b.VarID,
                    ComposeUnitCode(current, raw ? std::nullopt : std::optional<int>(index),
                                    box ? box->isChecked() : TUnitCode{current}.X1000()));
            }
            break;
        case TBindingKind::DecimalValue:
            if (auto* edit = qobject_cast<QLineEdit*>(w))
                FValues.PutFloatValue(b.MapID, b.VarID, float(EditValue(edit)));
            break;
        }
    }
}

/*
 * Implements the page base and the free helpers for decimal-value edits. A decimal edit keeps its
 * exact value and decimal count as dynamic properties of the QLineEdit, so its text is only a
 * formatted picture. The hooks trace where they do and forward to their On... virtuals. The
 * defaults read and write the table's map ranges and show and store the field bindings, and
 * ValidateDialog checks the bindings before the page's own rules.
 */
#include "pd_DevicePage.h"

#include "Exceptions.h"
#include "Guarded.h"
#include "Trace.h"
#include "dlg_FloatEntry.h"
#include "header.h"
#include "pd_modbusutils.h"
#include "pd_suimsg.h"
#include "pd_viewlists.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>
#include <QRegularExpressionValidator>
#include <cmath>

namespace {

// A decimal-value edit's exact value and decimal count.
constexpr char kValue[] = "rvValue";
constexpr char kDecimals[] = "rvDecimals";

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
        // A double click runs the action; a key press runs it only for Backspace, Space and the
        // digit keys, and every other event or key goes on to the default filter.
        bool run = e->type() == QEvent::MouseButtonDblClick;
        if (e->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(e)->key();
            run = key == Qt::Key_Backspace || key == Qt::Key_Space ||
                  (key >= Qt::Key_0 && key <= Qt::Key_9);
        }
        if (!run)
            return QObject::eventFilter(watched, e);
        // The event is consumed once the action has been run, so the key itself never reaches the
        // edit.
        guarded([&] { FAction(); });
        return true;
    }

  private:
    std::function<void()> FAction;
};

} // namespace

void SetEditDecimalValue(QLineEdit* edit, double value, int decimals)
{
    // The count is passed through DisplayDecimals first, and that clamped count, not the given
    // one, is what the property keeps and the text is formatted with.
    const int d = DisplayDecimals(double(decimals));
    edit->setProperty(kValue, value);
    edit->setProperty(kDecimals, d);
    edit->setText(FormatFloatDecimals(value, d));
}

double EditValue(const QLineEdit* edit)
{
    const QVariant v = edit->property(kValue);
    // An edit never given a value property is parsed in the C locale, so "." is the decimal point;
    // unparsable or empty text yields NaN.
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
    // The edit takes the entered decimals, and the same count goes into the table at
    // MapID;DecimalsVarID, so a later Show of any row bound to that count formats with it.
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
    // findChild with an empty name would match any child, so an empty name returns null instead.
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
    // Pending events run even when focusing threw, so the focus change takes effect before the
    // sequence goes on.
    QCoreApplication::processEvents();
}

void TDevicePage::ValidateDialog()
{
    TRACE_METHOD("TfrmSelectRV5.ValidateDialog");
    // FailValidation throws on a failed check, so OnValidateDialog runs only when every bound
    // field can be stored.
    FailValidation(FFields.Check(FValues));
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
    FFields.Show(FValues);
}

void TDevicePage::OnGetUIData()
{
    FFields.Store(FValues);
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

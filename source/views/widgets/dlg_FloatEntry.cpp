/*
 * A modal dialog of eight one-digit line edits and a five-step slider that places the decimal
 * point, kept as one lazily created instance. Execute clamps the decimal count, sets the slider,
 * fills the digits from FloatEntryDigits and posts WM_AFTERSHOW, so that the first digit is
 * focused once the dialog shows. It then runs exec. Keys in the digits pass through eventFilter to
 * edtDigitKeyPress, which moves focus through zero-delay timers so the key is handled first. The
 * slider's valueChanged shows the matching point label, and Value reads the digits back through
 * FloatEntryValue.
 */
#include "dlg_FloatEntry.h"

#include "Format.h"
#include "Guarded.h"
#include "Trace.h"
#include "UiService.h"
#include "WinMessage.h"
#include "hdr_wmessages.h"
#include "pd_formutils.h"

#include <QAction>
#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QSlider>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// A function-local static, so the pointer exists from the first call; being a QPointer, it turns
// null when the dialog is deleted, which lets GetFloatEntryDialog build a new one.
QPointer<TdlgFloatEntry>& instance()
{
    static QPointer<TdlgFloatEntry> dialog;
    return dialog;
}

// Grid columns: a digit on every even column, the gaps between them on the odd ones (the points
// of 4 to 0 decimals in the last five gaps, left of the 4 ... 0 rightmost digits).
int digitColumn(int power)
{
    // Power 7 (edtDigit1) lands in column 0 and power 0 in column 14.
    return 2 * (7 - power);
}
int pointColumn(int decimals)
{
    // 4 decimals gives column 7, between power 4 (column 6) and power 3 (column 8); 0 decimals
    // gives column 15, right of the last digit.
    return 15 - 2 * decimals;
}

} // namespace

TdlgFloatEntry::TdlgFloatEntry()
    : QDialog(nullptr, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                           Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("dlgFloatEntry"));
    setWindowTitle(QStringLiteral(" Enter Device-Compatible Value"));
    setModal(true);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 14, 16, 12);
    layout->setSpacing(10);
    lblPrompt = new QLabel(QStringLiteral("Enter digits and set decimal location:"), this);
    lblPrompt->setObjectName(QStringLiteral("lblPrompt"));
    layout->addWidget(lblPrompt);

    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(2);
    grid->setVerticalSpacing(4);
    QFont digitFont = font();
    digitFont.setPointSizeF(digitFont.pointSizeF() * 1.6);
    digitFont.setBold(true);
    // One validator, owned by the dialog, serves all eight edits; its pattern accepts an empty
    // text or a single digit.
    const auto* validator =
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]?")), this);
    for (int power = 7; power >= 0; --power) {
        auto* edit = new QLineEdit(this);
        edit->setObjectName(QStringLiteral("edtDigit%1").arg(8 - power));
        // The "tag" property marks a digit edit for eventFilter and carries its power.
        edit->setProperty("tag", power);
        edit->setMaxLength(1);
        edit->setValidator(validator);
        edit->setAlignment(Qt::AlignCenter);
        edit->setFont(digitFont);
        // Room for two zeros plus 8 pixels of margin.
        edit->setFixedWidth(QFontMetrics(digitFont).horizontalAdvance(u'0') * 2 + 8);
        edit->installEventFilter(this);
        FDigits[power] = edit;
        grid->addWidget(edit, 0, digitColumn(power));
    }
    for (int decimals = 0; decimals <= 4; ++decimals) {
        auto* point = new QLabel(QStringLiteral("."), this);
        point->setObjectName(QStringLiteral("lblDecimal%1").arg(decimals));
        point->setFont(digitFont);
        point->setAlignment(Qt::AlignHCenter | Qt::AlignBottom);
        point->setFixedWidth(QFontMetrics(digitFont).horizontalAdvance(u'.') + 4);
        // Hidden points keep their width, so moving the visible point never shifts the digits.
        QSizePolicy keep = point->sizePolicy();
        keep.setRetainSizeWhenHidden(true);
        point->setSizePolicy(keep);
        FDecimalLabels[decimals] = point;
        grid->addWidget(point, 0, pointColumn(decimals));
        // Only the first pass sets the widths, for gaps 1, 3 and 5, which lie left of the first
        // point column (7) and hold no label.
        if (decimals == 0) // the gaps without a point are as wide as the others
            for (int gap = 1; gap < pointColumn(4); gap += 2)
                grid->setColumnMinimumWidth(gap, point->width());
    }
    trkDecimalPlace = new QSlider(Qt::Horizontal, this);
    trkDecimalPlace->setObjectName(QStringLiteral("trkDecimalPlace"));
    trkDecimalPlace->setRange(0, 4);
    trkDecimalPlace->setPageStep(1);
    trkDecimalPlace->setTickPosition(QSlider::TicksBelow);
    trkDecimalPlace->setTickInterval(1);
    // The slider spans columns 7 to 15 (nine columns), under the five points; its position 0 is
    // the leftmost point, 4 decimals, which matches Decimals().
    grid->addWidget(trkDecimalPlace, 1, pointColumn(4), 1, pointColumn(0) - pointColumn(4) + 1);
    layout->addLayout(grid);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    btnOK = new QPushButton(QStringLiteral("&OK"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("&Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    for (QPushButton* b : {btnOK, btnCancel}) {
        b->setMinimumWidth(80);
        // With no auto-default, focusing Cancel does not take the default from OK, so Return still
        // means OK.
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    layout->addLayout(buttons);

    actDialogUpdate = new QAction(QStringLiteral("Enter Fixed Point Number"), this);
    actDialogUpdate->setObjectName(QStringLiteral("actDialogUpdate"));

    // The digits keep their creation order (power 7 to 0); Tab from the rightmost digit then
    // reaches the slider, OK and Cancel.
    setTabOrder(FDigits[0], trkDecimalPlace);
    setTabOrder(trkDecimalPlace, btnOK);
    setTabOrder(btnOK, btnCancel);

    connectGuarded(btnOK, &QPushButton::clicked, this, [this] { done(mrOk); });
    connectGuarded(btnCancel, &QPushButton::clicked, this, [this] { done(mrCancel); });
    connectGuarded(trkDecimalPlace, &QSlider::valueChanged, this,
                   [this] { actDialogUpdateUpdate(); });
    // Brings the point labels in line with the slider's starting position before the first
    // Execute.
    actDialogUpdateUpdate();
    setFixedSize(sizeHint());
}

int TdlgFloatEntry::Decimals() const
{
    // Slider 0 gives 4 decimals, slider 4 gives 0.
    return 4 - trkDecimalPlace->value();
}

qint64 TdlgFloatEntry::Digits() const
{
    qint64 n = 0;
    for (int power = 7; power >= 0; --power) {
        const QString t = FDigits[power]->text();
        // An empty field counts as 0.
        const int d = t.size() == 1 && t[0].isDigit() ? t[0].digitValue() : 0;
        // Reading from power 7 down builds the number left to right: fields 0 0 0 1 2 3 4 5 give
        // 12345.
        n = n * 10 + d;
    }
    return n;
}

double TdlgFloatEntry::Value() const
{
    const double v = FloatEntryValue(Digits(), Decimals());
    Trace::Send(Format(QStringLiteral("Result: %g"), v));
    return v;
}

void TdlgFloatEntry::setDigits(qint64 digits)
{
    // Digits beyond the modulus are dropped, and every field gets a digit, leading zeros included;
    // with a modulus of 10^8, 12345 fills powers 7 to 5 with 0 and powers 4 to 0 with 1 2 3 4 5.
    qint64 n = digits % FloatEntryModulus;
    qint64 scale = FloatEntryModulus / 10;
    for (int power = 7; power >= 0; --power, scale /= 10) {
        FDigits[power]->setText(QString::number(n / scale));
        n %= scale;
    }
}

bool TdlgFloatEntry::Execute(int Decimals, double Value)
{
    Trace::Send(Format(QStringLiteral("FloatEntry: %g, %d"), Value, Decimals));
    // Out-of-range counts are pinned, e.g. 6 becomes 4 and -1 becomes 0.
    const int decimals = std::clamp(Decimals, 0, 4);
    trkDecimalPlace->setValue(4 - decimals);
    FValue = Value;
    setDigits(FloatEntryDigits(decimals, Value));
    // Queued, so it is delivered only once exec's event loop runs, after the dialog is shown.
    PostMessage(this, WM_AFTERSHOW);
    CentreOnMainWindow(this);
    return exec() == mrOk;
}

void TdlgFloatEntry::actDialogUpdateUpdate()
{
    const int shown = Decimals();
    // Exactly one label is visible: the one indexed by the current decimal count.
    for (int d = 0; d <= 4; ++d)
        FDecimalLabels[d]->setVisible(d == shown);
}

bool TdlgFloatEntry::event(QEvent* e)
{
    // Consumes only WM_AFTERSHOW; every other event goes to QDialog.
    if (e->type() == TWinMessageEvent::EventType() &&
        static_cast<TWinMessageEvent*>(e)->Msg == WM_AFTERSHOW) {
        guarded([&] {
            FDigits[7]->setFocus(Qt::OtherFocusReason);
            FDigits[7]->selectAll();
        });
        return true;
    }
    return QDialog::event(e);
}

void TdlgFloatEntry::postFocus(QWidget* target)
{
    // The QPointer lets the deferred call skip a target deleted in the meantime.
    QPointer<QWidget> t = target;
    QTimer::singleShot(0, this, [t] {
        guarded([&] {
            if (t)
                t->setFocus(Qt::OtherFocusReason);
        });
    });
}

void TdlgFloatEntry::postFocusNextChild()
{
    // Runs after the edit has taken the character, so focus leaves only once the digit is in; from
    // the rightmost digit this reaches the slider.
    QTimer::singleShot(0, this, [this] { guarded([&] { focusNextChild(); }); });
}

bool TdlgFloatEntry::eventFilter(QObject* watched, QEvent* e)
{
    auto* edit = qobject_cast<QLineEdit*>(watched);
    // Events of anything but a tagged digit edit get the default handling.
    if (!edit || !edit->property("tag").isValid())
        return QDialog::eventFilter(watched, e);
    const int power = edit->property("tag").toInt();
    switch (e->type()) {
    case QEvent::KeyPress: {
        bool eaten = false;
        // A true result eats the key, so the QLineEdit never sees it.
        guarded([&] { eaten = edtDigitKeyPress(edit, power, static_cast<QKeyEvent*>(e)); });
        return eaten;
    }
    case QEvent::FocusIn:
    case QEvent::MouseButtonRelease: {
        // Whatever brought the digit into focus, typing overwrites it (a click selects too).
        QPointer<QLineEdit> e2 = edit;
        // Selecting after the edit's own focus or mouse handling keeps that handling from
        // replacing the selection with a cursor.
        QTimer::singleShot(0, this, [e2] {
            guarded([&] {
                if (e2)
                    e2->selectAll();
            });
        });
        break;
    }
    default:
        break;
    }
    return QDialog::eventFilter(watched, e);
}

bool TdlgFloatEntry::edtDigitKeyPress(QLineEdit* edit, int power, QKeyEvent* key)
{
    const bool isLast = power == 0;
    const bool isFirst = power == 7;
    switch (key->key()) {
    case Qt::Key_Backspace:
        // The key is eaten, so the edit's own backspace never runs.
        edit->clear();
        return true;
    case Qt::Key_Left:
    case Qt::Key_Up:
        // Left and Up go to the higher power, the field on the left; at power 7 the key is still
        // eaten and focus stays.
        if (!isFirst)
            postFocus(FDigits[power + 1]);
        return true;
    case Qt::Key_Right:
    case Qt::Key_Down:
        if (!isLast)
            postFocus(FDigits[power - 1]);
        return true;
    case Qt::Key_Home:
        postFocus(FDigits[7]);
        return true;
    case Qt::Key_End:
        postFocus(FDigits[0]);
        return true;
    default:
        break;
    }
    const QString text = key->text();
    // Signs are never inserted; they beep and move right, except from the rightmost digit.
    if (text == u"+" || text == u"-") {
        UI().PlaySystemSound(TSystemSound::Default);
        if (!isLast)
            postFocus(FDigits[power - 1]);
        return true;
    }
    if (text.isEmpty() || !text[0].isPrint() || key->matches(QKeySequence::Paste) ||
        (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier)))
        return false; // Tab, Return, Esc, shortcuts: the edit and the dialog handle them
    // A character: the edit takes it (its validator keeps one digit), then the next control.
    edit->selectAll();
    // selectAll comes first so the typed character replaces the old digit instead of being refused
    // by the one-character limit.
    postFocusNextChild();
    return false;
}

TdlgFloatEntry& GetFloatEntryDialog()
{
    QPointer<TdlgFloatEntry>& dialog = instance();
    // Null on the first call and after FreeFloatEntryDialog.
    if (!dialog) {
        dialog = new TdlgFloatEntry;
        // A widget may not outlive the application object: freed when the program quits.
        QObject::connect(qApp, &QCoreApplication::aboutToQuit, dialog.data(),
                         [] { FreeFloatEntryDialog(); });
    }
    return *dialog;
}

void FreeFloatEntryDialog()
{
    // Deleting a null pointer does nothing, so a second call is harmless; the QPointer clears
    // itself.
    delete instance().data();
}

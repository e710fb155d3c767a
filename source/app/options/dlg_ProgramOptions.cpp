/*
 * A single options dialog, created on first use, lays out five pages in a stack and uses a tree to
 * choose the page. Each run loads the stored options into the controls, enables the device buttons
 * as the caller allows, and runs modally while a request run is held open. A table of bindings
 * joins each control name to a member of the option values, and overloaded put and take helpers
 * choose the transfer by the control's type. OK checks the number fields, writes the settings and
 * may close a baud session; Cancel reloads the stored values.
 */
#include "dlg_ProgramOptions.h"

#include "Guarded.h"
#include "Trace.h"
#include "UiService.h"
#include "WinMessage.h"
#include "app_info.h"
#include "dm_AccessQueue.h"
#include "hdr_wmessages.h"
#include "header.h"
#include "pd_linkhooks.h"
#include "pd_mainwindow.h"
#include "pd_suimsg.h"
#include "pd_utils.h"

#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QToolButton>
#include <QTreeWidget>

namespace {

// A widget may not outlive the application object, so the instance is freed explicitly at the
// end of the program, never by a static destructor.
QPointer<TdlgProgramOptions>& instance()
{
    // The QPointer clears itself when the dialog is deleted, so a call after
    // FreeProgramOptionsDialog builds a fresh dialog.
    static QPointer<TdlgProgramOptions> dialog;
    return dialog;
}

// One value into the control of its kind. A spin box is set even to the value it holds, so that
// its text shows it.
void putValue(QWidget* w, bool value)
{
    // A control of another kind is left unchanged, so a bool binding only reaches checkable
    // buttons.
    if (auto* box = qobject_cast<QAbstractButton*>(w))
        box->setChecked(value);
}
// An int becomes a spin box's value or a radio group's item index; an index the group lacks leaves
// no item chosen.
void putValue(QWidget* w, int value)
{
    if (auto* spin = qobject_cast<QSpinBox*>(w))
        spin->setValue(value);
    else if (auto* group = qobject_cast<TRadioGroup*>(w))
        group->SetItemIndex(value);
}
void putValue(QWidget* w, const QString& value)
{
    // The hint shows the whole name where the box is too narrow.
    if (auto* edit = qobject_cast<QLineEdit*>(w); edit && edit->text() != value) {
        edit->setText(value);
        edit->setToolTip(value);
    }
}

void takeValue(const QWidget* w, bool& value)
{
    if (auto* box = qobject_cast<const QAbstractButton*>(w))
        value = box->isChecked();
}
// A radio group with nothing chosen gives -1.
void takeValue(const QWidget* w, int& value)
{
    if (auto* spin = qobject_cast<const QSpinBox*>(w))
        value = spin->value();
    else if (auto* group = qobject_cast<const TRadioGroup*>(w))
        value = group->ItemIndex();
}
void takeValue(const QWidget* w, QString& value)
{
    if (auto* edit = qobject_cast<const QLineEdit*>(w))
        value = edit->text();
}

} // namespace

TdlgProgramOptions& ProgramOptionsDialog()
{
    if (!instance())
        instance() = new TdlgProgramOptions;
    return *instance();
}

void FreeProgramOptionsDialog()
{
    // Deleting the null pointer of a freed or never-built dialog does nothing, so a repeated call
    // does no harm.
    delete instance().data();
}

TdlgProgramOptions::TdlgProgramOptions()
    : FRequests(*this, this, dlgWaitBox, [] { Link::CloseSessionAuto(); })
{
    setObjectName(QStringLiteral("dlgProgramOptions"));
    setWindowTitle(QStringLiteral("Program Options"));
    auto* body = new QHBoxLayout(pnlMain);
    body->setContentsMargins(8, 8, 8, 8);
    body->setSpacing(10);

    trvOptions = new QTreeWidget(pnlMain);
    trvOptions->setObjectName(QStringLiteral("trvOptions"));
    trvOptions->setHeaderHidden(true);
    trvOptions->setItemsExpandable(false);
    trvOptions->setRootIsDecorated(false);
    trvOptions->setFixedWidth(160);
    trvOptions->setIndentation(14);
    trvOptions->setStyleSheet(QStringLiteral("QTreeView::item { padding: 3px 2px; }"));
    trvOptions->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // PageChanged uses a node's position under this root directly as the stack index, so the Build
    // pages must add their nodes and pages in the same order.
    auto* root = new QTreeWidgetItem(trvOptions, {QStringLiteral("Options")});
    root->setIcon(0, style()->standardIcon(QStyle::SP_DirOpenIcon));
    body->addWidget(trvOptions);

    pgcOptions = new QStackedWidget(pnlMain);
    pgcOptions->setObjectName(QStringLiteral("pgcOptions"));
    body->addWidget(pgcOptions, 1);

    // The order of these calls sets the order of both the pages and the tree nodes.
    BuildGeneralPage();
    BuildAutorunPage();
    BuildCommunicationsPage();
    BuildDownloadingPage();
    BuildAdvancedPage();

    trvOptions->expandAll();
    pgcOptions->setCurrentIndex(0);
    // The first page is selected before the signals are connected, so this setup runs no handler
    // and plays no sound.
    trvOptions->setCurrentItem(root->child(0));
    setMinimumSize(760, 480);

    connectGuarded(trvOptions, &QTreeWidget::currentItemChanged, this, [this] { PageChanged(); });
    connectGuarded(rgpTimeoutPeriodType, &TRadioGroup::Clicked, this,
                   [this] { TimeoutTypeClicked(); });
    connectGuarded(btnResetDefaults, &QPushButton::clicked, this, [this] { ResetToDefaults(); });
    connectGuarded(chkUseBaudSessions, &QCheckBox::toggled, this, [this] { FormUpdate(); });
    connectGuarded(btnTestBaudRates, &QPushButton::clicked, this, [this] { FRequests.TestNow(); });
    connectGuarded(btnClearEEPROM, &QPushButton::clicked, this,
                   [this] { FRequests.ClearEEPROM(); });
    connectGuarded(btnDataLogFilename, &QToolButton::clicked, this,
                   [this] { ChooseDataLogFile(); });
}

TdlgProgramOptions::~TdlgProgramOptions() = default;

// --- Running ---------------------------------------------------------------------------------

bool TdlgProgramOptions::Execute()
{
    // The flag is cleared on every run, so it only reports a Clear EEPROM from this run.
    ReturnToWelcome = false;
    FOptions.BeginRun(BaudSessionOpen, NegotiatedBaud);
    LoadControls();
    trvOptions->expandAll();
    // Clear EEPROM is enabled only when the caller allows it and an operation for it is set.
    btnClearEEPROM->setEnabled(
        ClearEEPROMEnabled(AllowClearEEPROM, bool(FRequests.ClearEEPROMOperation)));
    btnTestBaudRates->setEnabled(AllowTestBaudRates);
    bool ok = false;
    {
        // The dialog's own requests run on a queue of its own, with the device's baud session
        // kept while they run; the queue goes with the run, whatever happens.
        const TOptionsRequests::TRun run = FRequests.BeginRun();
        ok = TdlgEditorBase::Execute();
    }
    DelayWithMessages(0);
    return ok;
}

void TdlgProgramOptions::PutControls()
{
    // Controls are found by name, and a binding whose control is absent is skipped. std::visit
    // unwraps the member pointer, and the member's type picks the putValue overload.
    for (const TOptionBinding& b : ProgramOptionBindings())
        if (QWidget* w = findChild<QWidget*>(b.Control))
            std::visit([&](const auto& f) { putValue(w, FOptions.Values.*f.Member); }, b.Field);
}

void TdlgProgramOptions::TakeControls()
{
    for (const TOptionBinding& b : ProgramOptionBindings())
        if (const QWidget* w = findChild<QWidget*>(b.Control))
            std::visit([&](const auto& f) { takeValue(w, FOptions.Values.*f.Member); }, b.Field);
}

void TdlgProgramOptions::LoadControls()
{
    FOptions.Load(*AppInfo);
    PutControls();
    FormUpdate();
}

void TdlgProgramOptions::SaveControls()
{
    TakeControls();
    const bool written = FOptions.Save(*AppInfo);
    // Putting the controls back after Save makes them show the values FOptions holds once saving
    // is done.
    PutControls();
    // The options still take effect for this session; the user learns they will not last.
    if (!written)
        MsgError(QStringLiteral("The program options could not be saved in %1.\r%2")
                     .arg(QDir::toNativeSeparators(AppInfo->IniFileName()),
                          AppInfo->IniFile().LastError()));
}

void TdlgProgramOptions::ApplyToProgram() const
{
    FOptions.ApplyToProgram(AppInfo, Modbus);
}

void TdlgProgramOptions::FormUpdate()
{
    lblCurrentLinkBaud->setText(
        LinkBaudText(chkUseBaudSessions->isChecked(), NegotiatedBaud, DeviceBaud));
    lblPeriodTypeUnits->setText(TimeoutUnitsText(rgpTimeoutPeriodType->ItemIndex()));
    chkUseBaudSessions->setText(BaudSessionCaption(NegotiatedBaud));
}

void TdlgProgramOptions::TimeoutTypeClicked()
{
    // The controls are read first so that FOptions sees the new period type; when it reports no
    // change, nothing is redrawn.
    TakeControls();
    if (!FOptions.TimeoutTypeChanged())
        return;
    PutControls();
    FormUpdate();
}

void TdlgProgramOptions::ResetToDefaults()
{
    UI().PlaySound(QStringLiteral("wavClick"));
    // Reading the controls first keeps FOptions in step with the user's edits before the defaults
    // are applied.
    TakeControls();
    FOptions.ResetToDefaults();
    PutControls();
    FormUpdate();
}

void TdlgProgramOptions::PageChanged()
{
    QTreeWidgetItem* node = trvOptions->currentItem();
    // There is no node, or the node is the root, which has no parent and no page.
    if (!node || !node->parent())
        return;
    // The sound plays only when the dialog is shown, so a selection made in code stays silent.
    if (isVisible())
        UI().PlaySound(QStringLiteral("wavClick"));
    pgcOptions->setCurrentIndex(node->parent()->indexOfChild(node));
}

void TdlgProgramOptions::ChooseDataLogFile()
{
    // The prompt opens in the folder of the name the program resolves from the edit box.
    const QString current = AppInfo->DataLogFileName(edtDataLogFilename->text());
    const std::optional<QString> chosen = UI().FileNamePrompt(
        true, QStringLiteral("Set Auto Logging Filename"), QFileInfo(current).absolutePath(),
        QStringLiteral("Data Log File (*.log)|*.LOG"));
    if (!chosen || chosen->isEmpty())
        return;
    QString name = *chosen;
    // For example, "day" becomes "day.LOG", while "day.txt" is kept as it is.
    if (QFileInfo(name).suffix().isEmpty())
        name += QStringLiteral(".LOG");
    edtDataLogFilename->setText(name);
    edtDataLogFilename->setToolTip(name);
}

// --- OK and Cancel ---------------------------------------------------------------------------

bool TdlgProgramOptions::NumberFieldsAreValid()
{
    const std::optional<TFieldFailure> failure = CheckNumberFields([this](const QString& name) {
        const auto* spin = findChild<QSpinBox*>(name);
        // A field that cannot be found gives an empty text to the check.
        return spin ? spin->cleanText() : QString();
    });
    if (!failure)
        return true;
    auto* spin = findChild<QSpinBox*>(failure->Control);
    QTreeWidgetItem* root = trvOptions->topLevelItem(0);
    // The node of the page that holds the failing field is selected, and through PageChanged that
    // shows the page before the warning.
    for (int i = 0; spin && root && i < pgcOptions->count(); ++i)
        if (pgcOptions->widget(i)->isAncestorOf(spin) && root->child(i))
            trvOptions->setCurrentItem(root->child(i));
    MsgWarning(failure->Message);
    if (spin) {
        spin->setFocus();
        spin->selectAll();
    }
    return false;
}

void TdlgProgramOptions::accept()
{
    // An invalid field keeps the dialog open.
    if (!NumberFieldsAreValid())
        return;
    Trace::Send(QStringLiteral("[OK Program Options]"));
    // The settings are written before the dialog closes; the baud session is closed only
    // afterwards.
    SaveControls();
    TdlgEditorBase::accept();
    // A device still running a baud session goes back to its own rate.
    if (FOptions.SessionCloseNeeded())
        FRequests.CloseBaudSession();
}

void TdlgProgramOptions::reject()
{
    Trace::Send(QStringLiteral("[Cancel Program Options]"));
    // Reloading drops the user's edits, so the controls match the stored options again.
    LoadControls();
    TdlgEditorBase::reject();
}

// --- What the device work changes on screen --------------------------------------------------

void TdlgProgramOptions::NegotiatedBaudChanged()
{
    FormUpdate();
}

void TdlgProgramOptions::UseBaudSession(bool use)
{
    chkUseBaudSessions->setChecked(use);
    FormUpdate();
}

void TdlgProgramOptions::PostMainCaption(const QString& caption)
{
    PostToMainWindow(WM_SETMAINCAPTION, 0, 0, caption);
}

void TdlgProgramOptions::EEPROMCleared()
{
    // Closing as a cancel makes Execute return false, while ReturnToWelcome tells the caller to go
    // back to the welcome screen.
    ReturnToWelcome = true;
    reject();
}

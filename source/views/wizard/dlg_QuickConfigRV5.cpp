/*
 * Runs a modal, multi-step setup wizard over a stacked widget of sheets, with a title band above
 * and Back, Next and Cancel below. Execute opens a device run, reads the device's configuration
 * into the controls and then shows the sheets. Next moves to a sheet chosen by
 * QuickConfigNextSheet, and Back to one chosen by QuickConfigBackSheet, each depending on the
 * input-source choice; on the summary sheet, Next validates and applies instead. FValues holds the
 * numbers that have no control of their own, and ControlValues merges them with what the controls
 * show. While Apply runs, the FApplying flag disables navigation and blocks every way of closing
 * the dialog.
 */
#include "dlg_QuickConfigRV5.h"

#include "Guarded.h"
#include "Trace.h"
#include "dlg_FloatEntry.h"
#include "dlg_TypicalKFactors.h"
#include "header.h"
#include "pd_dailylog.h"
#include "pd_deviceclock.h"
#include "pd_formutils.h"
#include "pd_suimsg.h"

#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPointer>
#include <QPushButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

const QColor kEditingColour(0xA8, 0xBA, 0xEA); // $EABAA8 as the platform stores it: BGR
const QColor kTitleBand(0x80, 0x00, 0x00);

// Wraps a callable for use as a slot, so the work of every connection below runs inside guarded;
// the callable is captured by copy.
template <class F> auto guard(F f)
{
    return [f] { guarded(f); };
}

} // namespace

TdlgQuickConfigRV5::TdlgQuickConfigRV5() : FDevice(std::make_unique<TQuickConfigDevice>())
{
    setObjectName(QStringLiteral("dlgQuickConfigRV5"));
    setWindowTitle(QStringLiteral("Configuration Wizard"));
    setModal(true);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 8);
    lblStepTitle = new QLabel(this);
    lblStepTitle->setObjectName(QStringLiteral("lblStepTitle"));
    QFont titleFont = lblStepTitle->font();
    titleFont.setBold(true);
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.25);
    lblStepTitle->setFont(titleFont);
    lblStepTitle->setTextFormat(Qt::PlainText);
    lblStepTitle->setAutoFillBackground(true);
    QPalette band = lblStepTitle->palette();
    band.setColor(QPalette::Window, kTitleBand);
    band.setColor(QPalette::WindowText, Qt::white);
    lblStepTitle->setPalette(band);
    lblStepTitle->setContentsMargins(16, 12, 16, 12);
    layout->addWidget(lblStepTitle);

    pgcWizard = new QStackedWidget(this);
    pgcWizard->setObjectName(QStringLiteral("pgcWizard"));
    layout->addWidget(pgcWizard, 1);
    // Must run before any of the connections below, because they use widgets that the sheet
    // builders create.
    CreateSheets();

    auto* line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    layout->addWidget(line);
    actBack = new QAction(QStringLiteral("< &Back"), this);
    actBack->setObjectName(QStringLiteral("actBack"));
    actNext = new QAction(QStringLiteral("&Next >"), this);
    actNext->setObjectName(QStringLiteral("actNext"));
    btnBack = new QPushButton(actBack->text(), this);
    btnBack->setObjectName(QStringLiteral("btnBack"));
    btnNext = new QPushButton(actNext->text(), this);
    btnNext->setObjectName(QStringLiteral("btnNext"));
    btnCancel = new QPushButton(QStringLiteral("&Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    // With auto-default off on every button, only btnNext is the default, so Enter anywhere in the
    // dialog acts as Next.
    for (QPushButton* b : {btnBack, btnNext, btnCancel}) {
        b->setAutoDefault(false);
        b->setMinimumWidth(88);
    }
    btnNext->setDefault(true);
    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(12, 0, 12, 0);
    buttons->addStretch(1);
    buttons->addWidget(btnBack);
    buttons->addWidget(btnNext);
    buttons->addSpacing(12);
    buttons->addWidget(btnCancel);
    layout->addLayout(buttons);
    setMinimumSize(600, 600);

    // The buttons only trigger the actions, so each handler lives in one place; UpdateActions
    // copies the actions' enabled state and caption onto the buttons.
    connect(actBack, &QAction::triggered, this, guard([this] { actBackExecute(); }));
    connect(actNext, &QAction::triggered, this, guard([this] { actNextExecute(); }));
    connect(btnBack, &QPushButton::clicked, actBack, &QAction::trigger);
    connect(btnNext, &QPushButton::clicked, actNext, &QAction::trigger);
    connect(btnCancel, &QPushButton::clicked, this, guard([this] { reject(); }));
    connect(btnSyncToComputerTime, &QPushButton::clicked, this,
            guard([this] { FDevice->QueueSyncTime(); }));
    connect(btnKFactorList, &QPushButton::clicked, this, guard([this] { btnKFactorListClick(); }));
    // Each read-only value edit is paired with its "..." button; both the button and the filtered
    // edit (double-click or typing) open the same value-entry path.
    const std::pair<QPushButton*, QLineEdit*> editButtons[] = {
        {btnEditKFactor, edtKFactor},
        {btnEditLowFlow, edtLowFlow},
        {btnEditHighFlow, edtHighFlow},
        {btnEditOutputPulseVolume, edtOutputPulseVolume}};
    for (const auto& [button, edit] : editButtons) {
        connect(button, &QPushButton::clicked, this,
                guard([this, e = edit] { EditDeviceValue(e); }));
        edit->installEventFilter(this);
    }
    // Filtered only so that eventFilter can recolour the field while it has focus.
    edtPulseVolume->installEventFilter(this);
    // Toggling an output on or off re-enables or disables that output's fields.
    for (QCheckBox* c : {chkEnableAnalogOutput, chkEnablePulseOutput})
        connect(c, &QCheckBox::toggled, this, guard([this] { UpdateActions(); }));

    // Only created here; Execute starts it after reading the device, and the run scope stops it.
    tmrClockUpdate = new QTimer(this);
    tmrClockUpdate->setObjectName(QStringLiteral("tmrClockUpdate"));
    tmrClockUpdate->setInterval(1000);
    connect(tmrClockUpdate, &QTimer::timeout, this, guard([this] { tmrClockUpdateTimer(); }));

    // Pushes the default-constructed values into the controls, so each control starts from a known
    // state before any device is read.
    SetControlValues(FValues);
    ShowSheet(qsWelcome);
}

TdlgQuickConfigRV5::~TdlgQuickConfigRV5() = default;

// --- The run ---

bool TdlgQuickConfigRV5::Execute()
{
    ShowSheet(qsWelcome);
    // Declared before BeginRun, so the timer stops and EndRun is called on every exit: a false
    // return, an exception (even one from BeginRun itself) and the normal end after exec.
    struct TRunScope
    {
        TdlgQuickConfigRV5& dialog;
        ~TRunScope()
        {
            dialog.tmrClockUpdate->stop();
            dialog.FDevice->EndRun();
        }
    } scope{*this};
    try {
        FDevice->BeginRun();
        // Reads on top of the current control values; an empty result ends the run with false.
        const auto values = FDevice->ReadDeviceConfiguration(ControlValues());
        if (!values)
            return false;
        SetControlValues(*values);
    } catch (const Exception& e) {
        // Only silent aborts become a plain false; any other exception is rethrown after the scope
        // has ended the run.
        if (!e.isSilentAbort())
            throw;
        return false;
    }
    // Shown again after the values are loaded, so the title, captions and focus match the freshly
    // read state.
    ShowSheet(qsWelcome);
    // Called once directly so the date and time show at once rather than a second later.
    tmrClockUpdateTimer();
    tmrClockUpdate->start();
    CentreOnMainWindow(this);
    return exec() == QDialog::Accepted;
}

int TdlgQuickConfigRV5::CurrentSheet() const
{
    // Sheet numbers are stack indices, so the order in which CreateSheets adds the sheets must
    // match the qs sheet constants.
    return pgcWizard->currentIndex();
}

// --- Navigation ---

void TdlgQuickConfigRV5::ShowSheet(int sheet)
{
    // The caption update in UpdateActions depends on the new index, and focus is set only after
    // the sheet is visible.
    pgcWizard->setCurrentIndex(sheet);
    lblStepTitle->setText(QuickConfigSheetTitle(sheet));
    UpdateActions();
    EnterWizardPage(sheet);
}

void TdlgQuickConfigRV5::actBackExecute()
{
    if (Applying())
        return;
    // Button id 1 of the input-source group means pulse input, as SetControlValues sets it; a
    // negative result means there is no earlier sheet.
    const int back = QuickConfigBackSheet(CurrentSheet(), FInputSource->checkedId() == 1);
    if (back >= 0)
        ShowSheet(back);
}

void TdlgQuickConfigRV5::actNextExecute()
{
    if (Applying())
        return;
    const int sheet = CurrentSheet();
    // On the summary, Next is the Apply step and does not navigate.
    if (sheet == qsSummary) {
        Apply();
        return;
    }
    if (!LeaveSheetOk(sheet))
        return;
    ShowSheet(QuickConfigNextSheet(sheet, FInputSource->checkedId() == 1));
}

bool TdlgQuickConfigRV5::LeaveSheetOk(int sheet)
{
    // Only the pulse-volume sheet has a check on leaving; every other sheet always lets the user
    // go on.
    if (sheet != qsPulseVolume)
        return true;
    // The field's text with the factor it was filled from: an untouched volume stands for that.
    const auto problem = PulseVolumeProblem(ControlValues());
    if (!problem)
        return true;
    Refuse(*problem);
    return false;
}

void TdlgQuickConfigRV5::Refuse(const TQuickConfigProblem& problem)
{
    // The problem names its sheet and its control by object name; if no child has that name, focus
    // is left unchanged.
    Trace::Send(problem.Message);
    MsgWarning(problem.Message);
    if (CurrentSheet() != problem.Sheet)
        ShowSheet(problem.Sheet);
    if (auto* control = findChild<QWidget*>(problem.Control))
        control->setFocus();
}

void TdlgQuickConfigRV5::EnterWizardPage(int sheet)
{
    // Read once so that the unit labels reflect the units picked on the display sheet earlier in
    // the wizard.
    const TQuickConfigValues v = ControlValues();
    switch (sheet) {
    case qsIdentification:
        edtWellname->setFocus();
        break;
    case qsTime:
        cbxContractHour->setFocus();
        break;
    case qsInputSource:
        // Never null: a button is checked at creation and again by every SetControlValues.
        FInputSource->checkedButton()->setFocus();
        break;
    case qsKFactor:
        edtKFactor->setFocus();
        break;
    case qsPulseVolume:
        edtPulseVolume->setFocus();
        break;
    case qsDisplay:
        cbxFlowTotalDecimals->setFocus();
        break;
    case qsAnalogOutput:
        chkEnableAnalogOutput->setFocus();
        lblLowFlowUnits->setText(v.FlowRateUnitsText());
        lblHighFlowUnits->setText(v.FlowRateUnitsText());
        break;
    case qsPulseOutput:
        chkEnablePulseOutput->setFocus();
        lblOutputPulseVolumeUnits->setText(v.FlowTotalUnitText());
        break;
    case qsModbus:
        edtModbusAddress->setFocus();
        break;
    case qsSummary:
        // Rebuilt on each entry, so the list always reflects edits made after going Back.
        BuildSummary();
        tlstSummary->expandAll();
        tlstSummary->scrollToTop();
        if (tlstSummary->topLevelItemCount() > 0)
            tlstSummary->setCurrentItem(tlstSummary->topLevelItem(0));
        tlstSummary->setFocus();
        break;
    default:
        btnNext->setFocus();
        break;
    }
}

void TdlgQuickConfigRV5::UpdateActions()
{
    const bool applying = Applying();
    const int sheet = CurrentSheet();
    // Back is off on the first sheet; every navigation and closing control is off while applying.
    actBack->setEnabled(sheet > 0 && !applying);
    actNext->setEnabled(!applying);
    actNext->setText(QuickConfigNextCaption(sheet));
    btnBack->setEnabled(actBack->isEnabled());
    btnNext->setEnabled(actNext->isEnabled());
    btnNext->setText(actNext->text());
    btnCancel->setEnabled(!applying);
    btnSyncToComputerTime->setEnabled(!applying);
    const bool analog = chkEnableAnalogOutput->isChecked();
    // An output's value fields and edit buttons are usable only while that output's checkbox is
    // checked.
    for (QWidget* w :
         {static_cast<QWidget*>(edtLowFlow), static_cast<QWidget*>(edtHighFlow),
          static_cast<QWidget*>(btnEditLowFlow), static_cast<QWidget*>(btnEditHighFlow)})
        w->setEnabled(analog);
    const bool pulse = chkEnablePulseOutput->isChecked();
    for (QWidget* w :
         {static_cast<QWidget*>(edtOutputPulseVolume), static_cast<QWidget*>(spnPulseDuration),
          static_cast<QWidget*>(btnEditOutputPulseVolume)})
        w->setEnabled(pulse);
}

void TdlgQuickConfigRV5::BuildSummary()
{
    tlstSummary->clear();
    QTreeWidgetItem* group = nullptr;
    // A group row opens a new bold top-level item spanning both columns; each following row goes
    // under the latest group, or at top level if no group came before it. For example, a group
    // "Display" followed by "Units" gives Units as a child of Display.
    for (const TQuickConfigSummaryRow& row : BuildWizardSummary(ControlValues())) {
        if (row.Group) {
            group = new QTreeWidgetItem(tlstSummary, {row.Setting});
            QFont bold = group->font(0);
            bold.setBold(true);
            group->setFont(0, bold);
            group->setFirstColumnSpanned(true);
        } else {
            // Item texts are plain text: whatever the user typed is shown as typed.
            auto* item = group ? new QTreeWidgetItem(group, {row.Setting, row.Value})
                               : new QTreeWidgetItem(tlstSummary, {row.Setting, row.Value});
            item->setFlags(item->flags() & ~Qt::ItemIsEditable);
        }
    }
}

void TdlgQuickConfigRV5::Apply()
{
    Trace::Send(QStringLiteral("[Apply Config Wizard]"));
    const TQuickConfigValues values = ControlValues();
    // The whole set is validated again, since the user may have reached the summary without
    // visiting every sheet; Refuse jumps to the offending sheet.
    if (const auto problem = ValidateWizardValues(values)) {
        Refuse(*problem);
        return;
    }
    TQuickConfigApplyResult result;
    {
        // Sets the flag and refreshes the controls on entry, then clears the flag and refreshes
        // again on exit, including when RunApplySequence throws, so the buttons come back either
        // way.
        struct TApplyingScope
        {
            TdlgQuickConfigRV5& dialog;
            explicit TApplyingScope(TdlgQuickConfigRV5& d) : dialog(d)
            {
                dialog.FApplying = true;
                dialog.UpdateActions();
            }
            ~TApplyingScope()
            {
                dialog.FApplying = false;
                dialog.UpdateActions();
            }
        } applying(*this);
        result = FDevice->RunApplySequence(values);
    }
    // When the sequence is not done, the dialog stays open on the summary.
    if (result.Done)
        accept();
}

// --- Closing ---

void TdlgQuickConfigRV5::reject()
{
    // Leaving while Apply runs would leave the device half configured.
    if (Applying())
        return;
    // Cancel, Escape and the close box all end up here, which is where the cancel is logged.
    DiskLog(QStringLiteral("Cancel Config Wizard"));
    Trace::Send(QStringLiteral("[Cancel Config Wizard]"));
    QDialog::reject();
}

void TdlgQuickConfigRV5::closeEvent(QCloseEvent* e)
{
    // Ignoring the event keeps the window open while applying.
    if (Applying()) {
        e->ignore();
        return;
    }
    QDialog::closeEvent(e);
}

void TdlgQuickConfigRV5::keyPressEvent(QKeyEvent* e)
{
    // Escape is swallowed while applying so that it never reaches the dialog's own handling.
    if (Applying() && e->key() == Qt::Key_Escape) {
        e->accept();
        return;
    }
    QDialog::keyPressEvent(e);
}

// --- Values ---

TQuickConfigValues TdlgQuickConfigRV5::ControlValues() const
{
    // Starts from FValues so that fields with no control, such as the serial number and the edited
    // numbers, pass through unchanged.
    TQuickConfigValues v = FValues;
    v.WellName = edtWellname->text();
    v.ContractHour = cbxContractHour->currentIndex();
    v.PulseInput = FInputSource->checkedId() == 1;
    v.KFactorUnits = cbxKFactorUnits->currentIndex();
    v.PulseVolumeText = edtPulseVolume->text();
    v.PulseVolumeUnits = cbxPulseVolumeUnits->currentIndex();
    v.FlowTotalUnits = cbxFlowTotalUnits->currentIndex();
    v.FlowTotalDecimals = cbxFlowTotalDecimals->currentIndex();
    v.FlowRateUnits = cbxFlowRateUnits->currentIndex();
    v.FlowRateTimeBase = cbxFlowRateTimeBase->currentIndex();
    v.FlowRateDecimals = cbxFlowRateDecimals->currentIndex();
    v.AnalogOutputEnabled = chkEnableAnalogOutput->isChecked();
    v.PulseOutputEnabled = chkEnablePulseOutput->isChecked();
    v.PulseDurationMs = spnPulseDuration->value();
    v.ModbusAddress = edtModbusAddress->value();
    v.BaudIndex = cbxBaudRate->currentIndex();
    // checkedId is -1 when no button is checked; clamping maps that to 0.
    v.HostConnection = std::max(0, FHostConnection->checkedId());
    return v;
}

void TdlgQuickConfigRV5::SetControlValues(const TQuickConfigValues& v)
{
    // Stored first, because ShowDeviceValues formats its texts from FValues.
    FValues = v;
    lblSerialNo->setText(v.SerialNo);
    edtWellname->setText(v.WellName);
    cbxContractHour->setCurrentIndex(v.ContractHour);
    FInputSource->button(v.PulseInput ? 1 : 0)->setChecked(true);
    cbxKFactorUnits->setCurrentIndex(v.KFactorUnits);
    edtPulseVolume->setText(v.PulseVolumeText);
    cbxPulseVolumeUnits->setCurrentIndex(v.PulseVolumeUnits);
    cbxFlowTotalUnits->setCurrentIndex(v.FlowTotalUnits);
    cbxFlowTotalDecimals->setCurrentIndex(v.FlowTotalDecimals);
    cbxFlowRateUnits->setCurrentIndex(v.FlowRateUnits);
    cbxFlowRateTimeBase->setCurrentIndex(v.FlowRateTimeBase);
    cbxFlowRateDecimals->setCurrentIndex(v.FlowRateDecimals);
    chkEnableAnalogOutput->setChecked(v.AnalogOutputEnabled);
    chkEnablePulseOutput->setChecked(v.PulseOutputEnabled);
    spnPulseDuration->setValue(v.PulseDurationMs);
    edtModbusAddress->setValue(v.ModbusAddress);
    cbxBaudRate->setCurrentIndex(v.BaudIndex);
    // Any host connection other than 1 selects button 0.
    FHostConnection->button(v.HostConnection == 1 ? 1 : 0)->setChecked(true);
    ShowDeviceValues();
    UpdateActions();
}

void TdlgQuickConfigRV5::ShowDeviceValues()
{
    edtKFactor->setText(FValues.KFactorText());
    edtLowFlow->setText(FValues.LowFlowText());
    edtHighFlow->setText(FValues.HighFlowText());
    edtOutputPulseVolume->setText(FValues.OutputPulseVolumeText());
}

void TdlgQuickConfigRV5::EditDeviceValue(QLineEdit* edit)
{
    if (Applying())
        return;
    // Points into FValues, so an accepted entry changes the stored number and its decimals
    // directly.
    double* value = nullptr;
    int* decimals = nullptr;
    if (edit == edtKFactor) {
        value = &FValues.KFactor;
        decimals = &FValues.KFactorDecimals;
    } else if (edit == edtLowFlow || edit == edtHighFlow) {
        // Both flow rates share one display format.
        value = edit == edtLowFlow ? &FValues.LowFlow : &FValues.HighFlow;
        decimals = &FValues.FlowDecimals;
    } else if (edit == edtOutputPulseVolume) {
        value = &FValues.OutputPulseVolume;
        decimals = &FValues.OutputPulseDecimals;
    } else {
        // Edits without a device value are ignored.
        return;
    }
    // Uses the test hook when one is set; otherwise the shared float-entry dialog.
    IValueEntry& entry = ValueEntry ? *ValueEntry : GetFloatEntryDialog();
    if (entry.Execute(*decimals, *value)) {
        *value = entry.Value();
        *decimals = std::clamp(entry.Decimals(), 0, 4);
        ShowDeviceValues();
    }
    // Focus returns to the edit whether the entry was accepted or cancelled.
    edit->setFocus();
}

void TdlgQuickConfigRV5::btnKFactorListClick()
{
    if (Applying())
        return;
    TdlgTypicalKFactors dialog(this);
    if (dialog.Execute()) {
        // The factor and its decimals are taken for the units selected at the moment of choosing.
        const int units = cbxKFactorUnits->currentIndex();
        FValues.KFactor = dialog.FactorForUnits(units);
        FValues.KFactorDecimals = std::clamp(dialog.DecimalsForUnits(units), 0, 4);
        ShowDeviceValues();
    }
    edtKFactor->setFocus();
}

bool TdlgQuickConfigRV5::eventFilter(QObject* watched, QEvent* e)
{
    if (watched == edtPulseVolume) {
        if (e->type() == QEvent::FocusIn || e->type() == QEvent::FocusOut) {
            QPalette p = edtPulseVolume->palette();
            p.setColor(QPalette::Base, e->type() == QEvent::FocusIn
                                           ? kEditingColour
                                           : QApplication::palette().color(QPalette::Base));
            edtPulseVolume->setPalette(p);
        }
        // Returns the base result, so the focus event still reaches the edit.
        return QDialog::eventFilter(watched, e);
    }
    auto* edit = qobject_cast<QLineEdit*>(watched);
    // Only the filtered value edits are line edits; disabled ones, such as output fields with
    // their checkbox off, get no entry dialog.
    if (!edit || !edit->isEnabled())
        return QDialog::eventFilter(watched, e);
    if (e->type() == QEvent::MouseButtonDblClick) {
        // Called through guarded here because this path does not come through a guarded
        // connection.
        guarded([&] { EditDeviceValue(edit); });
        return true;
    }
    if (e->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(e)->key();
        // Backspace, Space and the digits open the entry dialog and are consumed; other keys, such
        // as Tab and the arrows, pass through.
        if (key == Qt::Key_Backspace || key == Qt::Key_Space ||
            (key >= Qt::Key_0 && key <= Qt::Key_9)) {
            guarded([&] { EditDeviceValue(edit); });
            return true;
        }
    }
    return QDialog::eventFilter(watched, e);
}

void TdlgQuickConfigRV5::tmrClockUpdateTimer()
{
    const QDateTime now = DeviceTime();
    edtRealDate->setText(now.toString(QStringLiteral("MM/dd/yyyy")));
    // The C locale makes AP print AM or PM whatever the system language.
    edtRealTime->setText(QLocale::c().toString(now, QStringLiteral("hh:mm:ss AP")));
}

// --- The one instance ---

namespace {
QPointer<TdlgQuickConfigRV5>& instance()
{
    // The QPointer clears itself if the dialog is deleted elsewhere, so the check in
    // GetQuickConfigDialog then creates a new one.
    static QPointer<TdlgQuickConfigRV5> dialog;
    return dialog;
}
} // namespace

TdlgQuickConfigRV5& GetQuickConfigDialog()
{
    if (!instance()) {
        // Created without a parent, so nothing else deletes it; the quit handler frees it.
        instance() = new TdlgQuickConfigRV5;
        QObject::connect(qApp, &QCoreApplication::aboutToQuit, [] { FreeQuickConfigDialog(); });
    }
    return *instance();
}

void ConfigFileLoadedIntoDevice(const QString& serialNo)
{
    const TQuickConfigUnit unit = TQuickConfigDevice::UnitAtLink(serialNo);
    // A live wizard forgets the unit in its own reset store, so its in-memory state stays
    // consistent with the file.
    if (instance())
        instance()->Device().Resets().Forget(unit);
    else // the wizard has not run in this program, but may have reset the device before
        TQuickConfigResetStore(TQuickConfigDevice::ResetStoreFile()).Forget(unit);
}

void FreeQuickConfigDialog()
{
    // Deleting a null pointer does nothing, so repeated calls are harmless.
    delete instance().data();
    instance() = nullptr;
}

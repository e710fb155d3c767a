/*
 * Builds the K-factor page and handles its settings. The page holds a linear or multipoint choice,
 * a read-only linear factor changed through the value entry, a point count, and a scrolled table
 * of frequency and factor rows. It also has factor units, a backup row with retrieve and
 * typical-factor actions, and the gas correction group from buildCorrectionGroup. OnPutUIData
 * shows the settings read by ReadKFactors. OnValidateDialog checks the shown factor type, the
 * factors and the correction inputs, and OnGetUIData stores them and offers a backup when
 * DetectKFactorChanges reports a change. The first factor cell and the linear factor are kept in
 * step in both directions.
 */
#include "pg_KFactor.h"

#include "Exceptions.h"
#include "Guarded.h"
#include "Trace.h"
#include "UiService.h"
#include "dlg_TypicalKFactors.h"
#include "pd_pageregistry.h"
#include "pd_suimsg.h"
#include "pd_viewlists.h"
#include "pg_GasComposition.h"
#include "pg_NumberEdits.h"

#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>

namespace {

const QString RetrieveQuestion = QStringLiteral(
    "This will retrieve the last stored backup of your K-Factor settings. After retrieval, click "
    "OK or Apply to write the retrieved settings to the device, click Cancel to discard the "
    "changes.\r\rProceed with the retrieval?");
const QString BackupQuestion = QStringLiteral(
    "Changes detected in K-Factor settings.\rCopy previous settings to backup memory?");
const QString BackupSkippedNote =
    QStringLiteral("The K-factor settings last read from the device are not valid numbers (erased "
                   "memory), so no backup of them was made.");

// Creates a T parented to parent with the given object name.
template <typename T> T* named(QWidget* parent, const QString& name)
{
    auto* w = new T(parent);
    w->setObjectName(name);
    return w;
}

QToolButton* actionButton(QWidget* parent, const char* name, QAction* action)
{
    auto* b = named<QToolButton>(parent, QString::fromLatin1(name));
    b->setDefaultAction(action);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    return b;
}

} // namespace

// Registers the handler of the "MAIN"/"RETRIEVEKFACTOR" request before building the controls; the
// K-factor group goes above the correction group.
TpgKFactor::TpgKFactor(TValueAccessors& values, TdmAccessQueue& queue, TPageHost host,
                       QWidget* parent)
    : TDevicePage(PageTable(dpKFactor), values, parent), FHost(std::move(host)),
      FRequests(queue, this), FDevice(values)
{
    FRequests.Add({QStringLiteral("MAIN"), QStringLiteral("RETRIEVEKFACTOR"),
                   [this](QObject* s, TQueueArgument& a) { Queued_RetrieveKFactorBackup(s, a); }, 1,
                   true});
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(buildKFactorGroup());
    layout->addWidget(buildCorrectionGroup());
    layout->addStretch(1);
}

TpgKFactor::~TpgKFactor() = default;

// Until this is set, the gas-composition button stops after validation.
void TpgKFactor::SetGasComposition(TpgGasComposition* page)
{
    FComposition = page;
}

QWidget* TpgKFactor::buildKFactorGroup()
{
    auto* box = new QWidget(this);
    auto* grid = new QGridLayout(box);
    grid->setContentsMargins(0, 0, 0, 0);
    rbKF_Linear = named<QRadioButton>(box, QStringLiteral("rbKF_Linear"));
    rbKF_Linear->setText(QStringLiteral("Linear"));
    rbKF_Multipoint = named<QRadioButton>(box, QStringLiteral("rbKF_Multipoint"));
    rbKF_Multipoint->setText(QStringLiteral("Multipoint"));
    auto* type = new QButtonGroup(box);
    type->addButton(rbKF_Linear);
    type->addButton(rbKF_Multipoint);
    // The page shows linear mode until the first PutUIData sets the real type.
    rbKF_Linear->setChecked(true);
    cbxKF_FactorUnits = named<QComboBox>(box, QStringLiteral("cbxKF_FactorUnits"));
    cbxKF_FactorUnits->addItems(ViewLists::FactorUnits());

    edtKF_LinearFactor = named<QLineEdit>(box, QStringLiteral("edtKF_LinearFactor"));
    edtKF_LinearFactor->setReadOnly(true);
    edtKF_LinearFactor->setText(QStringLiteral("0.0000"));
    btnKF_EditLinearFactor = named<QToolButton>(box, QStringLiteral("btnKF_EditLinearFactor"));
    btnKF_EditLinearFactor->setText(QStringLiteral("..."));
    btnKF_EditLinearFactor->setToolTip(QStringLiteral("Edit device-compatible value"));
    connectGuarded(btnKF_EditLinearFactor, &QToolButton::clicked, this,
                   [this] { btnKF_EditLinearFactorClick(); });
    // Triggering the read-only edit opens the same value entry as the "..." button.
    InstallValueEntryTrigger(edtKF_LinearFactor, [this] { btnKF_EditLinearFactorClick(); });

    spnKF_NumberOfPoints = named<QSpinBox>(box, QStringLiteral("spnKF_NumberOfPoints"));
    // The spin box starts at 2 because a count of one is the linear mode.
    spnKF_NumberOfPoints->setRange(2, KFactorRowCount);
    spnKF_NumberOfPoints->setSingleStep(1);

    grid->addWidget(rbKF_Linear, 0, 0);
    grid->addWidget(edtKF_LinearFactor, 0, 1);
    grid->addWidget(btnKF_EditLinearFactor, 0, 2);
    grid->addWidget(new QLabel(QStringLiteral("Units"), box), 0, 3);
    grid->addWidget(cbxKF_FactorUnits, 0, 4);
    grid->addWidget(rbKF_Multipoint, 1, 0);
    auto* points = new QHBoxLayout;
    points->addWidget(spnKF_NumberOfPoints);
    points->addWidget(new QLabel(QStringLiteral("points"), box));
    points->addStretch(1);
    grid->addLayout(points, 1, 1, 1, 2);
    grid->addWidget(buildMultipointTable(), 2, 0, 1, 5);

    actRetrieveKFactorBackup = new QAction(QStringLiteral("Retrieve K-factor backup"), this);
    actRetrieveKFactorBackup->setObjectName(QStringLiteral("actRetrieveKFactorBackup"));
    connectGuarded(actRetrieveKFactorBackup, &QAction::triggered, this,
                   [this] { actRetrieveKFactorBackupExecute(); });
    actSelectKFactor = new QAction(QStringLiteral("Select from typical K-factors"), this);
    actSelectKFactor->setObjectName(QStringLiteral("actSelectKFactor"));
    connectGuarded(actSelectKFactor, &QAction::triggered, this,
                   [this] { actSelectKFactorExecute(); });
    lblKF_LastBackupTime = named<QLabel>(box, QStringLiteral("lblKF_LastBackupTime"));
    lblKF_LastBackupTime->setText(NoBackupText);
    btnKF_RestoreKFactors = actionButton(box, "btnKF_RestoreKFactors", actRetrieveKFactorBackup);
    btnKF_SelectKFactor = actionButton(box, "btnKF_SelectKFactor", actSelectKFactor);
    auto* backup = new QHBoxLayout;
    backup->addWidget(new QLabel(QStringLiteral("Last backup:"), box));
    backup->addWidget(lblKF_LastBackupTime);
    backup->addStretch(1);
    backup->addWidget(btnKF_RestoreKFactors);
    backup->addWidget(btnKF_SelectKFactor);
    grid->addLayout(backup, 3, 0, 1, 5);

    // These connections are plain connect calls, so the update is wrapped in guarded. Toggled on
    // the linear button covers both buttons, since they are exclusive in one group. Clicking
    // Multipoint scrolls the table back to the top.
    const auto update = [this] { guarded([&] { UpdatePageControls(); }); };
    connect(rbKF_Linear, &QRadioButton::toggled, this, update);
    connect(rbKF_Multipoint, &QRadioButton::clicked, this,
            [this] { scrKF_Multi->verticalScrollBar()->setValue(0); });
    connect(spnKF_NumberOfPoints, &QSpinBox::valueChanged, this, update);
    return box;
}

QWidget* TpgKFactor::buildMultipointTable()
{
    scrKF_Multi = named<QScrollArea>(this, QStringLiteral("scrKF_Multi"));
    pnlKF_Multipoint = named<QWidget>(scrKF_Multi, QStringLiteral("pnlKF_Multipoint"));
    auto* grid = new QGridLayout(pnlKF_Multipoint);
    lblKF_FreqHeader = named<QLabel>(pnlKF_Multipoint, QStringLiteral("lblKF_FreqHeader"));
    lblKF_FreqHeader->setText(QStringLiteral("Freq (Hz)"));
    lblKF_FactorHeader = named<QLabel>(pnlKF_Multipoint, QStringLiteral("lblKF_FactorHeader"));
    lblKF_FactorHeader->setText(QStringLiteral("Factor"));
    grid->addWidget(lblKF_FreqHeader, 0, 1);
    grid->addWidget(lblKF_FactorHeader, 0, 2);
    // Each row holds a read-only point number that cannot take focus, then a frequency edit and a
    // factor edit. They are named edtKF_Cell<column>_<row>.
    for (int i = 0; i < KFactorRowCount; ++i) {
        FPointCells[i] =
            named<QLineEdit>(pnlKF_Multipoint, QStringLiteral("edtKF_Cell0_%1").arg(i));
        FPointCells[i]->setReadOnly(true);
        FPointCells[i]->setFocusPolicy(Qt::NoFocus);
        FPointCells[i]->setMaximumWidth(36);
        FPointCells[i]->setText(QString::number(i + 1));
        FFrequencyCells[i] =
            named<QLineEdit>(pnlKF_Multipoint, QStringLiteral("edtKF_Cell1_%1").arg(i));
        FFactorCells[i] =
            named<QLineEdit>(pnlKF_Multipoint, QStringLiteral("edtKF_Cell2_%1").arg(i));
        InstallNumberEdit(FFrequencyCells[i], false);
        InstallNumberEdit(FFactorCells[i], false);
        grid->addWidget(FPointCells[i], i + 1, 0);
        grid->addWidget(FFrequencyCells[i], i + 1, 1);
        grid->addWidget(FFactorCells[i], i + 1, 2);
    }
    // Only the first factor cell feeds the linear factor.
    connectGuarded(FFactorCells[0], &QLineEdit::textEdited, this,
                   [this] { copyFirstFactorToLinear(); });
    scrKF_Multi->setWidget(pnlKF_Multipoint);
    scrKF_Multi->setWidgetResizable(true);
    scrKF_Multi->setMinimumHeight(150);
    return scrKF_Multi;
}

bool TpgKFactor::IsLinear() const
{
    return rbKF_Linear->isChecked();
}

// The count is 1 in linear mode, and that value is also the factor type that OnGetUIData stores.
int TpgKFactor::NumberOfPoints() const
{
    return IsLinear() ? 1 : spnKF_NumberOfPoints->value();
}

// Reads every row, whatever the point count.
TKFactorRows TpgKFactor::MultipointRows() const
{
    TKFactorRows rows{};
    for (int i = 0; i < KFactorRowCount; ++i)
        rows[i] = {EditNumber(FFrequencyCells[i]), EditNumber(FFactorCells[i])};
    return rows;
}

// Rows at or past points are shown as 0. Frequencies get 0 to 2 decimals and factors 0 to 5.
void TpgKFactor::showRows(const TKFactorRows& rows, int points)
{
    for (int i = 0; i < KFactorRowCount; ++i) {
        FPointCells[i]->setText(QString::number(i + 1));
        const bool used = i < points;
        SetEditNumber(FFrequencyCells[i], used ? rows[i].Frequency : 0, 0, 2);
        SetEditNumber(FFactorCells[i], used ? rows[i].Factor : 0, 0, 5);
    }
}

void TpgKFactor::setLinearFactor(double value, int decimals)
{
    SetEditDecimalValue(edtKF_LinearFactor, value, decimals);
}

void TpgKFactor::copyLinearToFirstFactor()
{
    // The first factor takes the linear value, shown with 0 to 5 decimals.
    SetEditNumber(FFactorCells[0], EditValue(edtKF_LinearFactor), 0, 5);
}

void TpgKFactor::copyFirstFactorToLinear()
{
    // Keeps the linear edit's current decimal count.
    setLinearFactor(EditNumber(FFactorCells[0]), EditDecimals(edtKF_LinearFactor));
}

// The free function sorts the first value() rows. Its whole result is shown, with KFactorRowCount
// as the count, so no row is zeroed here. The linear factor then follows the new first factor.
void TpgKFactor::SortMultipointEntries()
{
    if (IsLinear())
        return;
    showRows(::SortMultipointEntries(MultipointRows(), spnKF_NumberOfPoints->value()),
             KFactorRowCount);
    copyFirstFactorToLinear();
}

// A count of 1 selects linear and parks the spin at its minimum of 2; any other count selects
// multipoint with that count. Rows past the count are shown as 0.
void TpgKFactor::showKFactors(const TKFactorShown& shown)
{
    (shown.Points == 1 ? rbKF_Linear : rbKF_Multipoint)->setChecked(true);
    spnKF_NumberOfPoints->setValue(shown.Points == 1 ? 2 : shown.Points);
    SetUnitCombo(cbxKF_FactorUnits, shown.Units);
    setLinearFactor(shown.LinearFactor, shown.Decimals);
    showRows(shown.Rows, shown.Points);
}

void TpgKFactor::OnSetupDialog()
{
    scrKF_Multi->verticalScrollBar()->setValue(0);
}

void TpgKFactor::OnPutUIData()
{
    TValueAccessors& v = Values();
    // The flag is false while showKFactors runs and set only after it returns. If showKFactors
    // leaves by an exception, OnValidateDialog refuses with FactorTypeMsg naming the device's
    // type, or -1 when the table has none.
    FFactorTypeShown = false;
    FShownFactorType = v.TryGetIntValue(rvT1FactorType).value_or(-1);
    showKFactors(ReadKFactors(v, KFactorSettingsRegisters));
    FFactorTypeShown = true;
    lblKF_LastBackupTime->setText(KFactorBackupText(v.GetFloatValue(rvKFactorBackupDate),
                                                    v.GetFloatValue(rvKFactorBackupTime)));
    putCorrectionUIData();
}

// Linear mode enables the linear edit and its button, disables the point count and the table, and
// draws the table's text pale. In multipoint mode a row is enabled when its index plus one is
// within the count; for example, a count of 3 enables rows 0 to 2.
void TpgKFactor::OnUpdatePageControls()
{
    const bool linear = IsLinear();
    edtKF_LinearFactor->setEnabled(linear);
    btnKF_EditLinearFactor->setEnabled(linear);
    spnKF_NumberOfPoints->setEnabled(!linear);
    scrKF_Multi->setEnabled(!linear);
    pnlKF_Multipoint->setEnabled(!linear);
    QPalette p = pnlKF_Multipoint->palette();
    p.setColor(QPalette::WindowText, linear ? QColor(0x9D, 0xA9, 0xFF) : QColor(0x00, 0x00, 0x80));
    pnlKF_Multipoint->setPalette(p);
    for (int i = 0; i < KFactorRowCount; ++i) {
        const bool used = !linear && i + 1 <= spnKF_NumberOfPoints->value();
        FPointCells[i]->setEnabled(used);
        FFrequencyCells[i]->setEnabled(used);
        FFactorCells[i]->setEnabled(used);
    }
    actRetrieveKFactorBackupUpdate();
    actSelectKFactorUpdate();
    updateCorrectionControls();
}

// The checks run in order: the factor type, then the factors, then the correction. A factor fault
// that names a cell points at the frequency or factor edit of its row; any other fault points at
// the linear edit. The correction is checked only while enabled, with the conditions recomputed
// first; the control of its fault is given by name.
void TpgKFactor::OnValidateDialog()
{
    if (!FFactorTypeShown)
        FailValidation(FactorTypeMsg.arg(FShownFactorType), cbxKF_FactorUnits);
    if (const auto fault = CheckKFactors(IsLinear(), EditValue(edtKF_LinearFactor),
                                         MultipointRows(), spnKF_NumberOfPoints->value())) {
        QWidget* control = edtKF_LinearFactor;
        if (fault->Cell == TKFactorFault::Frequency)
            control = FFrequencyCells[fault->Row];
        else if (fault->Cell == TKFactorFault::Factor)
            control = FFactorCells[fault->Row];
        FailValidation(fault->Message, control);
    }
    if (chkKF_EnableCorrection->isChecked()) {
        ComputeGasConditions();
        if (const auto fault = CheckGasCorrection(CorrectionInputs()))
            FailValidation(fault->Message, QString::fromLatin1(fault->Control));
    }
}

// The units are composed with the table's code, and a missing code reads as 0. Linear mode writes
// only Factor1 and leaves the other rows in the table. Multipoint mode sorts first and then writes
// every row to consecutive variables starting at rvT1Frequency1 and rvT1Factor1. The correction is
// stored before the change check runs.
void TpgKFactor::OnGetUIData()
{
    TValueAccessors& v = Values();
    v.PutIntValue(rvT1FactorUnits,
                  UnitComboValue(cbxKF_FactorUnits, v.TryGetIntValue(rvT1FactorUnits).value_or(0)));
    const int points = NumberOfPoints();
    v.PutIntValue(rvT1FactorType, points);
    if (points == 1) {
        v.PutFloatValue(rvT1Factor1, float(EditValue(edtKF_LinearFactor)));
    } else {
        SortMultipointEntries();
        const TKFactorRows rows = MultipointRows();
        for (int i = 0; i < KFactorRowCount; ++i) {
            v.PutFloatValue(rvT1Frequency1 + i, float(rows[i].Frequency));
            v.PutFloatValue(rvT1Factor1 + i, float(rows[i].Factor));
        }
    }
    getCorrectionUIData();
    if (!DetectKFactorChanges())
        return;
    // When the backup sources are not valid numbers, the user is told and no backup is offered;
    // the new settings still stay in the table.
    if (!KFactorBackupSourcesValid(Values())) {
        // Nothing sound to back up; the new settings still go out.
        Trace::Send(
            QStringLiteral("K-factor backup skipped: the device's settings are not numbers"));
        MsgInformation(BackupSkippedNote);
        return;
    }
    if (MsgConfirm(BackupQuestion))
        WriteKFactorBackup();
}

bool TpgKFactor::DetectKFactorChanges()
{
    return ::DetectKFactorChanges(Values(), NumberOfPoints());
}

// Writes the backup stamped with Clock(). Setting the label enables the retrieve action, because
// that action checks the label's text.
void TpgKFactor::WriteKFactorBackup()
{
    TRACE_METHOD("TfrmSelectRV5.WriteKFactorBackup");
    UI().PlaySound(QStringLiteral("wavSendData"));
    const QDateTime now = Clock();
    FDevice.WriteBackup(now);
    lblKF_LastBackupTime->setText(KFactorBackupTimeText(now));
    actRetrieveKFactorBackupUpdate();
}

void TpgKFactor::actRetrieveKFactorBackupExecute()
{
    UI().PlaySound(QStringLiteral("wavClick"));
    if (MsgConfirm(RetrieveQuestion))
        FRequests.Queue(QStringLiteral("MAIN"), QStringLiteral("RETRIEVEKFACTOR"));
}

void TpgKFactor::actRetrieveKFactorBackupUpdate()
{
    // Retrieval is possible only when the label shows something other than NoBackupText.
    actRetrieveKFactorBackup->setEnabled(lblKF_LastBackupTime->text() != NoBackupText);
}

// Shows the backup in the controls only; the table changes when the user applies. Setting the flag
// keeps validation from refusing on the device's factor type.
void TpgKFactor::Queued_RetrieveKFactorBackup(QObject*, TQueueArgument&)
{
    showKFactors(FDevice.RetrieveBackup());
    FFactorTypeShown = true;
    UpdatePageControls();
}

// Nothing changes when the dialog is not confirmed. The decimal count for the selected unit index
// goes into the table at once, not at Apply, and the first factor cell then follows the new linear
// factor.
void TpgKFactor::actSelectKFactorExecute()
{
    TdlgTypicalKFactors dialog(this);
    if (!dialog.Execute())
        return;
    const int U = cbxKF_FactorUnits->currentIndex();
    const int D = dialog.DecimalsForUnits(U);
    Values().PutIntValue(rvT1FactorDecimal, D);
    setLinearFactor(dialog.FactorForUnits(U), D);
    copyLinearToFirstFactor();
}

void TpgKFactor::actSelectKFactorUpdate()
{
    actSelectKFactor->setEnabled(IsLinear());
}

void TpgKFactor::btnKF_EditLinearFactorClick()
{
    // The value entry works with the factor-decimal register's map and variable ids. A false
    // result leaves the edits as they were.
    if (!EditDeviceValue(edtKF_LinearFactor, rvT1FactorDecimal.MapID, rvT1FactorDecimal.VarID))
        return;
    edtKF_LinearFactor->setFocus(Qt::OtherFocusReason);
    copyLinearToFirstFactor();
}

/*
 * Runs the configuration wizard's device work on a private access queue that lives from BeginRun
 * to EndRun. ReadDeviceConfiguration performs one read step on that queue. RunApplySequence then
 * walks the fixed plan, performing each step through performStep and stopping at the first that
 * does not complete. Each request that can change what the device holds goes through sendToHold,
 * which keeps FMayHold, the set of states the device may be in. mayHoldText turns that set into
 * the failure message, and the reset store records the device by serial number and slave address
 * with its first backup. FUnit is set by the read and FLink/FNewLink by Apply; the reset
 * bookkeeping depends on both.
 */
#include "QuickConfigDevice.h"

#include "Trace.h"
#include "WaitBoxes.h"
#include "app_info.h"
#include "dm_AccessQueue.h"
#include "header.h"
#include "pd_dailylog.h"
#include "pd_middle_rv5.h"
#include "pd_modbus.h"
#include "pd_modbusutils.h"
#include "pd_portsettings.h"
#include "pd_suimsg.h"
#include "pd_utils.h"
#include "pd_viewrules.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <array>

namespace {

// Serves as both the queue's name and the owner name of every request the wizard puts on it.
const QString kWizard = QStringLiteral("WIZARD");
const QString kBackupFolder = QStringLiteral("Config Backup Files/");
// The slave address a device answers at on its factory defaults (at kDefaultConfigBaud).
constexpr int kDefaultSlaveAddress = 1;

// Throws instead of returning null, so a missing master fails the current step through the same
// error path as a failed request.
TpdModbus& master()
{
    if (!Modbus)
        throw EModbusError(QStringLiteral("<TdlgQuickConfigRV5> No Modbus master"));
    return *Modbus;
}

// Throws when no device is connected, for the same reason as master().
TMiddleTier& tier()
{
    if (!MiddleTier)
        throw EModbusError(QStringLiteral("<TdlgQuickConfigRV5> No device connected"));
    return *MiddleTier;
}

// Decided from the globals on every call, so it follows whatever firmware is connected at that
// moment.
bool quietAddressWrites()
{
    return QuietAddressWrites(DeviceFirmwareVersion, ExtAddressingEnabled);
}

// The master's retry count for one write, restored on every way out.
class TRetriesScope
{
  public:
    // Saves the master's count before overriding it; the destructor puts it back even when the
    // write throws.
    TRetriesScope(TpdModbus& m, int retries) : FMaster(m), FSaved(m.Retries())
    {
        FMaster.SetRetries(retries);
    }
    ~TRetriesScope() { FMaster.SetRetries(FSaved); }
    TRetriesScope(const TRetriesScope&) = delete;
    TRetriesScope& operator=(const TRetriesScope&) = delete;

  private:
    TpdModbus& FMaster;
    int FSaved;
};

// A write that firmware 1.06 with extended addressing may answer at its new settings or not at
// all: without retries, its failure traced and dropped.
template <class F> void quietWrite(const char* what, F&& write)
{
    // Without quiet writes, the write keeps its normal retries and its error reaches the caller.
    if (!quietAddressWrites()) {
        write();
        return;
    }
    // With no retries, a write that gets no answer fails after one attempt instead of being
    // repeated at settings the device may already have left.
    TRetriesScope retries(master(), 0);
    try {
        // Only EModbusError is swallowed; any other exception still leaves, and the retry count is
        // restored on the way out.
        write();
    } catch (const EModbusError& e) {
        Trace::Send(QStringLiteral("%1 (no answer expected): %2")
                        .arg(QString::fromLatin1(what), e.message()));
    }
}

// The wait box shows for the scope's life.
class TWaitScope
{
  public:
    // The box is hidden in the destructor, so an exception thrown inside the scope does not leave
    // it showing.
    TWaitScope(TWaitBox2aDialog& box, const QString& msg) : FBox(box) { FBox.ShowWait(msg); }
    ~TWaitScope() { FBox.HideWait(); }
    TWaitScope(const TWaitScope&) = delete;
    TWaitScope& operator=(const TWaitScope&) = delete;

  private:
    TWaitBox2aDialog& FBox;
};

// Events are pumped between maps but not before the first. For example, {100, 200} reads 100,
// pumps events, then reads 200.
void readRanges(std::initializer_list<int> maps)
{
    bool first = true;
    for (const int map : maps) {
        if (!first)
            QCoreApplication::processEvents();
        first = false;
        tier().Read_MapRange(map);
    }
}

QString backupFolder()
{
    // Without AppInfo, the folder falls back to the home folder, giving the home path + "/Config
    // Backup Files/".
    return (AppInfo ? AppInfo->DataDir : QDir::homePath() + u'/') + kBackupFolder;
}

// The way back named after the device was reset: this run's backup, and the one from before
// the wizard first reset the device when an earlier run did.
QString backupFilesText(const TQuickConfigApplyResult& result)
{
    // One file is named when no earlier run's backup differs from this run's; otherwise both are
    // named, the first backup listed first.
    if (result.FirstBackupFile.isEmpty())
        return Format(QStringLiteral("Its earlier configuration is saved in\r%s\rLoad that file "
                                     "into the device to restore it, or run the wizard again."),
                      QDir::toNativeSeparators(result.BackupFile));
    return Format(QStringLiteral("Its configuration from before the wizard first reset it is "
                                 "saved in\r%s\rIts configuration at the start of this run is "
                                 "saved in\r%s\rLoad one of these files into the device to "
                                 "restore it, or run the wizard again."),
                  QDir::toNativeSeparators(result.FirstBackupFile),
                  QDir::toNativeSeparators(result.BackupFile));
}

} // namespace

const std::vector<TQuickConfigPlanStep>& QuickConfigApplyPlan()
{
    // The steps run in this order; WizardDone is the only step that runs without a session.
    static const std::vector<TQuickConfigPlanStep> plan{
        {TQuickConfigStep::ConfigBackup, QStringLiteral("CONFIGBACKUP"), true},
        {TQuickConfigStep::LoadDefaults, QStringLiteral("LOADDEFAULTS"), true},
        {TQuickConfigStep::ApplyWizard, QStringLiteral("APPLYWIZARD"), true},
        {TQuickConfigStep::WizardDone, QStringLiteral("WIZARDDONE"), false},
    };
    return plan;
}

QString ConfigBackupFileName(const QDateTime& when)
{
    // The stamp is twelve digits, down to the second, so two backups within the same second get
    // one name, and Queued_MakeConfigBackup refuses the second.
    return QStringLiteral("config%1.rv5").arg(when.toString(QStringLiteral("yyMMddHHmmss")));
}

TQuickConfigDevice::TQuickConfigDevice() : FWaitBox(std::make_unique<TWaitBox2aDialog>()) {}

TQuickConfigDevice::~TQuickConfigDevice()
{
    // Shuts down the queue if a run is still open.
    EndRun();
}

void TQuickConfigDevice::BeginRun()
{
    DiskLog(QStringLiteral("Launch Config Wizard"));
    FNew.Clear();
    FUnit = {};
    FBackupFile.clear();
    // Any baud session of the device ends, so that the wizard talks at the device's own rate.
    master().CloseSessionAuto(kExpressNode, CommandRegister, kCmdCloseBaudSession);
    // Any earlier run's queue is shut down before the new one replaces it.
    EndRun();
    FQueue = std::make_unique<TdmAccessQueue>();
    FQueue->QueueName = kWizard;
    FQueue->SessionsSuspended = true;
}

void TQuickConfigDevice::EndRun()
{
    if (!FQueue)
        return;
    FQueue->ShutdownQueue();
    // A nested loop may still be inside one of its requests.
    FQueue.release()->deleteLater();
}

bool TQuickConfigDevice::performStep(const QString& operation, bool needsSession,
                                     const std::function<void()>& body)
{
    // Without BeginRun there is no queue, and the step counts as not done.
    if (!FQueue)
        return false;
    bool done = false;
    FQueue->PerformAccess(
        this, kWizard, operation,
        [&](QObject*, TQueueArgument&) {
            // done becomes true only when body returns normally. A callback the queue never runs,
            // or one that throws, leaves it false.
            done = false;
            body();
            done = true;
        },
        1, 0, needsSession);
    return done;
}

std::optional<TQuickConfigValues>
TQuickConfigDevice::ReadDeviceConfiguration(const TQuickConfigValues& defaults)
{
    bool done = false;
    {
        // The wait box is scoped to the read alone, so it is gone before the values are built or
        // any trace is sent.
        TWaitScope wait(*FWaitBox, QStringLiteral("Reading Device Configuration"));
        done = performStep(QStringLiteral("SYNCWIZARD"), true, [this] { Queued_ReadWizardData(); });
    }
    if (!done)
        return std::nullopt;
    // Reached only after the read completed, so the table holds what the device sent.
    TQuickConfigValues values = FillWizardValues(tier(), defaults);
    FUnit = UnitAtLink(values.SerialNo);
    // A remembered reset stays in force only while its backup file exists.
    if (const auto backup = Resets().Backup(FUnit)) {
        if (QFileInfo(*backup).isFile()) {
            Trace::Send(QStringLiteral("Device %1 was reset by an earlier run; its configuration "
                                       "from before is saved in %2")
                            .arg(FUnit.SerialNo, *backup));
        } else {
            // Without that file there is nothing left to name as the way back.
            Trace::Send(QStringLiteral("Device %1 was reset by an earlier run; its backup %2 is "
                                       "gone and the device is no longer counted as reset")
                            .arg(FUnit.SerialNo, *backup));
            Resets().Forget(FUnit);
        }
    }
    return values;
}

QString TQuickConfigDevice::ResetStoreFile()
{
    // Before the program knows its data folder the memory lives only in the running program.
    return AppInfo ? QuickConfigResetStoreFile(backupFolder()) : QString();
}

TQuickConfigUnit TQuickConfigDevice::UnitAtLink(const QString& serialNo)
{
    // Port 0 stands in when there is no master.
    return {serialNo, Modbus ? Modbus->ComPort() : 0, ConnectedSlaveAddress};
}

TQuickConfigResetStore& TQuickConfigDevice::Resets()
{
    // Each data folder has its store beside its backups.
    if (const QString file = ResetStoreFile(); !FResets || FResets->FileName() != file)
        FResets.emplace(file);
    return *FResets;
}

void TQuickConfigDevice::markReset()
{
    // Skipped when the run has no serial number, for example when no read completed.
    if (!FUnit.SerialNo.isEmpty())
        Resets().Remember(FUnit, FBackupFile);
}

void TQuickConfigDevice::rememberWhereItMayAnswer()
{
    // Only a device the store already counts as reset is recorded again, under the slave address
    // of each state it may hold. States placed at the link repeat FUnit's own address.
    const auto first = Resets().Backup(FUnit);
    if (!first)
        return;
    for (const TQuickConfigHolding h : FMayHold) {
        TQuickConfigUnit there = FUnit;
        there.SlaveAddress = placeOf(h).SlaveAddress;
        Resets().Remember(there, *first);
    }
}

void TQuickConfigDevice::Queued_ReadWizardData()
{
    THourGlass hourGlass;
    // The table's address is set before the reads, so they go to the address the program is
    // connected at.
    tier().FSlaveAddress = ConnectedSlaveAddress;
    readRanges({100, 200, 201, 300, 301, 1007});
}

void TQuickConfigDevice::QueueSyncTime()
{
    // Nothing is queued during Apply, so no time sync runs between its steps.
    if (!FQueue || FApplying)
        return;
    FQueue->AddToDeviceAccessQueue(
        this, kWizard, QStringLiteral("SYNCTIME"),
        [this](QObject*, TQueueArgument&) { Queued_SyncToComputerTime(); }, 1, 0, true);
}

void TQuickConfigDevice::Queued_SyncToComputerTime()
{
    tier().SyncToComputerTime();
    UI().PlaySound(QStringLiteral("wavSendData"));
}

QString TQuickConfigDevice::BackupFilePath() const
{
    return backupFolder() + ConfigBackupFileName(Now());
}

void TQuickConfigDevice::Queued_MakeConfigBackup(const QString& file)
{
    TWaitScope wait(*FWaitBox, QStringLiteral("Making Configuration Backup"));
    // The folder is created first, so the existence check and the save see the final location.
    TAppInfo::ForceFolder(QFileInfo(file).path() + u'/');
    // Each backup may be the only copy of what the device held at its time.
    if (QFileInfo::exists(file))
        throw EInOutError(QStringLiteral("A file of that name already exists; the wizard does not "
                                         "replace an earlier backup."));
    // Only this tier type can write a configuration file; any other tier fails the step before
    // anything is written.
    auto* device = dynamic_cast<TMiddle_RVDESK*>(&tier());
    if (!device)
        throw EInOutError(QStringLiteral("The connected device keeps no configuration file."));
    device->SaveConfigFile(file, false);
}

void TQuickConfigDevice::Queued_LoadFactoryDefaults()
{
    TWaitScope wait(*FWaitBox, QStringLiteral("Loading Defaults"));
    TpdModbus& m = master();
    // Uses the lower of the negotiated and device rates when that lower rate is positive. For
    // example, negotiated 9600 and device 19200 give 9600; negotiated 0 and device 19200 give
    // 19200.
    const int linkBaud = std::min(NegotiatedBaud, DeviceBaud) > 0
                             ? std::min(NegotiatedBaud, DeviceBaud)
                             : DeviceBaud;
    // Not halved by "-MAKEERRORTIMEOUT": the switch shortens the time-out the queue sets for its
    // requests, and this exchange names its own.
    const int t = ResponseTimeoutAt(linkBaud);
    const auto confirmed = [](bool loaded) {
        if (!loaded)
            throw EModbusError(QStringLiteral(
                "<TdlgQuickConfigRV5> The device did not confirm loading its defaults"));
    };
    // From here on the device may hold its defaults, whatever the answer.
    markReset();
    // An address above 255 on quiet firmware uses the no-response form. Since no answer can settle
    // the state, DefaultsAtNode1 is only added and never replaces the set.
    if (quietAddressWrites() && ConnectedSlaveAddress > 255) {
        mayMoveTo(TQuickConfigHolding::DefaultsAtNode1);
        // A false confirmation throws, so it ends the step exactly like an unanswered request.
        confirmed(m.LoadDefaultConfigNoResponse(ConnectedSlaveAddress, CommandRegister,
                                                kCmdLoadDefaultConfig, t + 500));
    } else {
        sendToHold(TQuickConfigHolding::DefaultsAtNode1, [&] {
            confirmed(m.LoadDefaultConfigWithTimeout(ConnectedSlaveAddress, CommandRegister,
                                                     kCmdLoadDefaultConfig, kDefaultConfigBaud,
                                                     t + 500, m.Retries()));
        });
    }
    DelayWithMessages(500);
    DiskLog(QStringLiteral("Load Factory Defaults"));
    Trace::Send(QStringLiteral("Reload slave addr and baud rate"));
    // The device's defaults.
    PowerMode = 1;
    BusDelay = 10;
    // The rest of the step runs at the defaults' rate, with its time-out (not halved either).
    m.SetTimeout(ResponseTimeoutAt(kDefaultConfigBaud));
    // The device now answers as node 1 at 9600 baud: give it back the link's address and rate.
    const std::array<std::uint16_t, 2> words{
        std::uint16_t(ConnectedSlaveAddress),
        std::uint16_t(std::max(0, BaudRateToIndex(DeviceBaud)))};
    // The restore is addressed to node 1 at the defaults' rate, where the device answers after
    // loading its defaults.
    m.SetBaud(kDefaultConfigBaud);
    // On quiet firmware an unanswered restore leaves Defaults added to FMayHold and the step
    // continues. On other firmware the failure ends the step.
    quietWrite("Slave address restore", [&] {
        sendToHold(TQuickConfigHolding::Defaults, [&] {
            m.WriteWordValues(kDefaultSlaveAddress, SlaveAddressRegister, words, 1, true);
        });
    });
    DelayWithMessages(250);
    if (FQueue)
        FQueue->AgeLastAccess();
    // The program returns to the link's rate before reading, because after the restore the device
    // should answer there.
    m.SetBaud(DeviceBaud);
    // The table now holds the device's defaults.
    readRanges({100, 200, 201, 300, 301});
    // Reached only after the link answered the reads, which rules out DefaultsAtNode1 when node 1
    // at 9600 is not the link.
    answeredAtLink();
}

void TQuickConfigDevice::Queued_ApplyWizardSettings(const TQuickConfigValues& values)
{
    TWaitScope wait(*FWaitBox, QStringLiteral("Applying Settings"));
    DiskLog(QStringLiteral("Apply Wizard Settings"));
    TMiddleTier& t = tier();
    // Puts the wizard's values into the tier's table and returns the link settings stored there.
    const TQuickConfigCommSettings stored = StoreWizardValues(t, values);
    // Recorded again on every attempt, a Retry included, so that the take-over follows what the
    // device got.
    FNew.Clear();
    FNew.Record(stored.SlaveAddress, stored.Baud, stored.PowerMode);
    // Map 100 is written last. Writing it earlier would move the device to the new address and
    // rate before the remaining maps reached it at the link.
    for (const int map : {200, 201, 300, 301}) {
        sendToHold(TQuickConfigHolding::PartOfNew, [&] { t.Write_MapRange(map); });
        DelayWithMessages(100);
    }
    // Map 1007 is written through the EEPROM form, unlike the other maps.
    sendToHold(TQuickConfigHolding::AllButLastWrite, [&] { t.Write_MapRangeEEPROM(1007); });
    DelayWithMessages(100);
    // Map 100 holds the slave address and baud rate: once it is taken, the device answers at
    // the new ones.
    quietWrite("Map 100 write",
               [&] { sendToHold(TQuickConfigHolding::AllNew, [&] { t.Write_MapRange(100); }); });
    DelayWithMessages(100);
    if (AccessQueue)
        AccessQueue->StampLastAccess();
}

void TQuickConfigDevice::applyNewCommSettings()
{
    // Switches the program to the recorded settings before the success message is shown.
    TakeOverPendingLink(FNew, MiddleTier);
    // The wizard's "none" stays -1 (the take-over leaves 0 for address and baud rate).
    FNew.Clear();
    QCoreApplication::processEvents();
}

void TQuickConfigDevice::Queued_WizardDone()
{
    applyNewCommSettings();
    DiskLog(QStringLiteral("Apply Config Wizard"));
    MsgInformation(QStringLiteral("Device successfully configured"));
}

TQuickConfigApplyResult TQuickConfigDevice::RunApplySequence(const TQuickConfigValues& values)
{
    TQuickConfigApplyResult result;
    // A nested call or a call without a queue returns at once with Done false, no message shown
    // and FailedStep left at ConfigBackup.
    if (FApplying || !FQueue)
        return result;
    // Clears FApplying on every way out, exceptions included.
    struct TApplyingScope
    {
        bool& flag;
        explicit TApplyingScope(bool& f) : flag(f) { flag = true; }
        ~TApplyingScope() { flag = false; }
    } applying(FApplying);

    QString backup;
    FBackupFile.clear();
    // Snapshot of the link at the start; every state without a place of its own is placed here.
    FLink = {ConnectedSlaveAddress, DeviceBaud};
    // An index outside the table keeps the current rate; for example, BaudIndex -1 gives
    // DeviceBaud.
    FNewLink = {values.ModbusAddress,
                values.BaudIndex >= 0 && size_t(values.BaudIndex) < BaudRateTable.size()
                    ? BaudRateTable[size_t(values.BaudIndex)]
                    : DeviceBaud};
    FMayHold = {TQuickConfigHolding::Earlier};
    for (const TQuickConfigPlanStep& step : QuickConfigApplyPlan()) {
        // Set before the step runs, so a failure names that step. After a full run it is left at
        // WizardDone.
        result.FailedStep = step.Step;
        if (OnStep)
            OnStep(step.Step);
        QString reason;
        bool done = false;
        try {
            done = performStep(step.Operation, step.NeedsSession, [&] {
                switch (step.Step) {
                case TQuickConfigStep::ConfigBackup:
                    backup = BackupFilePath();
                    Queued_MakeConfigBackup(backup);
                    FBackupFile = result.BackupFile = backup;
                    break;
                case TQuickConfigStep::LoadDefaults:
                    Queued_LoadFactoryDefaults();
                    break;
                case TQuickConfigStep::ApplyWizard:
                    Queued_ApplyWizardSettings(values);
                    break;
                case TQuickConfigStep::WizardDone:
                    Queued_WizardDone();
                    break;
                }
            });
        } catch (const std::exception& e) {
            // A silent abort leaves the message without a reason; any other std::exception
            // supplies its text. Exceptions not derived from std::exception are not caught here.
            if (const auto* ex = dynamic_cast<const Exception*>(&e); ex && ex->isSilentAbort())
                reason.clear(); // the user answered Abort to the communication problem
            else
                reason = ExceptionMessage(e);
        }
        if (done)
            continue;
        Trace::Send(QStringLiteral("Config Wizard stopped at %1").arg(step.Operation));
        DiskLogFmt(QStringLiteral("Config Wizard stopped at %s"), step.Operation);
        // Runs before the first backup is looked up, so the extra addresses are stored with it.
        rememberWhereItMayAnswer();
        // When the store names this run's own backup, as on a first failed run, only one file is
        // named.
        if (const auto first = Resets().Backup(FUnit); first && *first != result.BackupFile)
            result.FirstBackupFile = *first;
        const QString wayBack = backupFilesText(result);
        const QString because = reason.isEmpty() ? QString() : QStringLiteral(":\r") + reason;
        switch (step.Step) {
        case TQuickConfigStep::ConfigBackup:
            // This failure happens before any reset, so no way back is offered.
            MsgError(Format(QStringLiteral("The configuration backup could not be saved to\r%s%s"
                                           "\r\rThe device was not changed."),
                            QDir::toNativeSeparators(backup),
                            reason.isEmpty() ? QString() : QStringLiteral("\r\r") + reason));
            break;
        case TQuickConfigStep::LoadDefaults:
            MsgError(Format(QStringLiteral("Loading the factory defaults did not complete%s.\r\r%s"
                                           "\r\r%s"),
                            because, mayHoldText(), wayBack));
            break;
        case TQuickConfigStep::ApplyWizard:
        case TQuickConfigStep::WizardDone:
            MsgError(Format(QStringLiteral("Writing the new settings did not complete%s.\r\r%s"
                                           "\r\r%s"),
                            because, mayHoldText(), wayBack));
            break;
        }
        return result;
    }
    // The device holds a configuration again.
    Resets().Forget(FUnit);
    result.Done = true;
    return result;
}

void TQuickConfigDevice::sendToHold(TQuickConfigHolding after, const std::function<void()>& send)
{
    // added records whether this attempt put the state in. A Retry that finds it already there
    // keeps it even if the device refuses.
    const bool added = FMayHold.insert(after).second;
    const TpdModbus& m = master();
    const TpdModbus::TSendMark mark = m.SendMark();
    try {
        send();
    } catch (...) {
        // For example, with FMayHold {Defaults} and target PartOfNew: a refusal leaves {Defaults},
        // no answer leaves {Defaults, PartOfNew}, and an answer gives {PartOfNew}.
        if (added && m.RefusedEverySendSince(mark))
            FMayHold.erase(after);
        throw;
    }
    holds(after);
}

TQuickConfigDevice::TAddressAndRate TQuickConfigDevice::placeOf(TQuickConfigHolding h) const
{
    // Only DefaultsAtNode1 and AllNew are placed away from the link.
    switch (h) {
    case TQuickConfigHolding::DefaultsAtNode1:
        return {kDefaultSlaveAddress, kDefaultConfigBaud};
    case TQuickConfigHolding::AllNew:
        return FNewLink;
    case TQuickConfigHolding::Earlier:
    case TQuickConfigHolding::Defaults:
    case TQuickConfigHolding::PartOfNew:
    case TQuickConfigHolding::AllButLastWrite:
        break;
    }
    return FLink;
}

void TQuickConfigDevice::answeredAtLink()
{
    // When the link itself is node 1 at 9600, DefaultsAtNode1 stays, since it shares the link's
    // place.
    std::erase_if(FMayHold, [this](TQuickConfigHolding h) { return placeOf(h) != FLink; });
}

QString TQuickConfigDevice::mayHoldText() const
{
    const auto at = [](TAddressAndRate where) {
        return QStringLiteral("slave address %1 and %2 baud")
            .arg(where.SlaveAddress)
            .arg(where.Baud);
    };
    const QString atLink = at(FLink);
    // The word "new" marks only the part that differs from the link.
    QString atNew = FNewLink.SlaveAddress == FLink.SlaveAddress
                        ? QStringLiteral("slave address %1").arg(FNewLink.SlaveAddress)
                        : QStringLiteral("the new slave address %1").arg(FNewLink.SlaveAddress);
    atNew += FNewLink.Baud == FLink.Baud
                 ? QStringLiteral(" and %1 baud").arg(FNewLink.Baud)
                 : QStringLiteral(" and the new rate of %1 baud").arg(FNewLink.Baud);
    QStringList states;
    for (const TQuickConfigHolding h : FMayHold) {
        QString state;
        switch (h) {
        case TQuickConfigHolding::Earlier:
            state = QStringLiteral("the configuration it held before this Apply, at ") + atLink;
            break;
        case TQuickConfigHolding::DefaultsAtNode1:
            state = QStringLiteral("its factory defaults at ") + at(placeOf(h));
            break;
        case TQuickConfigHolding::Defaults:
            state = QStringLiteral("its factory defaults at ") + atLink;
            break;
        case TQuickConfigHolding::PartOfNew:
            state =
                QStringLiteral("its factory defaults with part of the new settings, at ") + atLink;
            break;
        case TQuickConfigHolding::AllButLastWrite:
            state = QStringLiteral("all of the new settings but those of the last write (slave "
                                   "address, baud rate, power mode and contract hour), at ") +
                    atLink;
            break;
        case TQuickConfigHolding::AllNew:
            state = QStringLiteral("all of the new settings at ") + atNew;
            break;
        }
        // At the factory link the defaults at slave address 1 and those at the link's address
        // are one state.
        if (!states.contains(state))
            states << state;
    }
    // One state is stated as fact; several are joined as alternatives.
    QString text = states.size() == 1
                       ? QStringLiteral("The device holds %1.").arg(states.front())
                       : QStringLiteral("The device may now hold %1.").arg(states.join(", or "));
    // The hint is added only when some state would have the device answer away from the link.
    if (std::any_of(FMayHold.begin(), FMayHold.end(),
                    [this](TQuickConfigHolding h) { return placeOf(h) != FLink; }))
        text += QStringLiteral(" The program still talks to it at %1; Express Connect finds the "
                               "device wherever it answers.")
                    .arg(atLink);
    return text;
}

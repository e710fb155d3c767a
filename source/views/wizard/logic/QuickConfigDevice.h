#pragma once
// The configuration wizard's device work, without widgets: the private access queue "WIZARD"
// (sessions suspended) that lives for one run, reading the device's configuration, and Apply as
// four steps on that queue, each started only after the one before succeeded: the configuration
// backup, the factory defaults with the link's address and baud rate restored, the wizard's
// settings, and taking over the new link settings. A step that fails ends Apply with a message
// that names every state the device may be in, with its address and rate: a request that got no
// answer may have been taken all the same, so what it would have done counts as well, until an
// answer tells; one the device refused with a Modbus exception was not. Every Apply backs the
// device up before it resets it, so whatever the device holds (set up by hand after a failed run,
// say) has a file. Once the defaults were sent the device is remembered as reset, by the serial
// number the run read, in a file beside the backups that outlives the program (a device without a
// serial number of its own only while the program runs, by its port and slave address as well, and
// by each other address a failed Apply may have left it at), until an Apply on it succeeds, a
// configuration file is loaded into it or its first backup is gone: while it is, the messages of a
// failed Apply name both that first backup and this run's.
#include "QuickConfigModel.h"
#include "QuickConfigResetStore.h"
#include "pd_pendinglink.h"

#include <QDateTime>
#include <QObject>
#include <functional>
#include <memory>
#include <optional>
#include <set>

class TdmAccessQueue;
class TWaitBox2aDialog;

// The Apply steps, in order, with their queue operations.
enum class TQuickConfigStep { ConfigBackup, LoadDefaults, ApplyWizard, WizardDone };
struct TQuickConfigPlanStep
{
    TQuickConfigStep Step;
    QString Operation;
    bool NeedsSession;
};
const std::vector<TQuickConfigPlanStep>& QuickConfigApplyPlan();

// What the device may hold once Apply has sent it the defaults, in the order Apply gets there.
enum class TQuickConfigHolding {
    Earlier,         // what it held at the start of Apply, at the link's address and rate
    DefaultsAtNode1, // its factory defaults, at slave address 1 and 9600 baud
    Defaults,        // its factory defaults at the link's address and rate
    PartOfNew,       // its defaults with part of the new settings, at the link's address and rate
    AllButLastWrite, // the new settings but those of map 100, at the link's address and rate
    AllNew,          // all of the new settings, at the new address and rate
};

// "config" + yymmddhhnnss + ".rv5".
QString ConfigBackupFileName(const QDateTime& when);

// How an Apply ended.
struct TQuickConfigApplyResult
{
    bool Done = false;
    // The step that did not complete (meaningful when not Done).
    TQuickConfigStep FailedStep = TQuickConfigStep::ConfigBackup;
    // This run's backup: the device's configuration at the start of the run (empty when none
    // was written).
    QString BackupFile;
    // The backup from before the wizard first reset the device, when an earlier run did (empty
    // otherwise).
    QString FirstBackupFile;
};

class TQuickConfigDevice : public QObject
{
    Q_OBJECT
  public:
    TQuickConfigDevice();
    ~TQuickConfigDevice() override;

    // The start of a run: the daily-log line, the new link settings and the run's device
    // cleared, every baud session on the line closed, and the private queue made.
    void BeginRun();
    // The private queue shut down and freed (every way out of a run).
    void EndRun();
    TdmAccessQueue* Queue() const { return FQueue.get(); }

    // "SYNCWIZARD", performed at once under the wait box "Reading Device Configuration"; the
    // values from the table afterwards. Raises what the queue raises (EHMI_Abort on Abort).
    // Nothing when the read did not complete (the user cancelled the communication problem).
    // A device that an earlier run reset counts as reset in this run, with that run's backup,
    // while that backup is there.
    std::optional<TQuickConfigValues> ReadDeviceConfiguration(const TQuickConfigValues& defaults);

    // The devices the wizard reset and no Apply has configured since, with the backups from
    // before their first reset: the store of the program's data folder, and the units without a
    // serial number of their own that this program run reset.
    TQuickConfigResetStore& Resets();
    // The device with the serial number, at the port and slave address the program reaches now.
    static TQuickConfigUnit UnitAtLink(const QString& serialNo);
    // The file that remembers reset devices: "ResetDevices.txt" beside the backups (empty while
    // the program has no data folder).
    static QString ResetStoreFile();
    // "SYNCTIME", queued.
    void QueueSyncTime();

    // Apply: the four steps in turn; stops at the first that does not complete and tells the
    // user (naming the backup files and the device's state).
    TQuickConfigApplyResult RunApplySequence(const TQuickConfigValues& values);
    // True while RunApplySequence runs.
    bool Applying() const { return FApplying; }

    // --- The callbacks ---
    void Queued_ReadWizardData();
    void Queued_SyncToComputerTime();
    // The backup's full path: "Config Backup Files/" of the data folder, then the name by Now.
    QString BackupFilePath() const;
    // Raises when the file could not be written (nothing is left behind) or already exists.
    void Queued_MakeConfigBackup(const QString& file);
    void Queued_LoadFactoryDefaults();
    void Queued_ApplyWizardSettings(const TQuickConfigValues& values);
    void Queued_WizardDone();

    // The new link settings of the last stored values (-1: none).
    TPendingLink FNew;

    // The clock of the backup's name (tests set a fixed one).
    std::function<QDateTime()> Now = [] { return QDateTime::currentDateTime(); };
    // Called on every step start (tests look at the dialog meanwhile).
    std::function<void(TQuickConfigStep)> OnStep;
    // The wait box of the run (dlgWaitbox).
    TWaitBox2aDialog& WaitBox() { return *FWaitBox; }

  private:
    // One step on the queue, performed at once; true when its callback ran to its end.
    bool performStep(const QString& operation, bool needsSession,
                     const std::function<void()>& body);
    void applyNewCommSettings();
    // A request that would leave the device holding `after` is under way: until its answer
    // comes, the device may hold what it held or that (a request may be taken and its answer
    // lost).
    void mayMoveTo(TQuickConfigHolding after) { FMayHold.insert(after); }
    // An answer tells what the device holds.
    void holds(TQuickConfigHolding now) { FMayHold = {now}; }
    // Sends a request that would leave the device holding `after` (mayMoveTo, then holds once it
    // is answered). A request the device refused (the master tells that every frame of it was
    // answered with a Modbus exception) was not carried out: what this attempt added is taken
    // back, but not what an earlier attempt of the step, before a Retry, may have done.
    void sendToHold(TQuickConfigHolding after, const std::function<void()>& send);
    // The device answered at the link's address and rate: it holds nothing that would have moved
    // it elsewhere.
    void answeredAtLink();
    // The sentences of a failed Apply's message that say what the device may hold.
    QString mayHoldText() const;
    // The run's device counts as reset from here on.
    void markReset();
    // After a failed Apply: the run's device, when it counts as reset, is remembered under each
    // slave address it may answer at, so that a run on it there finds its first backup.
    void rememberWhereItMayAnswer();

    std::unique_ptr<TdmAccessQueue> FQueue;
    std::unique_ptr<TWaitBox2aDialog> FWaitBox;
    bool FApplying = false;
    // The run's device by its serial number (empty when the device did not tell it) and where
    // the program reached it, and this run's backup of it.
    TQuickConfigUnit FUnit;
    QString FBackupFile;
    // A slave address and baud rate.
    struct TAddressAndRate
    {
        int SlaveAddress = 0;
        int Baud = 0;
        bool operator==(const TAddressAndRate&) const = default;
    };
    // Where the device answers while it holds h.
    TAddressAndRate placeOf(TQuickConfigHolding h) const;
    // During Apply: the link the program talks to the device at, the new settings' address and
    // rate, and what the device may hold as far as its answers tell.
    TAddressAndRate FLink;
    TAddressAndRate FNewLink;
    std::set<TQuickConfigHolding> FMayHold;
    // The devices reset and not configured since; made on first use, and again for another
    // data folder.
    std::optional<TQuickConfigResetStore> FResets;
};

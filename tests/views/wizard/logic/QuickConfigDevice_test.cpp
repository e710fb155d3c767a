// The wizard's device work against the simulated RV-500: reading, the Apply steps in order, the
// backup file, the stops when a step fails, and taking over the new link settings.
#include "QuickConfigDevice.h"
#include "QuickConfigSimFixture.h"

#include "Trace.h"
#include "dm_AccessQueue.h"
#include "modbus/TraceRecorder.h"
#include "pd_configfile.h"
#include "pd_middle_rv5_regmaps.h"
#include "pd_valueaccessors.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <atomic>
#include <bit>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <utility>

namespace {

TSimFault silence()
{
    TSimFault f;
    f.Kind = TSimFault::TKind::Silence;
    f.Requests = -1;
    return f;
}

const QDateTime kBackupTime(QDate(2010, 7, 3), QTime(14, 5, 9));

// The device shows the fault from the first request on that writes (function $10) the registers
// from start, with first as its first word where one is given, or reads (function $03) them.
TSimFault faultFrom(TSimFault::TKind kind, std::uint8_t function, int start, int first = -1)
{
    TSimFault f;
    f.Kind = kind;
    f.Requests = -1;
    f.From = [function, start, first](const TSimRequest& r) {
        const auto word = [&](int at) {
            return r.Pdu.size() < at + 2
                       ? -1
                       : std::uint8_t(r.Pdu[at]) << 8 | std::uint8_t(r.Pdu[at + 1]);
        };
        return r.Function == function && word(1) == start && (first < 0 || word(6) == first);
    };
    return f;
}

class QuickConfigDeviceTest : public TQuickConfigSimTest
{
  protected:
    std::unique_ptr<TQuickConfigDevice> wizard;

    void TearDown() override
    {
        endProgram();
        TQuickConfigSimTest::TearDown();
    }
    TQuickConfigValues begin(int address = 1, int baud = 9600)
    {
        startDevice(address, baud);
        wizard = std::make_unique<TQuickConfigDevice>();
        wizard->Now = [] { return kBackupTime; };
        wizard->BeginRun();
        const auto values = wizard->ReadDeviceConfiguration({});
        EXPECT_TRUE(values);
        return values.value_or(TQuickConfigValues{});
    }
    QString backupPath() const
    {
        return AppInfo->DataDir + "Config Backup Files/config100703140509.rv5";
    }
    QString lastBox() { return ui->boxes.empty() ? QString() : ui->boxes.back().request.text; }
    // The last box ends by naming both backups of a unit reset before, the first one first.
    bool namesBothBackups(const QString& first, const QString& second)
    {
        return lastBox().endsWith(
            "\r\rIts configuration from before the wizard first reset it is saved in\r" +
            QDir::toNativeSeparators(first) +
            "\rIts configuration at the start of this run is saved in\r" +
            QDir::toNativeSeparators(second) +
            "\rLoad one of these files into the device to restore it, or run the wizard again.");
    }
    int defaultLoads() { return device().DefaultLoads; }
    int backups() const
    {
        return int(QDir(AppInfo->DataDir + "Config Backup Files").entryList({"*.rv5"}).size());
    }
    // The device goes silent when the step starts.
    void failAt(TQuickConfigStep failing)
    {
        sim->ClearFaults();
        wizard->OnStep = [this, failing](TQuickConfigStep step) {
            if (step == failing)
                sim->InjectFault(silence());
        };
    }
    // The next run of the wizard on the device as the link stands.
    TQuickConfigValues newRun()
    {
        wizard->EndRun();
        sim->ClearFaults();
        wizard->BeginRun();
        const auto read = wizard->ReadDeviceConfiguration({});
        EXPECT_TRUE(read);
        return read.value_or(TQuickConfigValues{});
    }
    // The program ends: the wizard and what it remembered while it ran are gone.
    void endProgram()
    {
        wizard.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // A case of its own: the program ended and no backup left in the data folder.
    void startAnew()
    {
        endProgram();
        if (AppInfo)
            QDir(AppInfo->DataDir + "Config Backup Files").removeRecursively();
    }
    // The program ends and starts again: a new wizard, the same data folder.
    void restartProgram()
    {
        endProgram();
        wizard = std::make_unique<TQuickConfigDevice>();
    }
    // The contract hour a configuration file holds (the image's word 13).
    static int backupContractHour(const QString& file)
    {
        QFile f(file);
        if (!f.open(QIODevice::ReadOnly))
            return -1;
        const QByteArray bytes = f.readAll();
        const int at = ConfigFileHeaderSize + 2 * (10014 - 10001);
        if (bytes.size() < at + 2)
            return -1;
        return std::uint8_t(bytes[at]) << 8 | std::uint8_t(bytes[at + 1]);
    }
};

TEST_F(QuickConfigDeviceTest, TurbineRunWritesInOrderAfterTheBackupAndTheDefaults)
{
    TQuickConfigValues v = begin();
    EXPECT_EQ(v.WellName, "Sim Well 7");
    v.WellName = "A<B";
    v.PulseInput = false;
    v.KFactor = 250.5;
    v.KFactorDecimals = 1;
    v.FlowTotalDecimals = 1;
    v.FlowRateDecimals = 2;
    v.PulseDurationMs = 120;
    v.BaudIndex = 5;
    // The program's queue "MAIN" learns that the device was just spoken to.
    TdmAccessQueue mainQueue(master.get());
    mainQueue.Clock = [] { return qint64(987654); };
    AccessQueue = &mainQueue;
    const TQuickConfigApplyResult result = wizard->RunApplySequence(v);
    AccessQueue = nullptr;
    EXPECT_EQ(mainQueue.LastAccess, 987654);
    ASSERT_TRUE(result.Done) << lastBox().toStdString();
    EXPECT_EQ(result.BackupFile, backupPath());

    // The device's journal: the close of any session, the reads, the backup, the defaults, the
    // link settings to node 1 at 9600 baud, the re-read, the writes, the guarded EEPROM write of
    // the well name, map 100 last.
    const QStringList want{"252@9600 10 20001=60002",
                           "1@9600 03 10001",
                           "1@9600 03 12001",
                           "1@9600 03 12009",
                           "1@9600 03 13001",
                           "1@9600 03 13006",
                           "1@9600 03 32938",
                           "1@9600 03 32779",
                           "1@9600 03 32800",
                           "1@9600 10 20001=40000",
                           "1@9600 10 10010",
                           "1@9600 03 10001",
                           "1@9600 03 12001",
                           "1@9600 03 12009",
                           "1@9600 03 13001",
                           "1@9600 03 13006",
                           "1@9600 10 12001",
                           "1@9600 10 12009",
                           "1@9600 10 13001",
                           "1@9600 10 13006",
                           QString("1@9600 10 20001=%1").arg(EEPROMGuardWord),
                           "1@9600 10 32938",
                           "1@9600 10 10001"};
    const QStringList have = requests();
    EXPECT_EQ(MissingInOrder(have, want), "") << have.join("\n").toStdString();
    EXPECT_EQ(defaultLoads(), 1);
    EXPECT_TRUE(device().Violations.empty());

    // The stored values as the device holds them.
    EXPECT_EQ(sim->Register(12002), 3);  // 200;1031 = 4 - item
    EXPECT_EQ(sim->Register(12005), 1);  // 200;1034 = 3 - item
    EXPECT_EQ(sim->Register(13002), 12); // 300;1066 = ms div 10
    EXPECT_EQ(sim->Register(10008), 1);  // 100;1007: 9600 baud is low power
    EXPECT_EQ(sim->Register(12009), 1);  // 201;1037 linear
    EXPECT_EQ(sim->Register(12007), 1);  // 200;1036 turbine
    float k = 0;
    sim->WithDevice([&](TSimDevice& d) { k = SimGetFloat(d.Registers(), 12036); });
    EXPECT_EQ(k, 250.5f);
    std::vector<std::uint16_t> name;
    sim->WithDevice([&](TSimDevice& d) { name = SimWords(d.Registers(), 32938, 10); });
    EXPECT_EQ(name, (std::vector<std::uint16_t>{0x413C, 0x42FF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF,
                                                0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF}));

    // The backup holds the configuration from before the defaults.
    QFile backup(backupPath());
    ASSERT_TRUE(backup.open(QIODevice::ReadOnly));
    EXPECT_TRUE(backup.readAll().startsWith("RV-500 HDT 001"));

    EXPECT_EQ(lastBox(), "Device successfully configured");
    EXPECT_EQ(PowerMode, 1);
    EXPECT_EQ(DeviceBaud, 9600);
    const QString log = dailyLog();
    qsizetype at = 0;
    for (const char* line :
         {"Launch Config Wizard", "Load Factory Defaults", "Apply Wizard Settings",
          "Slave Addr: 1, Baud: 9600, Power: 1", "Apply Config Wizard"}) {
        const qsizetype found = log.indexOf(line, at);
        EXPECT_GE(found, 0) << line;
        at = std::max(at, found);
    }
}

TEST_F(QuickConfigDeviceTest, PulseRunKeepsTheLinkThroughTheDefaultsAndTakesTheNewOneOver)
{
    TQuickConfigValues v = begin(7, 19200);
    EXPECT_EQ(v.ModbusAddress, 7);
    v.PulseInput = true;
    v.PulseVolumeText = "0.25";
    v.PulseVolumeUnits = 2;
    v.ModbusAddress = 9;
    v.BaudIndex = 7; // 38400: high power
    ASSERT_TRUE(wizard->RunApplySequence(v).Done) << lastBox().toStdString();

    const QStringList have = requests();
    EXPECT_EQ(MissingInOrder(have, {"7@19200 10 20001=40000", "1@9600 10 10010", "7@19200 03 10001",
                                    "7@19200 10 12001", "7@19200 10 10001"}),
              "")
        << have.join("\n").toStdString();
    float factor = 0;
    sim->WithDevice([&](TSimDevice& d) { factor = SimGetFloat(d.Registers(), 12036); });
    EXPECT_EQ(factor, 4.0f);
    EXPECT_EQ(sim->Register(12007), 0); // pulse input
    EXPECT_EQ(sim->Register(12010), 2); // the pulse list's unit
    EXPECT_EQ(sim->Register(10008), 0); // high power

    // The program now talks to the device at its new address and rate.
    EXPECT_EQ(ConnectedSlaveAddress, 9);
    EXPECT_EQ(tier->FSlaveAddress, 9);
    EXPECT_EQ(DeviceBaud, 38400);
    EXPECT_EQ(NegotiatedBaud, 38400);
    EXPECT_EQ(PowerMode, 0);
    EXPECT_EQ(deviceBaud(), 38400);
    master->SetBaud(DeviceBaud);
    EXPECT_NO_THROW(tier->Read_MapRange(100));
    EXPECT_TRUE(dailyLog().contains("Slave Addr: 9, Baud: 38400, Power: 0"));
}

TEST_F(QuickConfigDeviceTest, AFailedBackupLeavesTheDeviceUntouched)
{
    TQuickConfigValues v = begin();
    // A file where the backup folder should be.
    QDir().mkpath(AppInfo->DataDir);
    writeFile(QString(AppInfo->DataDir + "Config Backup Files").mid(path("").size()), "x");
    const TQuickConfigApplyResult result = wizard->RunApplySequence(v);
    EXPECT_FALSE(result.Done);
    EXPECT_EQ(result.FailedStep, TQuickConfigStep::ConfigBackup);
    EXPECT_EQ(defaultLoads(), 0);
    EXPECT_FALSE(requests().join("\n").contains("=40000"));
    EXPECT_TRUE(lastBox().startsWith("The configuration backup could not be saved to\r" +
                                     QDir::toNativeSeparators(backupPath())))
        << lastBox().toStdString();
    EXPECT_TRUE(lastBox().contains("Config Backup Files")); // the reason names the folder
    EXPECT_TRUE(lastBox().endsWith("The device was not changed."));
    EXPECT_FALSE(wizard->Applying());

    // The device stops answering while the backup reads it: the prompt is cancelled.
    QFile::remove(AppInfo->DataDir + "Config Backup Files");
    wizard->OnStep = [&](TQuickConfigStep step) {
        if (step == TQuickConfigStep::ConfigBackup)
            sim->InjectFault(silence());
    };
    EXPECT_FALSE(wizard->RunApplySequence(v).Done);
    EXPECT_EQ(queueUi->shown.size(), 1u);
    EXPECT_EQ(defaultLoads(), 0);
    EXPECT_FALSE(QFile::exists(backupPath()));
    EXPECT_TRUE(lastBox().endsWith("The device was not changed."));
}

TEST_F(QuickConfigDeviceTest, AFailureAfterTheResetNamesTheDeviceStateAndTheBackup)
{
    TQuickConfigValues v = begin();
    wizard->OnStep = [&](TQuickConfigStep step) {
        if (step == TQuickConfigStep::ApplyWizard)
            sim->InjectFault(silence());
    };
    queueUi->answers = {mrAbort};
    const TQuickConfigApplyResult result = wizard->RunApplySequence(v);
    EXPECT_FALSE(result.Done);
    EXPECT_EQ(result.FailedStep, TQuickConfigStep::ApplyWizard);
    EXPECT_EQ(defaultLoads(), 1);
    EXPECT_TRUE(QFile::exists(backupPath()));
    EXPECT_TRUE(lastBox().contains("factory defaults")) << lastBox().toStdString();
    EXPECT_TRUE(lastBox().contains(QDir::toNativeSeparators(backupPath())));
    EXPECT_NE(lastBox(), "Device successfully configured");
}

TEST_F(QuickConfigDeviceTest, Firmware106WithExtendedAddressingExpectsNoAnswers)
{
    startDevice(300, 9600);
    DeviceFirmwareVersion = 1.06;
    ExtAddressingEnabled = true;
    master->SetRetries(2);
    wizard = std::make_unique<TQuickConfigDevice>();
    wizard->Now = [] { return kBackupTime; };
    wizard->BeginRun();
    auto v = wizard->ReadDeviceConfiguration({});
    ASSERT_TRUE(v);
    EXPECT_EQ(v->ModbusAddress, 300);
    // The device answers none of the link-setting writes.
    sim->WithDevice([](TSimDevice& d) {
        d.AddWriteHook([](TSimDevice&, const TSimRequest&, int start,
                          const std::vector<std::uint16_t>&) -> std::optional<TSimReply> {
            if (start <= 10010 && start >= 10001)
                return TSimReply::Silent();
            return std::nullopt;
        });
    });
    ASSERT_TRUE(wizard->RunApplySequence(*v).Done) << lastBox().toStdString();
    EXPECT_EQ(defaultLoads(), 1);
    EXPECT_EQ(master->Retries(), 2);
    EXPECT_TRUE(queueUi->shown.empty());
}

TEST_F(QuickConfigDeviceTest, PulseInputWritesAnUntouchedFactorBackAsReadAndAnEditedOneAsTyped)
{
    const TQuickConfigValues read = begin();
    struct Case
    {
        float factor;
        const char* shown;
        const char* typed;
    } cases[] = {
        {22000.0f, "0.000045", "0.0000455"}, {14500.0f, "0.000069", "0.00007"},
        {850.25f, "0.001176", "0.0012"},     {3.0f, "0.333333", "0.25"},
        {0.7925f, "1.26183", "1.25"},        {3000000.0f, "0.0000003", "0.0000004"},
    };
    const auto written = [&](float factor, const QString* typed) {
        sim->WithDevice([&](TSimDevice& d) { SimSetFloat(d.Registers(), 12036, factor); });
        tier->Read_MapRange(201);
        TQuickConfigValues v = FillWizardValues(*tier, read);
        v.PulseInput = true;
        if (typed)
            v.PulseVolumeText = *typed;
        if (const auto problem = ValidateWizardValues(v))
            ADD_FAILURE() << problem->Message.toStdString();
        else
            StoreWizardValues(*tier, v);
        tier->Write_MapRange(201);
        float k = 0;
        sim->WithDevice([&](TSimDevice& d) { k = SimGetFloat(d.Registers(), 12036); });
        return std::pair{std::bit_cast<std::uint32_t>(k), v.PulseVolumeText};
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.factor);
        const auto [untouched, shown] = written(c.factor, nullptr);
        EXPECT_EQ(shown, c.shown);
        EXPECT_EQ(untouched, std::bit_cast<std::uint32_t>(c.factor));
        const QString typed = QString::fromLatin1(c.typed);
        const auto [edited, text] = written(c.factor, &typed);
        EXPECT_EQ(edited, std::bit_cast<std::uint32_t>(float(1.0 / typed.toDouble())));
    }
}

// The wizard object outlives its runs and the link: a device that a failed run reset is known by
// its serial number in the next run after a reconnect, whose messages name the first backup
// beside its own, until an Apply on it succeeds. Another device is not taken for it.
TEST_F(QuickConfigDeviceTest, AResetDeviceIsRememberedAcrossRunsAndReconnectsUntilAnApplySucceeds)
{
    TQuickConfigValues v = begin();
    QDateTime clock = kBackupTime;
    wizard->Now = [&] { return clock = clock.addSecs(1); };
    // A new run on the device after the link was lost and made again.
    const auto reconnectedRun = [&] {
        sim->ClearFaults();
        reconnect();
        return newRun();
    };
    EXPECT_EQ(v.SerialNo, "123456");

    failAt(TQuickConfigStep::ApplyWizard);
    const TQuickConfigApplyResult first = wizard->RunApplySequence(v);
    ASSERT_FALSE(first.Done);
    ASSERT_TRUE(QFile::exists(first.BackupFile));
    EXPECT_EQ(first.FirstBackupFile, "");
    EXPECT_EQ(wizard->Resets().Backup({"123456"}), first.BackupFile);

    v = reconnectedRun();
    failAt(TQuickConfigStep::ApplyWizard);
    const TQuickConfigApplyResult second = wizard->RunApplySequence(v);
    EXPECT_FALSE(second.Done);
    EXPECT_EQ(second.FirstBackupFile, first.BackupFile);
    EXPECT_EQ(backups(), 2);
    EXPECT_TRUE(lastBox().contains("Its configuration from before the wizard first reset it is "
                                   "saved in\r" +
                                   QDir::toNativeSeparators(first.BackupFile)))
        << lastBox().toStdString();

    // Another device on the line (another serial number) is not taken for the first.
    sim->SetRegisters(10007, {57921});
    v = reconnectedRun();
    wizard->OnStep = {};
    const TQuickConfigApplyResult other = wizard->RunApplySequence(v);
    EXPECT_TRUE(other.Done) << lastBox().toStdString();
    EXPECT_EQ(backups(), 3);
    EXPECT_EQ(wizard->Resets().Backup({"123456"}), first.BackupFile);
    EXPECT_FALSE(wizard->Resets().Backup({"123457"}));

    // The first device again: its Apply succeeds, and then it is forgotten.
    sim->SetRegisters(10007, {57920});
    v = reconnectedRun();
    const TQuickConfigApplyResult third = wizard->RunApplySequence(v);
    EXPECT_TRUE(third.Done) << lastBox().toStdString();
    EXPECT_EQ(backups(), 4);
    EXPECT_FALSE(wizard->Resets().Backup({"123456"}));
}

// Each Apply backs the device up before it resets it, even one the wizard reset before: a run
// fails after the reset, the technician sets the device up by hand on a page, a second run
// fails too. Both backups are there and named, and the second holds the hand-made set-up.
TEST_F(QuickConfigDeviceTest, EveryApplyBacksUpWhatTheDeviceHoldsAndAfterAResetNamesBothBackups)
{
    TQuickConfigValues v = begin();
    QDateTime clock = kBackupTime;
    wizard->Now = [&] { return clock = clock.addSecs(1); };
    failAt(TQuickConfigStep::ApplyWizard);
    const QString first = wizard->RunApplySequence(v).BackupFile;
    ASSERT_TRUE(QFile::exists(first));
    EXPECT_EQ(defaultLoads(), 1);
    // The first setting was taken, its answer lost.
    EXPECT_TRUE(lastBox().contains(
        "\r\rThe device may now hold its factory defaults at slave address 1 and 9600 baud, or "
        "its factory defaults with part of the new settings, at slave address 1 and 9600 "
        "baud.\r\r"))
        << lastBox().toStdString();
    EXPECT_TRUE(lastBox().endsWith("\r\rIts earlier configuration is saved in\r" +
                                   QDir::toNativeSeparators(first) +
                                   "\rLoad that file into the device to restore it, or run the "
                                   "wizard again."))
        << lastBox().toStdString();

    // The contract hour set on a page: read, changed, written back.
    sim->ClearFaults();
    tier->Read_MapRange(100);
    ASSERT_TRUE(TValueAccessors(*tier).PutIntValue(rvContractHour, 7));
    tier->Write_MapRange(100);

    v = newRun();
    EXPECT_EQ(v.ContractHour, 7);
    failAt(TQuickConfigStep::ApplyWizard);
    const QString second = wizard->RunApplySequence(v).BackupFile;
    EXPECT_EQ(defaultLoads(), 2);
    EXPECT_EQ(backups(), 2);
    ASSERT_NE(second, first);
    EXPECT_EQ(backupContractHour(second), 7);
    EXPECT_NE(backupContractHour(first), 7);
    EXPECT_TRUE(namesBothBackups(first, second)) << lastBox().toStdString();

    // A backup never replaces an earlier file: one of the same name stops Apply before the reset.
    clock = kBackupTime; // the next name is the first backup's
    v = newRun();
    failAt(TQuickConfigStep::WizardDone);
    const TQuickConfigApplyResult third = wizard->RunApplySequence(v);
    EXPECT_FALSE(third.Done);
    EXPECT_EQ(third.FailedStep, TQuickConfigStep::ConfigBackup);
    EXPECT_EQ(defaultLoads(), 2);
    EXPECT_NE(backupContractHour(first), 7);
    EXPECT_TRUE(lastBox().contains("already exists")) << lastBox().toStdString();
    EXPECT_TRUE(lastBox().endsWith("The device was not changed."));
}

// The memory of a reset device outlives the program: after a failed run the program ends (Quit
// in the communication problem), and the wizard of the next program run names the backup from
// before the first reset, until an Apply on the device succeeds.
TEST_F(QuickConfigDeviceTest, AResetDeviceIsRememberedAfterTheProgramRestarts)
{
    TQuickConfigValues v = begin();
    QDateTime clock = kBackupTime;
    const auto ticking = [&] { wizard->Now = [&] { return clock = clock.addSecs(1); }; };
    ticking();
    failAt(TQuickConfigStep::ApplyWizard);
    const QString first = wizard->RunApplySequence(v).BackupFile;
    ASSERT_TRUE(QFile::exists(first));

    restartProgram();
    ticking();
    v = newRun();
    failAt(TQuickConfigStep::ApplyWizard);
    const QString second = wizard->RunApplySequence(v).BackupFile;
    EXPECT_TRUE(
        lastBox().contains("Its configuration from before the wizard first reset it is saved in\r" +
                           QDir::toNativeSeparators(first) +
                           "\rIts configuration at the start of this run is saved in\r" +
                           QDir::toNativeSeparators(second) + "\r"))
        << lastBox().toStdString();

    v = newRun();
    wizard->OnStep = {};
    ASSERT_TRUE(wizard->RunApplySequence(v).Done) << lastBox().toStdString();
    restartProgram();
    EXPECT_FALSE(wizard->Resets().Backup({"123456"}));
}

// The memory of reset devices with serial numbers that name no device (kept while the program
// runs, never in the file), a store that cannot be read or written, and a first backup that is
// gone: a run that fails after the reset, then, in a new program run where the case says so, a
// second one.
TEST_F(QuickConfigDeviceTest, TheMemoryOfResetDevicesAtItsEdges)
{
    enum class TSetup { None, StoreIsAFolder, FirstBackupGone };
    struct Case
    {
        const char* name;
        std::uint16_t serialHigh, serialLow;
        TSetup setup;
        bool restart;
        bool bothNamed;     // the second run's message names the first backup
        const char* traced; // a trace line that tells what was lost
    } cases[] = {
        {"serial 0", 0, 0, TSetup::None, false, true, ""},
        {"serial all ones", 0xFFFF, 0xFFFF, TSetup::None, false, true, ""},
        {"serial 0, restarted", 0, 0, TSetup::None, true, false, ""},
        {"store unusable, same program", 1, 57920, TSetup::StoreIsAFolder, false, true,
         "could not be written"},
        {"store unusable, restarted", 1, 57920, TSetup::StoreIsAFolder, true, false,
         "could not be read"},
        {"first backup gone", 1, 57920, TSetup::FirstBackupGone, true, false, "is gone"},
    };
    startDevice();
    TTraceRecorder trace;
    QStringList& traced = trace.Lines;
    const QString folder = AppInfo->DataDir + "Config Backup Files/";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        traced.clear();
        sim->SetRegisters(10006, {c.serialHigh, c.serialLow});
        QDir(folder).removeRecursively();
        if (c.setup == TSetup::StoreIsAFolder)
            QDir().mkpath(TQuickConfigDevice::ResetStoreFile());
        QDateTime clock = kBackupTime;
        restartProgram();
        wizard->Now = [&] { return clock = clock.addSecs(1); };
        const int loads = defaultLoads();
        TQuickConfigValues v = newRun();
        failAt(TQuickConfigStep::ApplyWizard);
        const QString first = wizard->RunApplySequence(v).BackupFile;
        ASSERT_TRUE(QFile::exists(first));
        if (c.setup == TSetup::FirstBackupGone)
            QFile::remove(first);
        if (c.restart) {
            restartProgram();
            wizard->Now = [&] { return clock = clock.addSecs(1); };
        }
        v = newRun();
        failAt(TQuickConfigStep::ApplyWizard);
        const TQuickConfigApplyResult second = wizard->RunApplySequence(v);
        EXPECT_EQ(second.FailedStep, TQuickConfigStep::ApplyWizard); // the Apply ran on
        EXPECT_EQ(defaultLoads(), loads + 2);
        EXPECT_EQ(lastBox().contains(QDir::toNativeSeparators(first)), c.bothNamed)
            << lastBox().toStdString();
        EXPECT_TRUE(lastBox().contains(QDir::toNativeSeparators(second.BackupFile)));
        if (*c.traced)
            EXPECT_FALSE(traced.filter(c.traced).isEmpty()) << traced.join("\n").toStdString();
        else
            EXPECT_FALSE(QFile::exists(TQuickConfigDevice::ResetStoreFile()));
    }
}

// A write of the new settings that fails and is answered Retry records the new link settings
// again, and the program follows the device to them.
TEST_F(QuickConfigDeviceTest, ARetriedWriteOfTheNewSettingsIsTakenOver)
{
    TQuickConfigValues v = begin();
    v.ModbusAddress = 9;
    v.BaudIndex = 7;
    // The device hears again by the time the prompt is answered.
    auto owned = std::make_unique<TScriptedQueueUi>();
    TScriptedQueueUi& retryUi = *owned;
    retryUi.OnPrompt = [&] { sim->ClearFaults(); };
    retryUi.answers = {mrRetry};
    const std::unique_ptr<IAccessQueueUi> scripted = SetAccessQueueUi(std::move(owned));
    wizard->OnStep = [&, retried = false](TQuickConfigStep step) mutable {
        if (step == TQuickConfigStep::ApplyWizard && !std::exchange(retried, true))
            sim->InjectFault(silence());
    };
    ASSERT_TRUE(wizard->RunApplySequence(v).Done) << lastBox().toStdString();
    EXPECT_EQ(retryUi.shown.size(), 1u);
    EXPECT_EQ(ConnectedSlaveAddress, 9);
    EXPECT_EQ(DeviceBaud, 38400);
    EXPECT_EQ(PowerMode, 0);
    // Nothing is left pending: the wizard's "none".
    EXPECT_EQ(wizard->FNew.SlaveAddress(), -1);
    EXPECT_EQ(wizard->FNew.BaudRate(), -1);
    EXPECT_EQ(wizard->FNew.PowerMode(), -1);
    master->SetBaud(DeviceBaud);
    EXPECT_NO_THROW(tier->Read_MapRange(100));
}

// From address 5 at 115200 baud through the defaults (node 1 at 9600) to the end: the device
// is back at its own address and rate with the wizard's settings.
TEST_F(QuickConfigDeviceTest, ApplyFromAnotherAddressAndRateRunsToTheEnd)
{
    TQuickConfigValues v = begin(5, 115200);
    EXPECT_EQ(v.ModbusAddress, 5);
    EXPECT_EQ(v.BaudIndex, 9);
    v.ContractHour = 11;
    const TQuickConfigApplyResult result = wizard->RunApplySequence(v);
    ASSERT_TRUE(result.Done) << lastBox().toStdString();
    const QStringList have = requests();
    EXPECT_EQ(
        MissingInOrder(have, {"5@115200 03 32800", "5@115200 10 20001=40000", "1@9600 10 10010",
                              "5@115200 03 10001", "5@115200 10 12001", "5@115200 10 10001"}),
        "")
        << have.join("\n").toStdString();
    EXPECT_TRUE(queueUi->shown.empty());
    int address = 0;
    sim->WithDevice([&](TSimDevice& d) { address = d.SlaveAddress; });
    EXPECT_EQ(address, 5);
    EXPECT_EQ(deviceBaud(), 115200);
    EXPECT_EQ(sim->Register(10014), 11);
    EXPECT_EQ(sim->Register(10008), 0); // 115200 baud is high power
    EXPECT_EQ(lastBox(), "Device successfully configured");
}

// A unit without a serial number of its own (it reads 0) is remembered while the program runs,
// by the port and slave address the program reached it at as well: its second failed Apply names
// the backup from before its first reset, never another unit's. Other units that read 0, at
// another address or on another port, are units of their own; none of them reaches the file.
TEST_F(QuickConfigDeviceTest,
       AUnitWithoutASerialNumberIsKnownByItsPortAndAddressWhileTheProgramRuns)
{
    begin();
    // COM 8 leads to the same line.
    const QByteArray line = sim->DevicePath().toUtf8();
    writeFile("rv.ini", "[COM Ports]\nCOM8=" + line + "\nCOM9=" + line + "\n");
    sim->SetRegisters(10006, {0, 0});
    QDateTime clock = kBackupTime;
    wizard->Now = [&] { return clock = clock.addSecs(1); };
    // The unit at the port and address: a new run on it that fails after the reset.
    const auto failedRunAt = [&](int port, int address) {
        sim->ClearFaults();
        sim->WithDevice([&](TSimDevice& d) {
            d.SlaveAddress = address;
            d.Registers().Set(10010, std::uint16_t(address));
        });
        ConnectedSlaveAddress = address;
        reconnect();
        master->SetComPort(port);
        TQuickConfigValues v = newRun();
        EXPECT_EQ(v.SerialNo, "0");
        failAt(TQuickConfigStep::ApplyWizard);
        const TQuickConfigApplyResult result = wizard->RunApplySequence(v);
        EXPECT_EQ(result.FailedStep, TQuickConfigStep::ApplyWizard);
        return result;
    };
    const auto namesOnly = [&](const TQuickConfigApplyResult& r) {
        return lastBox().endsWith("\r\rIts earlier configuration is saved in\r" +
                                  QDir::toNativeSeparators(r.BackupFile) +
                                  "\rLoad that file into the device to restore it, or run the "
                                  "wizard again.");
    };

    const TQuickConfigApplyResult first = failedRunAt(9, 1);
    EXPECT_TRUE(namesOnly(first)) << lastBox().toStdString();
    const TQuickConfigApplyResult second = failedRunAt(9, 1);
    EXPECT_EQ(second.FirstBackupFile, first.BackupFile);
    EXPECT_TRUE(namesBothBackups(first.BackupFile, second.BackupFile)) << lastBox().toStdString();

    struct Other
    {
        const char* name;
        int port, address;
    } others[] = {{"another address", 9, 7}, {"another port", 8, 1}};
    std::vector<QString> otherFirst;
    for (const Other& o : others) {
        SCOPED_TRACE(o.name);
        const TQuickConfigApplyResult r = failedRunAt(o.port, o.address);
        EXPECT_EQ(r.FirstBackupFile, "");
        EXPECT_TRUE(namesOnly(r)) << lastBox().toStdString();
        otherFirst.push_back(r.BackupFile);
    }
    // The first unit again, after the others were reset too.
    const TQuickConfigApplyResult third = failedRunAt(9, 1);
    EXPECT_EQ(third.FirstBackupFile, first.BackupFile);
    EXPECT_FALSE(QFile::exists(TQuickConfigDevice::ResetStoreFile()));

    // Its Apply succeeds: it is forgotten, the others are not.
    TQuickConfigValues v = newRun();
    wizard->OnStep = {};
    ASSERT_TRUE(wizard->RunApplySequence(v).Done) << lastBox().toStdString();
    EXPECT_FALSE(wizard->Resets().Backup({"0", 9, 1}));
    EXPECT_EQ(wizard->Resets().Backup({"0", 9, 7}), otherFirst[0]);
    EXPECT_EQ(wizard->Resets().Backup({"0", 8, 1}), otherFirst[1]);
    // A new program run knows none of them.
    restartProgram();
    EXPECT_FALSE(wizard->Resets().Backup({"0", 9, 7}));
    EXPECT_FALSE(wizard->Resets().Backup({"0", 8, 1}));
}

// Apply stops at each request that changes the device, the request either never heard (not
// taken) or taken with its answer lost. Either way the message names the same states, each with
// its address and rate, and the device is really in one of them; where one lies away from the
// program's link, it says that Express Connect finds the device. At the factory link (slave
// address 1, 9600 baud) the defaults at slave address 1 and those at the link are one state,
// named once.
TEST_F(QuickConfigDeviceTest, AFailedApplyNamesWhatTheDeviceMayHoldAfterTheRequestThatFailed)
{
    using K = TSimFault::TKind;
    using S = TQuickConfigStep;
    const QString earlier = "the configuration it held before this Apply, at slave address 5 and "
                            "19200 baud";
    const QString defaultsAt1 = "its factory defaults at slave address 1 and 9600 baud";
    const QString defaults = "its factory defaults at slave address 5 and 19200 baud";
    const QString part =
        "its factory defaults with part of the new settings, at slave address 5 and 19200 baud";
    const QString allButLast = "all of the new settings but those of the last write (slave "
                               "address, baud rate, power mode and contract hour), at slave "
                               "address 5 and 19200 baud";
    const QString allNew =
        "all of the new settings at the new slave address 9 and the new rate of 38400 baud";
    struct Case
    {
        const char* name;
        S step;
        std::uint8_t function;
        int start, first;
        K kind;
        QStringList states;
        int address, baud, loads; // where the device really is, and its loads of the defaults
        int linkAddress = 5, linkBaud = 19200;
    } cases[] = {
        {"defaults unheard",
         S::LoadDefaults,
         0x10,
         20001,
         40000,
         K::Deaf,
         {earlier, defaultsAt1},
         5,
         19200,
         0},
        {"defaults, answer lost",
         S::LoadDefaults,
         0x10,
         20001,
         40000,
         K::Silence,
         {earlier, defaultsAt1},
         1,
         9600,
         1},
        {"address restore unheard",
         S::LoadDefaults,
         0x10,
         10010,
         -1,
         K::Deaf,
         {defaultsAt1, defaults},
         1,
         9600,
         1},
        {"address restore, answer lost",
         S::LoadDefaults,
         0x10,
         10010,
         -1,
         K::Silence,
         {defaultsAt1, defaults},
         5,
         19200,
         1},
        {"defaults read back",
         S::LoadDefaults,
         0x03,
         10001,
         -1,
         K::Silence,
         {defaults},
         5,
         19200,
         1},
        {"first setting unheard",
         S::ApplyWizard,
         0x10,
         12001,
         -1,
         K::Deaf,
         {defaults, part},
         5,
         19200,
         1},
        {"first setting, answer lost",
         S::ApplyWizard,
         0x10,
         12001,
         -1,
         K::Silence,
         {defaults, part},
         5,
         19200,
         1},
        {"well name unheard",
         S::ApplyWizard,
         0x10,
         32938,
         -1,
         K::Deaf,
         {part, allButLast},
         5,
         19200,
         1},
        {"map 100 unheard",
         S::ApplyWizard,
         0x10,
         10001,
         -1,
         K::Deaf,
         {allButLast, allNew},
         5,
         19200,
         1},
        {"map 100, answer lost",
         S::ApplyWizard,
         0x10,
         10001,
         -1,
         K::Silence,
         {allButLast, allNew},
         9,
         38400,
         1},
        {"address restore unheard, at the factory link",
         S::LoadDefaults,
         0x10,
         10010,
         -1,
         K::Deaf,
         {defaultsAt1},
         1,
         9600,
         1,
         1,
         9600},
        {"address restore, answer lost, at the factory link",
         S::LoadDefaults,
         0x10,
         10010,
         -1,
         K::Silence,
         {defaultsAt1},
         1,
         9600,
         1,
         1,
         9600},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        startAnew();
        TQuickConfigValues v = begin(c.linkAddress, c.linkBaud);
        v.ModbusAddress = 9;
        v.BaudIndex = 7; // 38400
        wizard->OnStep = [&](TQuickConfigStep step) {
            if (step == c.step)
                sim->InjectFault(faultFrom(c.kind, c.function, c.start, c.first));
        };
        const TQuickConfigApplyResult result = wizard->RunApplySequence(v);
        EXPECT_FALSE(result.Done);
        EXPECT_EQ(result.FailedStep, c.step);
        const QString atLink =
            QString("slave address %1 and %2 baud").arg(c.linkAddress).arg(c.linkBaud);
        const bool away = std::any_of(c.states.begin(), c.states.end(),
                                      [&](const QString& s) { return !s.endsWith(atLink); });
        const QString said =
            (c.states.size() == 1 ? "The device holds " + c.states.front() + "."
                                  : "The device may now hold " + c.states.join(", or ") + ".") +
            (away ? " The program still talks to it at " + atLink +
                        "; Express Connect finds the device wherever it answers."
                  : QString());
        EXPECT_TRUE(lastBox().contains("\r\r" + said + "\r\r")) << lastBox().toStdString();
        EXPECT_TRUE(lastBox().contains(QDir::toNativeSeparators(result.BackupFile)));
        int address = 0;
        sim->WithDevice([&](TSimDevice& d) { address = d.SlaveAddress; });
        EXPECT_EQ(address, c.address);
        EXPECT_EQ(deviceBaud(), c.baud);
        EXPECT_EQ(defaultLoads(), c.loads);
        // The program stays at the link it had.
        EXPECT_EQ(ConnectedSlaveAddress, c.linkAddress);
        EXPECT_EQ(DeviceBaud, c.linkBaud);
    }
}

// A request the device refused (every frame of it answered with a Modbus exception) was not
// carried out: the first write of the new settings, refused at each of its three sends, leaves
// the device at its defaults, and the message names that one state. Refused on a Retry after an
// attempt whose answer was lost, it takes nothing back of what that attempt may have done.
TEST_F(QuickConfigDeviceTest, ARefusedRequestTakesBackOnlyWhatItsOwnAttemptMayHaveDone)
{
    const QString defaults = "its factory defaults at slave address 5 and 19200 baud";
    const QString part =
        "its factory defaults with part of the new settings, at slave address 5 and 19200 baud";
    struct Case
    {
        const char* name;
        bool answerLostFirst; // the first attempt is carried out with its answers lost, then Retry
        QString said;
        int prompts;
    } cases[] = {
        {"refused", false, "The device holds " + defaults + ".", 1},
        {"answer lost, Retry, refused", true,
         "The device may now hold " + defaults + ", or " + part + ".", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        startAnew();
        TQuickConfigValues v = begin(5, 19200);
        master->SetRetries(2);
        // A new flow-total format, so that a write carried out shows in register 12002.
        const int before = sim->Register(12002);
        v.FlowTotalDecimals = v.FlowTotalDecimals == 0 ? 1 : 0;
        ASSERT_NE(4 - v.FlowTotalDecimals, before);
        // The device refuses the write of map 200 (it keeps its values) once refusing is on.
        const auto refusing = std::make_shared<std::atomic<bool>>(false);
        sim->WithDevice([&](TSimDevice& d) {
            d.AddWriteHook([refusing](TSimDevice&, const TSimRequest&, int start,
                                      const std::vector<std::uint16_t>&) {
                return *refusing && start == 12001
                           ? std::optional(TSimReply::Exception(0x10, kIllegalDataValue))
                           : std::nullopt;
            });
        });
        wizard->OnStep = [&](TQuickConfigStep step) {
            if (step != TQuickConfigStep::ApplyWizard)
                return;
            sim->ClearJournal();
            if (c.answerLostFirst)
                sim->InjectFault(faultFrom(TSimFault::TKind::Silence, 0x10, 12001));
            else
                *refusing = true;
        };
        queueUi->OnPrompt = [&] {
            sim->ClearFaults();
            *refusing = true;
        };
        // Retry after the lost answers (the next prompt is cancelled), Abort after a refusal.
        queueUi->answers = {c.answerLostFirst ? mrRetry : mrAbort};
        const TQuickConfigApplyResult result = wizard->RunApplySequence(v);
        EXPECT_FALSE(result.Done);
        EXPECT_EQ(result.FailedStep, TQuickConfigStep::ApplyWizard);
        EXPECT_EQ(queueUi->shown.size(), size_t(c.prompts));
        EXPECT_TRUE(lastBox().startsWith("Writing the new settings did not complete.\r\r" + c.said +
                                         "\r\r"))
            << lastBox().toStdString();
        // Three sends of the write for each attempt; the device holds what the message says.
        EXPECT_EQ(requests().filter("10 12001").size(), 3 * c.prompts);
        EXPECT_EQ(sim->Register(12002), c.answerLostFirst ? 4 - v.FlowTotalDecimals : before);
    }
}

// A unit without a serial number that a failed Apply may have moved to another slave address
// (its new one, or slave address 1 of its defaults) is remembered there as well: Express Connect
// finds it there, the wizard runs again in the same program run, and its failed Apply names the
// backup from before the first reset. An Apply there that succeeds forgets the unit at both.
TEST_F(QuickConfigDeviceTest, AUnitWithoutASerialNumberIsRememberedWhereAFailedApplyMayHaveMovedIt)
{
    using K = TSimFault::TKind;
    using S = TQuickConfigStep;
    struct Case
    {
        const char* name;
        int linkAddress, linkBaud; // where the program reaches the unit at first
        S step;
        int start; // the write that fails, and how
        K kind;
        int foundAddress, foundBaud; // where Express Connect finds the unit afterwards
        QString said;
    } cases[] = {
        {"map 100 carried out, its answer lost", 1, 9600, S::ApplyWizard, 10001, K::Silence, 5,
         9600,
         "The device may now hold all of the new settings but those of the last write (slave "
         "address, baud rate, power mode and contract hour), at slave address 1 and 9600 baud, "
         "or all of the new settings at the new slave address 5 and 9600 baud. The program still "
         "talks to it at slave address 1 and 9600 baud; Express Connect finds the device "
         "wherever it answers."},
        {"left at slave address 1", 7, 19200, S::LoadDefaults, 10010, K::Deaf, 1, 9600,
         "The device may now hold its factory defaults at slave address 1 and 9600 baud, or its "
         "factory defaults at slave address 7 and 19200 baud. The program still talks to it at "
         "slave address 7 and 19200 baud; Express Connect finds the device wherever it "
         "answers."},
    };
    QDateTime clock = kBackupTime;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        endProgram();
        begin(c.linkAddress, c.linkBaud);
        wizard->Now = [&] { return clock = clock.addSecs(1); };
        sim->SetRegisters(10006, {0, 0});
        TQuickConfigValues v = newRun();
        ASSERT_EQ(v.SerialNo, "0");
        v.ModbusAddress = 5;
        wizard->OnStep = [&](S step) {
            if (step == c.step)
                sim->InjectFault(faultFrom(c.kind, 0x10, c.start));
        };
        const TQuickConfigApplyResult first = wizard->RunApplySequence(v);
        EXPECT_EQ(first.FailedStep, c.step);
        EXPECT_TRUE(lastBox().contains("\r\r" + c.said + "\r\r")) << lastBox().toStdString();
        int address = 0;
        sim->WithDevice([&](TSimDevice& d) { address = d.SlaveAddress; });
        EXPECT_EQ(address, c.foundAddress);
        EXPECT_EQ(deviceBaud(), c.foundBaud);

        // Express Connect: the program talks to the unit where it answers.
        ConnectedSlaveAddress = c.foundAddress;
        DeviceBaud = NegotiatedBaud = c.foundBaud;
        reconnect();
        v = newRun();
        failAt(S::ApplyWizard);
        const TQuickConfigApplyResult second = wizard->RunApplySequence(v);
        EXPECT_EQ(second.FailedStep, S::ApplyWizard);
        EXPECT_EQ(second.FirstBackupFile, first.BackupFile);
        EXPECT_TRUE(namesBothBackups(first.BackupFile, second.BackupFile))
            << lastBox().toStdString();

        v = newRun();
        wizard->OnStep = {};
        ASSERT_TRUE(wizard->RunApplySequence(v).Done) << lastBox().toStdString();
        EXPECT_FALSE(wizard->Resets().Backup({"0", 9, c.foundAddress}));
        EXPECT_FALSE(wizard->Resets().Backup({"0", 9, c.linkAddress}));
    }
}

} // namespace

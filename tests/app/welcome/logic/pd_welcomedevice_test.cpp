// The welcome screen's device access against the simulated RV-500 on a real serial port, with a
// host that records what the screen would show and answers the connect dialogs: the Express
// poll's outcomes, the connect paths that start from a dialog, the ping of the disconnect wait
// and the Testing items.
#include "pd_welcomedevice.h"

#include "ScriptedUi.h"
#include "WaitBoxes.h"
#include "app_info.h"
#include "header.h"
#include "modbus/SimMaster.h"
#include "pd_middletier.h"
#include "pd_modbus.h"
#include "pd_modbusdevice.h"
#include "sim_memory.h"

#include <gtest/gtest.h>

namespace {

// A fault for every request until cleared.
TSimFault lasting(TSimFault::TKind kind)
{
    TSimFault f;
    f.Kind = kind;
    f.Requests = -1;
    return f;
}

// Records every call the device logic makes to its host, and returns preset answers for the
// dialogs. An empty optional acts as a cancelled dialog.
class TRecordingHost : public TWelcomeHost
{
  public:
    QStringList statuses;
    std::vector<int> states;
    std::vector<TWelcomeRequest> queued;
    std::vector<int> handOvers;
    int expressTimerStarts = 0;
    int pingTimerStarts = 0;
    bool exiting = false;
    std::optional<TConnectAtChoice> connectAt;
    std::optional<TConnectAtChoice> discovered;
    std::optional<TDirectAccessChoice> directAccess;

    void SetStatusText(const QString& Text) override { statuses << Text; }
    void EnterState(int State) override
    {
        // The global state is written too, because the device logic reads ConnectionState to
        // decide what to do next.
        ConnectionState = std::uint8_t(State);
        states.push_back(State);
    }
    // Lets a case act as if the program were closing.
    bool ExitRequested() const override { return exiting; }
    bool Finalized() const override { return false; }
    void StopExpressTimer() override {}
    void StartExpressTimer() override { ++expressTimerStarts; }
    void StopPingTimer() override {}
    void StartPingTimer() override { ++pingTimerStarts; }
    void Queue(TWelcomeRequest Request) override { queued.push_back(Request); }
    void ResetMainCaption() override {}
    void HandOverToDeviceView(int StartPage) override { handOvers.push_back(StartPage); }
    std::optional<TConnectAtChoice> AskConnectAt() override { return connectAt; }
    std::optional<TConnectAtChoice> AskDiscoveredSlave() override { return discovered; }
    std::optional<TDirectAccessChoice> AskDirectAccess() override { return directAccess; }
};

class WelcomeDeviceTest : public TSimMasterTest
{
  protected:
    TScopedScriptedUi ui;
    std::unique_ptr<TAppInfo> appInfo;
    TWaitBox2aDialog waitBox;
    std::unique_ptr<TRecordingHost> host;
    std::unique_ptr<TWelcomeDevice> welcome;

    void SetUp() override
    {
        TSimMasterTest::SetUp();
        // Shared globals are reset first, then register table 0 is selected and the timing globals
        // are set. The simulator starts before its memory is installed, and the global Modbus
        // points at the master before the first renew.
        ResetSharedDeclarations();
        SetRegisterAddresses(0);
        ExpressResponseBaud = 9600;
        ExpressResponseTimeout = 400;
        FixedTimeout = 500;
        appInfo = std::make_unique<TAppInfo>(path("bin/rvdesk"), path("home"));
        start();
        sim->WithDevice([](TSimDevice& d) { InstallRv500Memory(d); });
        Modbus = master.get();
        renew();
    }
    void TearDown() override
    {
        // Teardown runs in reverse order: the welcome object and the middle tier go before the
        // master, and the global Modbus is cleared before the master is torn down.
        welcome.reset();
        FreeMiddleTier();
        Modbus = nullptr;
        TSimMasterTest::TearDown();
        appInfo.reset();
        ResetSharedDeclarations();
    }
    // A new host and device object; the simulator's record and faults cleared.
    void renew()
    {
        // The host is created before the welcome object because the welcome object keeps a
        // reference to it.
        host = std::make_unique<TRecordingHost>();
        welcome = std::make_unique<TWelcomeDevice>(master.get(), waitBox, *host);
        ui->boxes.clear();
        // Faults, the journal and the device's command record are cleared, so each case sees only
        // its own traffic.
        sim->ClearFaults();
        sim->ClearJournal();
        sim->WithDevice([](TSimDevice& d) { d.Rv500.Commands.clear(); });
    }
    QStringList boxTexts()
    {
        QStringList texts;
        for (const auto& b : ui->boxes)
            texts << b.request.text;
        return texts;
    }
    // The number of requests the simulator received since the last renew.
    size_t requests() const { return journal(TSimJournalEntry::TKind::Request).size(); }
};

} // namespace

TEST_F(WelcomeDeviceTest, TheExpressPollConnectsOrLeavesTheNextPollToTheTimer)
{
    const struct
    {
        const char* name;
        bool extended;
        int state;
        bool silent;
        bool busy;
        bool connects;
        int timerStarts;
    } cases[] = {
        {"answered", false, csSearching, false, false, true, 0},
        {"answered by the last probe of the series", true, csSearching, false, false, true, 0},
        {"silent while searching", false, csSearching, true, false, false, 1},
        {"silent after the search was stopped", false, csReady, true, false, false, 0},
        {"a poll already running", false, csSearching, false, true, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        renew();
        // ConnectedSlaveAddress starts at 0, so a connect shows up as address 1.
        ConnectedSlaveAddress = 0;
        ConnectionState = std::uint8_t(c.state);
        // The lasting silence means every probe goes unanswered.
        if (c.silent)
            sim->InjectFault(lasting(TSimFault::TKind::Silence));
        // A poll that is already running makes the new call return at once, without sending a
        // broadcast.
        welcome->PollBusy = c.busy;
        welcome->PollExpressConnect(c.extended);
        // PollBusy ends as it started, so a finished poll releases the flag and a busy one is left
        // alone.
        EXPECT_EQ(welcome->PollBusy, c.busy);
        // Only a silent poll while searching restarts the timer. Once the search has stopped,
        // silence does not restart it.
        EXPECT_EQ(host->expressTimerStarts, c.timerStarts);
        EXPECT_TRUE(ui->boxes.empty()) << boxTexts().join(" | ").toStdString();
        if (c.connects) {
            EXPECT_EQ(ConnectedSlaveAddress, 1);
            EXPECT_EQ(welcome->LastSerial, "123456");
            EXPECT_EQ(host->queued, std::vector{TWelcomeRequest::Autorun});
            EXPECT_TRUE(host->statuses.contains("RV-500 detected - serial no. 123456"));
        } else {
            EXPECT_TRUE(host->queued.empty());
            EXPECT_EQ(ConnectedSlaveAddress, 0);
        }
        if (c.busy) {
            EXPECT_TRUE(journal(TSimJournalEntry::TKind::Broadcast).empty());
        }
    }
}

TEST_F(WelcomeDeviceTest, TheDialogPathsConnectHandOverOrReturnToReady)
{
    using D = TWelcomeDevice;
    const struct
    {
        const char* name;
        // The path runs through a member pointer, so one loop covers connect-at, discovery and
        // direct access.
        void (D::*path)();
        std::optional<TConnectAtChoice> connect;
        std::optional<TDirectAccessChoice> direct;
        // Register table 1 moves the command register to 70; the other cases keep 20001.
        int commandRegister;
        int powerMode;
        int busDelay;
    } cases[] = {
        {"connect at cancelled", &D::ConnectDeviceAt, {}, {}, 20001, -1, -1},
        {"discovery cancelled", &D::DiscoverSlaves, {}, {}, 20001, -1, -1},
        {"direct access cancelled", &D::DirectAccess, {}, {}, 20001, -1, -1},
        {"a discovered slave",
         &D::DiscoverSlaves,
         TConnectAtChoice{1, 9600, 500},
         {},
         20001,
         1,
         10},
        {"direct access, table 0",
         &D::DirectAccess,
         {},
         TDirectAccessChoice{5, 19200, 30, 0},
         20001,
         0,
         30},
        {"direct access, table 1",
         &D::DirectAccess,
         {},
         TDirectAccessChoice{5, 9600, 0, 1},
         70,
         1,
         0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        renew();
        // -1 marks power mode and bus delay as not yet read, so a cancelled dialog must leave them
        // at -1.
        PowerMode = BusDelay = -1;
        DeviceSerialNo = "old";
        DirectAccessMode = false;
        host->connectAt = host->discovered = c.connect;
        host->directAccess = c.direct;
        (welcome.get()->*c.path)();
        EXPECT_EQ(CommandRegister, c.commandRegister);
        EXPECT_EQ(PowerMode, c.powerMode);
        EXPECT_EQ(BusDelay, c.busDelay);
        EXPECT_TRUE(ui->boxes.empty()) << boxTexts().join(" | ").toStdString();
        if (!c.connect && !c.direct) {
            // A cancelled dialog enters only the ready state, queues nothing and hands nothing
            // over.
            EXPECT_EQ(host->states, std::vector{int(csReady)});
            EXPECT_TRUE(host->queued.empty() && host->handOvers.empty());
        } else if (c.direct) {
            EXPECT_EQ(host->handOvers, std::vector{1}) << "advanced access";
            EXPECT_TRUE(DirectAccessMode);
            // Direct access skips identification, so the serial number is cleared and the chosen
            // address, rate and table are used as given.
            EXPECT_TRUE(DeviceSerialNo.isEmpty());
            EXPECT_EQ(ConnectedSlaveAddress, c.direct->Address);
            EXPECT_EQ(NegotiatedBaud, c.direct->Baud);
            EXPECT_EQ(G_RegisterTableVer, c.direct->TableVersion);
        } else {
            EXPECT_EQ(host->queued, std::vector{TWelcomeRequest::Autorun});
            EXPECT_EQ(DeviceSerialNo, "123456");
            EXPECT_FALSE(DirectAccessMode);
        }
        // Table 0 is restored because the table 1 case moves the register addresses.
        SetRegisterAddresses(0);
    }
}

TEST_F(WelcomeDeviceTest, ThePingWaitsWhileTheDeviceAnswersAndSearchesWhenItFallsSilent)
{
    const struct
    {
        const char* name;
        int state;
        bool exiting;
        std::optional<TSimFault::TKind> fault;
        int pingTimerStarts;
        std::vector<int> states;
        // Whether any request reached the device.
        bool pinged;
    } cases[] = {
        {"answers", csWaitingForDisconnect, false, std::nullopt, 1, {}, true},
        {"a broken frame", csWaitingForDisconnect, false, TSimFault::TKind::BadCrc, 1, {}, true},
        {"silent",
         csWaitingForDisconnect,
         false,
         TSimFault::TKind::Silence,
         0,
         {csSearching},
         true},
        {"no longer waiting", csReady, false, std::nullopt, 0, {}, false},
        {"exiting", csWaitingForDisconnect, true, std::nullopt, 0, {}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        renew();
        ConnectedSlaveAddress = 1;
        ConnectionState = std::uint8_t(c.state);
        host->exiting = c.exiting;
        if (c.fault)
            sim->InjectFault(lasting(*c.fault));
        welcome->PingUntilDisconnect();
        // A successful answer or a broken frame restarts the ping timer. Silence switches to
        // searching instead, and a case that is no longer waiting or is exiting sends nothing.
        EXPECT_EQ(host->pingTimerStarts, c.pingTimerStarts);
        EXPECT_EQ(host->states, c.states);
        EXPECT_EQ(requests() > 0, c.pinged);
        // "Device not connected" is shown only when the device is silent.
        EXPECT_EQ(host->statuses.contains("Device not connected"),
                  c.fault == TSimFault::TKind::Silence);
    }
}

TEST_F(WelcomeDeviceTest, TheTestingItemsReportEachExchange)
{
    using D = TWelcomeDevice;
    const struct
    {
        const char* name;
        void (D::*item)();
        QStringList inputs;
        QStringList boxes; // the first boxes shown
        int count;
    } cases[] = {
        {"auto Express",
         &D::TestAutoExpressConnect,
         {},
         {"Response OK.\r\rSlave Addr: 1, BaudCode: 5"},
         1},
        {"open a session",
         &D::TestOpenSession,
         {"1", "9"},
         {"Response OK at 115200 baud.", "Ping successful at new baud rate: 115200"},
         2},
        {"a baud code out of range",
         &D::TestOpenSession,
         {"1", "10"},
         {"10 is not a valid value: enter a whole number from 0 to 9."},
         1},
        {"close all sessions", &D::TestCloseSessions, {}, {}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        renew();
        DeviceBaud = 9600;
        for (const QString& input : c.inputs)
            ui->inputs.push_back(input);
        (welcome.get()->*c.item)();
        ASSERT_EQ(int(ui->boxes.size()), c.count) << boxTexts().join(" | ").toStdString();
        EXPECT_EQ(boxTexts().mid(0, c.boxes.size()), c.boxes);
        // After each item the device and master are back at 9600 baud and the wait box is closed.
        EXPECT_EQ(DeviceBaud, 9600) << "the device's rate is restored";
        EXPECT_EQ(master->Baud(), 9600);
        EXPECT_FALSE(waitBox.IsShown());
    }
    // The broadcast is not answered: the device takes it in on its own thread, maybe after the
    // master has moved on.
    const auto closeHeard = [&] {
        for (const TSimCommand& command : device().Commands)
            if (command.Word == kCmdCloseBaudSession)
                return true;
        return false;
    };
    // The broadcast gets no answer, so the test waits on the simulator's own record instead of on
    // a reply.
    EXPECT_TRUE(WaitForSim(closeHeard));
}

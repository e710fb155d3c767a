// The welcome screen against the simulated RV-500 on a pseudo-terminal: its states and display
// commands, the connect paths up to the device view, the clock question, the command-line
// start-up action, the ping loop, aborts during a connect, and its menus.
#include "WelcomeFixture.h"

#include "ProgramVersionForPictures.h"
#include "Screenshot.h"

#include "dlg_Autorun.h"
#include "dlg_CommError.h"
#include "dlg_ConnectDeviceAt.h"
#include "dlg_DirectAccessAt.h"
#include "dlg_SelectCOMPort.h"
#include "hdr_wmessages.h"
#include "pd_linkfields.h"
#include "pd_middle_rv5.h"
#include "pd_modbusutils.h"

#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTest>

namespace {

// Answers the next modal dialog of type T from inside its own loop.
template <class T> void AnswerDialog(std::function<void(T&)> answer)
{
    // The callback gets whichever modal opens next; a widget of type T gets the answer, and any
    // other dialog is rejected so its loop ends instead of blocking the test.
    AnswerNextModal([answer](QWidget* w) {
        if (auto* d = qobject_cast<T*>(w))
            answer(*d);
        else if (auto* dialog = qobject_cast<QDialog*>(w))
            dialog->reject(); // not the one expected: the test fails on its checks
    });
}

// The RV-500's middle tier whose clock read reports a fixed difference.
class TClockedMiddle : public TMiddle_RVDESK
{
  public:
    // Each clock read reports the same difference, so the test controls whether the clock question
    // appears.
    TClockedMiddle(int address, double seconds) : TMiddle_RVDESK(address), FSeconds(seconds) {}
    // Stores the difference as a fraction of a day: 61 s gives 61/86400 ≈ 0.000706, and -75 s
    // gives a negative offset.
    void SetRealTimeDelta() override { DeviceClockOffset = FSeconds / 86400.0; }

  private:
    // The difference, in seconds, that every clock read reports.
    double FSeconds;
};

// $03 of a device that answers the Express probe on node 764 (not on 252): the block tells its
// address and rate, sent at the Express response rate once the probes have passed.
TSimReply expressAt764(TSimDevice& d, const TSimRequest& r)
{
    // Only a read addressed to node 764 gets the rewritten block; reads on any other node return
    // the stored registers unchanged.
    if (r.Node != 764)
        return SimStoredRead(d, r);
    // The block reports the simulator's own slave address, for example 300 in the extended-poll
    // test, so the screen learns the address from the answer.
    d.Registers().Set(kSimConfigBlockRegister + 9, std::uint16_t(d.SlaveAddress));
    d.Registers().Set(kSimConfigBlockRegister + 10, 5); // 9600 baud
    TSimReply reply = SimStoredRead(d, r);
    // The reply goes out at the Express response rate instead of the request's rate, as a real
    // device answering the probe would.
    reply.Baud = d.Rv500.ExpressResponseBaud;
    return reply;
}

} // namespace

// ---- states and display ----

TEST_F(TWelcomeTest, EachStateSendsItsDisplayCommandAndStatusText)
{
    startSim();
    // Start-up search is switched off, so the screen ends the intro in the ready state instead of
    // searching.
    setting("Express", "ExpressOnStartup", "0");
    start();
    ASSERT_TRUE(waitForIntro());
    // The movie gets no commands until the intro ends, so the test waits for the first one before
    // checking the last.
    ASSERT_TRUE(waitFor([&] { return !movieCommands().isEmpty(); }));
    EXPECT_EQ(movieCommands().last(), "SetLCD1(  OSTRA );ScrollLCD3(CLICK TO DETECT RV-500);")
        << "the stored state is shown when the intro ends";
    EXPECT_EQ(welcome()->StatusText(), "Ready - Click LCD to detect RV-500");
    EXPECT_EQ(welcome()->ShockwaveFlashEx->GetVariable("LCD1"), "  OSTRA ");

    struct
    {
        int state;
        const char* lcd;
        const char* status;
    } const cases[] = {
        {0, "SetLCD1();SetLCD2();StopLCD3;SetLCD3();", ""},
        {3, "SetLCD1();ScrollLCD3(WAITING FOR DISCONNECT);",
         "Disconnect RV-500 or click LCD to continue"},
        {2, "SetLCD1(  OSTRA );ScrollLCD3(WAITING FOR RV-500);", "Express Connect searching..."},
        {1, "SetLCD1(  OSTRA );ScrollLCD3(CLICK TO DETECT RV-500);",
         "Ready - Click LCD to detect RV-500"},
    };
    for (const auto& c : cases) {
        // GoIdle comes first, then the global state is written directly and redrawn. This tests
        // only the mapping from state to display and status text, not the transitions that
        // normally set the state.
        welcome()->GoIdle();
        ConnectionState = std::uint8_t(c.state);
        welcome()->ShowConnectionState();
        EXPECT_EQ(movieCommands().last(), c.lcd) << c.state;
        EXPECT_EQ(welcome()->StatusText(), c.status) << c.state;
        // The status text read from the screen and the text in the form's status panel must match
        // for every state.
        EXPECT_EQ(form->spStatus->text(), c.status) << c.state;
    }
    // Besides the states, the port label, window title and movie version are checked, and the
    // version must also be written to the daily log.
    EXPECT_EQ(form->spCOMPort->text(), "COM9");
    EXPECT_EQ(form->windowTitle(), "RV-500 Interface");
    EXPECT_EQ(WelcomeFlashVersion, "2.1");
    EXPECT_TRUE(dailyLog().contains("* movie_welcome 2.1"));
}

TEST_F(TWelcomeTest, WithoutAComPortTheDisplayAsksForOne)
{
    startSim();
    // Port 0 leaves no COM port assigned, and the port label shows "---".
    setting("Modbus Port", "Port", "0");
    start();
    // The answer is registered before the intro ends because the end of the intro opens the port
    // dialog on its own.
    AnswerDialog<TdlgSelectCOMPort>([](TdlgSelectCOMPort& d) { d.btnCancel->click(); });
    ASSERT_TRUE(waitForIntro());
    ASSERT_TRUE(waitFor([&] { return movieCommands().contains(kSelectComPortCommand); }))
        << "the intro's end opened the COM port dialog, which was cancelled";
    EXPECT_EQ(form->spCOMPort->text(), "---");
    // With no port, Express Connect stays disabled in the menu.
    EXPECT_FALSE(action("actExpressConnect")->isEnabled());

    // A click on the display: the error, and the display asks again.
    welcome()->ShockwaveFlashEx->ClearCommandLog();
    // Emitting FSCommand acts as the movie's own click event, so the screen's click handler runs
    // as it would for a user.
    emit welcome()->ShockwaveFlashEx->FSCommand("Button_Click", "ExpressConnect");
    EXPECT_EQ(boxTexts().last(),
              "There is no COM port assigned.\rPlease select a COM port in the Options menu.");
    EXPECT_EQ(movieCommands(), QStringList{kSelectComPortCommand});
    // The refusal comes before any bus traffic, so the device saw no Express probe.
    EXPECT_TRUE(device().ExpressProbes.empty());
}

TEST_F(TWelcomeTest, NoSearchBeforeTheIntroEnds)
{
    startSim();
    // A ten-minute intro cannot end within the 800 ms sleep, so nothing may reach the display or
    // the bus yet.
    TMovieWelcome::IntroMs() = 600000;
    start();
    Wait::Sleep(800);
    // The state is already stored as searching, but the search itself waits for the intro.
    EXPECT_EQ(ConnectionState, csSearching) << "stored";
    EXPECT_TRUE(movieCommands().isEmpty());
    EXPECT_TRUE(device().ExpressProbes.empty());
}

// ---- Express Connect ----

TEST_F(TWelcomeTest, ExpressConnectFromIdleHandsOverWithProductCode64)
{
    startSim();
    sim->WithDevice([](TSimDevice& d) {
        // Both registers are set to 128, so the Express block and the identification agree on the
        // product code.
        d.Registers().Set(kSimConfigBlockRegister, 128); // the Express block's device type
        d.Registers().Set(kSimDeviceIdRegister, 128);    // the identified product code
    });
    setting("Express", "ExpressOnStartup", "0");
    // AlwaysDoSelected with SelectedAction 1 skips the autorun question and hands over straight to
    // the main screen.
    setting("Autorun", "AlwaysDoSelected", "1");
    setting("Autorun", "SelectedAction", "1");
    start();
    ASSERT_TRUE(waitForIntro());
    // GoIdle stops the start-up search, so the connect runs from the idle state and not from the
    // automatic poll.
    welcome()->GoIdle();
    ASSERT_EQ(ConnectionState, csIdle);
    action("actExpressConnect")->trigger();
    // If the wait times out, the failure message lists any message boxes, which usually say why
    // the connect stopped.
    ASSERT_TRUE(waitFor([&] { return deviceView() && deviceView()->StartAction() >= 0; }))
        << boxTexts().join(" | ").toStdString();
    EXPECT_EQ(deviceView()->StartAction(), saMainScreen);
    EXPECT_EQ(DeviceTypeCode, 128);
    EXPECT_EQ(DeviceTypeText, "RV-500");
    EXPECT_EQ(DeviceSerialNo, "123456");
    EXPECT_EQ(ConnectedSlaveAddress, 1);
    // After the connect no baud session is left open, and the rate used is stored in the settings.
    EXPECT_FALSE(BaudSessionOpen);
    EXPECT_EQ(info->ReadInteger("Modbus Port", "Baud", 0), 9600);
    ASSERT_FALSE(device().ExpressProbes.empty());
    // The first probe sent must carry exactly the one-byte preamble checked here.
    EXPECT_EQ(device().ExpressProbes.front().Preamble, QByteArray(1, char(0xFC)));
    EXPECT_TRUE(statusTexts.contains("RV-500 detected - serial no. 123456"));
    const QString log = dailyLog();
    for (const char* line : {"Express Connect", " Device Type: RV-500", " Serial No: 123456",
                             " Slave Address: 1, Baud Rate: 9600", " COM Settings: COM 9:9600"})
        EXPECT_TRUE(log.contains(line)) << line;
    // A successful connect shows no message box and plays the connect sound.
    EXPECT_TRUE(ui->boxes.empty()) << boxTexts().join(" | ").toStdString();
    EXPECT_TRUE(std::find(ui->sounds.begin(), ui->sounds.end(), "wavConnect") != ui->sounds.end());
}

TEST_F(TWelcomeTest, TheExtendedPollFindsADeviceAnsweringOnlyAtNode764)
{
    startSim(300); // a device with a two-byte address, whose Express node is 764
    sim->WithDevice([](TSimDevice& d) {
        // The device also listens on node 764, and the handler below answers the probe there.
        d.ExtraNodes = {764};
        d.SetFunctionHandler(0x03, expressAt764);
    });
    // Extended address support turns on the poll that goes beyond node 252.
    setting("Modbus Port", "ExtAddressSupport", "1");
    setting("Autorun", "AlwaysDoSelected", "1");
    // SelectedAction 2 leads to the advanced access page instead of the main screen.
    setting("Autorun", "SelectedAction", "2");
    start();
    ASSERT_TRUE(waitFor([&] { return deviceView() && deviceView()->StartAction() >= 0; }));
    EXPECT_EQ(deviceView()->StartAction(), saAdvancedAccess);
    EXPECT_EQ(ConnectedSlaveAddress, 300);
    // ExpressProbes stays empty because the device answered only at 764, yet the connect still
    // found its two-byte address, 300.
    EXPECT_TRUE(device().ExpressProbes.empty()) << "node 252 never answered";
    // The journal's other-node entries show that further nodes were polled before the device
    // answered.
    const auto others = sim->Journal(TSimJournalEntry::TKind::OtherNode);
    EXPECT_FALSE(others.empty()) << "node 508 was probed first";
}

TEST_F(TWelcomeTest, AForeignProductCodeIsRefusedBeforeAnyNegotiation)
{
    startSim();
    // A product code of 99 is unknown, so the connect must stop right after identification.
    sim->WithDevice([](TSimDevice& d) { d.Registers().Set(kSimDeviceIdRegister, 99); });
    // Auto-negotiation is on, so the test shows that the refusal comes before any rate negotiation
    // starts.
    setting("Express", "AutoNegotiateOnConnect", "1");
    setting("Autorun", "AlwaysDoSelected", "1");
    setting("Autorun", "SelectedAction", "1");
    start();
    ASSERT_TRUE(waitFor([&] { return !ui->boxes.empty(); }));
    // settle lets any activity after the box run out before the checks that nothing else happened.
    settle();
    EXPECT_EQ(boxTexts(), QStringList{"The connected device is not recognized by this software "
                                      "program. Unknown device id 99"});
    // No baud-test command word reached the device, so no session was opened.
    for (std::uint16_t word : commandWords())
        EXPECT_NE(word, kCmdTestBaudRate) << "no baud test, no session";
    // The refusal writes no rate to the settings, opens no session and creates no device view.
    EXPECT_FALSE(info->IniFile().ValueExists("Modbus Port", "Baud"));
    EXPECT_FALSE(BaudSessionOpen);
    EXPECT_FALSE(deviceView());
}

TEST_F(TWelcomeTest, AnIdentificationThatFailsLeavesTheSearchGoing)
{
    startSim();
    // The first identification read goes unanswered; the device answers from then on.
    auto unanswered = std::make_shared<int>(1);
    sim->WithDevice([unanswered](TSimDevice& d) {
        d.SetFunctionHandler(0x03, [unanswered](TSimDevice& dev, const TSimRequest& r) {
            // Pdu[0] is the function code, and bytes 1 and 2 hold the start register big-endian.
            // For example, 0x12 then 0x34 gives register 0x1234.
            const int start = std::uint8_t(r.Pdu[1]) << 8 | std::uint8_t(r.Pdu[2]);
            // Post-decrement lets only the first identification read go silent: the counter goes
            // from 1 to 0, and every later read is answered.
            if (start == kSimDeviceIdRegister && (*unanswered)-- > 0)
                return TSimReply::Silent();
            return SimStoredRead(dev, r);
        });
    });
    setting("Autorun", "AlwaysDoSelected", "1");
    setting("Autorun", "SelectedAction", "1");
    start();
    ASSERT_TRUE(waitFor([&] { return deviceView() && deviceView()->StartAction() >= 0; }));
    // At least two probes prove that the failed identification left the search running and a later
    // poll connected.
    EXPECT_GE(device().ExpressProbes.size(), 2u) << "a second poll found the device again";
}

// ---- connect at an address ----

struct ConnectAtCase
{
    int baud;
    // The power mode expected after connecting at this rate.
    int powerMode;
};
// gtest uses PrintTo to name each case by its rate in the output.
void PrintTo(const ConnectAtCase& c, std::ostream* os)
{
    *os << c.baud << " baud";
}

class WelcomeConnectAt : public TWelcomeTest, public ::testing::WithParamInterface<ConnectAtCase>
{
};

TEST_P(WelcomeConnectAt, PowerModeFollowsTheRate)
{
    const ConnectAtCase c = GetParam();
    startSim(7, c.baud);
    // BusDelayTens of 5 is reported by the screen as a BusDelay of 50, ten times the register
    // value.
    sim->WithDevice([](TSimDevice& d) { d.Rv500.BusDelayTens = 5; });
    setting("Express", "ExpressOnStartup", "0");
    // An argument that chooses no start action, so the connect ends on the ready screen instead of
    // a device view.
    TfrmSelectStartUp::ProgramParameters() = [] { return QStringList{"nothing"}; };
    start();
    ASSERT_TRUE(waitForIntro());
    AnswerDialog<TdlgConnectDeviceAt>([&](TdlgConnectDeviceAt& d) {
        d.spnSlaveAddress->setValue(7);
        // The dialog's rate list is indexed, so the rate is turned into its index before it is
        // selected.
        d.cbxBaudRate->setCurrentIndex(BaudRateToIndex(c.baud));
        d.spnTimeout->setValue(500);
        d.btnOk->click();
    });
    action("actConnectDeviceAt")->trigger();
    ASSERT_TRUE(waitFor([&] {
        return statusTexts.contains("Ready - Click LCD to detect RV-500") &&
               ConnectedSlaveAddress == 7 && ConnectionState == csReady;
    }));
    // From the instantiation below, 9600 baud gives power mode 1 and 19200 gives power mode 0.
    EXPECT_EQ(PowerMode, c.powerMode);
    EXPECT_EQ(DeviceBaud, c.baud);
    EXPECT_EQ(BusDelay, 50);
    EXPECT_EQ(info->ReadInteger("Modbus Port", "Baud", 0), c.baud);
    EXPECT_TRUE(ui->boxes.empty()) << boxTexts().join(" | ").toStdString();
}

INSTANTIATE_TEST_SUITE_P(Rates, WelcomeConnectAt,
                         ::testing::Values(ConnectAtCase{9600, 1}, ConnectAtCase{19200, 0}));

TEST_F(TWelcomeTest, AFailedConnectAtAnAddressIsReportedAndTheScreenIsReady)
{
    startSim(7);
    setting("Express", "ExpressOnStartup", "0");
    start();
    ASSERT_TRUE(waitForIntro());
    AnswerDialog<TdlgConnectDeviceAt>([&](TdlgConnectDeviceAt& d) {
        // The answer for address 8 goes unanswered because the simulator runs at 7, so the connect
        // fails.
        d.spnSlaveAddress->setValue(8); // nobody there
        // Index 5 is the rate that the failure message below names as 9600.
        d.cbxBaudRate->setCurrentIndex(5);
        d.spnTimeout->setValue(200);
        d.btnOk->click();
    });
    action("actConnectDeviceAt")->trigger();
    ASSERT_TRUE(waitFor([&] { return !ui->boxes.empty(); }));
    EXPECT_EQ(boxTexts().last(), "Failed to connect at address 8, baud rate 9600.\rPlease check "
                                 "your connection and settings, and try again.");
    // After the failure box, the screen returns to the ready state.
    EXPECT_TRUE(waitFor([&] { return ConnectionState == csReady; }));
    // When the bus delay cannot be read, it is left at 101.
    EXPECT_EQ(BusDelay, 101) << "the bus delay could not be read";
}

TEST_F(TWelcomeTest, APortThatIsNoSerialDeviceIsNamedOnEveryPathNotTheDevice)
{
    writeFile("not-a-port", "text");
    // COM9 is mapped to a plain file, so opening the port fails before any device exchange.
    setting("COM Ports", "COM9", path("not-a-port"));
    setting("Modbus Port", "Port", "9");
    start(); // Express Connect on start-up
    const QString expected = "The configured port COM9 is not a serial port.";
    ASSERT_TRUE(waitFor([&] { return !ui->boxes.empty(); }));
    // The same message, which names both the port and the file, appears on all three paths:
    // start-up Express Connect, connect at an address, and direct access.
    EXPECT_TRUE(boxTexts().last().startsWith(expected)) << boxTexts().last().toStdString();
    EXPECT_TRUE(boxTexts().last().contains(path("not-a-port")));
    EXPECT_EQ(welcome()->StatusText(), "Unable to Express Connect");

    ui->boxes.clear();
    AnswerDialog<TdlgConnectDeviceAt>([&](TdlgConnectDeviceAt& d) { d.btnOk->click(); });
    action("actConnectDeviceAt")->trigger();
    ASSERT_TRUE(waitFor([&] { return !ui->boxes.empty(); }));
    EXPECT_TRUE(boxTexts().last().startsWith(expected)) << boxTexts().last().toStdString();
    // The port error replaces the device-level "failed to connect" message and is not followed by
    // it.
    EXPECT_FALSE(boxTexts().join(u' ').contains("Failed to connect at address"));
    EXPECT_TRUE(waitFor([&] { return ConnectionState == csReady; }));

    ui->boxes.clear();
    AnswerDialog<TdlgDirectAccessAt>([&](TdlgDirectAccessAt& d) { d.btnOk->click(); });
    action("actGoOnline")->trigger();
    ASSERT_TRUE(waitFor([&] { return !ui->boxes.empty(); }));
    EXPECT_TRUE(boxTexts().last().startsWith(expected)) << boxTexts().last().toStdString();
    // Direct access does not open a device view when the port never opened.
    EXPECT_FALSE(deviceView()) << "no device view on a port that never opened";
}

// ---- after the connect ----

struct ClockCase
{
    double seconds;
    // Whether a confirmation is expected, and its exact text.
    bool asks;
    const char* text;
};
void PrintTo(const ClockCase& c, std::ostream* os)
{
    *os << c.seconds << " s";
}

class WelcomeClock : public TWelcomeTest, public ::testing::WithParamInterface<ClockCase>
{
};

TEST_P(WelcomeClock, AsksOnlyAboveTheThreshold)
{
    const ClockCase c = GetParam();
    // The factory replaces every middle tier with one whose clock reports the case's difference. c
    // is captured by reference and stays alive for the whole test.
    MiddleTierFactory() = [&](int address) {
        return std::unique_ptr<TMiddleTier>(std::make_unique<TClockedMiddle>(address, c.seconds));
    };
    startSim();
    // "6" selects no start action, so the connect stops at the ready screen where the clock
    // question is asked.
    TfrmSelectStartUp::ProgramParameters() = [] { return QStringList{"6"}; }; // nothing
    start();
    // Yes is queued for the confirmation, so if it appears it synchronises the clock.
    ui->answers.push_back(mrYes);
    ASSERT_TRUE(waitFor([&] { return ConnectionState == csReady && !DeviceSerialNo.isEmpty(); }));
    // The threshold compares the size of the difference: 60 s asks nothing, while 61 s and -75 s
    // both ask.
    if (c.asks) {
        ASSERT_EQ(boxTexts(), QStringList{c.text});
        EXPECT_EQ(ui->boxes[0].request.type, TMsgDlgType::mtConfirmation);
        // Answering Yes resets the offset to zero and plays the send-data sound.
        EXPECT_EQ(DeviceClockOffset, 0) << "synchronised";
        EXPECT_TRUE(std::find(ui->sounds.begin(), ui->sounds.end(), "wavSendData") !=
                    ui->sounds.end());
    } else {
        EXPECT_TRUE(ui->boxes.empty());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Differences, WelcomeClock,
    ::testing::Values(ClockCase{60, false, ""},
                      ClockCase{61, true,
                                "The device time differs from computer time by more than 60 "
                                "seconds (61 sec).\rSynchronize to computer time now?"},
                      ClockCase{-75, true,
                                "The device time differs from computer time by more than 60 "
                                "seconds (-75 sec).\rSynchronize to computer time now?"}));

TEST_F(TWelcomeTest, YesToTheClockQuestionSetsTheDeviceClock)
{
    startSim();
    // The device's clock runs an hour ahead.
    const QDateTime ahead = QDateTime::currentDateTime().addSecs(3600);
    sim->WithDevice([&](TSimDevice& d) {
        // The device clock's registers start at the Clock address of register table 0.
        const int start = SimLogRegisters(0).Clock;
        const std::uint16_t words[6] = {
            std::uint16_t(ahead.date().year() - 2000), std::uint16_t(ahead.date().month()),
            std::uint16_t(ahead.date().day()),         std::uint16_t(ahead.time().hour()),
            std::uint16_t(ahead.time().minute()),      std::uint16_t(ahead.time().second())};
        QByteArray pdu;
        // Function 0x10 writes multiple registers. The header is the start register split into
        // high and low bytes, a count of 6 registers, and 12 data bytes, which is 6 words of 2
        // bytes.
        for (int b : {0x10, start >> 8, start & 0xFF, 0, 6, 12})
            pdu.append(char(b));
        // Each word goes high byte first; the year is stored minus 2000, so 2031 becomes 31.
        for (std::uint16_t w : words)
            pdu.append(char(w >> 8)).append(char(w & 0xFF));
        // The write goes straight into the simulated device, so the clock is an hour ahead before
        // the program connects.
        d.Execute(TSimRequest{1, false, 0x10, pdu});
    });
    TfrmSelectStartUp::ProgramParameters() = [] { return QStringList{"nothing"}; };
    start();
    ui->answers.push_back(mrYes);
    ASSERT_TRUE(waitFor([&] { return ConnectionState == csReady && !DeviceSerialNo.isEmpty(); }));
    ASSERT_EQ(ui->boxes.size(), 1u);
    // The message starts with "(3" because the difference is about 3600 s.
    EXPECT_TRUE(boxTexts()[0].startsWith("The device time differs from computer time by more "
                                         "than 60 seconds (3"))
        << boxTexts()[0].toStdString();
    std::optional<QDateTime> device;
    sim->WithDevice([&](TSimDevice& d) { device = clock->ClockNow(d); });
    ASSERT_TRUE(device);
    const QDateTime local = QDateTime::currentDateTime();
    // The device clock must now show the computer's local wall time, read as UTC, within 2
    // seconds, so it stores local time fields.
    EXPECT_LE(std::abs(QDateTime(local.date(), local.time(), Qt::UTC).secsTo(*device)), 2);
}

// ---- the command line ----

TEST_F(TWelcomeTest, TheCommandLineActionServesTheFirstConnectionOnly)
{
    // The parameters are set before start so the first connection picks them up.
    TfrmSelectStartUp::ProgramParameters() = [] { return QStringList{"ADVANCED"}; };
    startSim();
    start();
    ASSERT_TRUE(waitFor([&] { return deviceView() && deviceView()->StartAction() >= 0; }));
    EXPECT_EQ(deviceView()->StartAction(), saAdvancedAccess);
    // The command-line action replaces the autorun question on the first connection.
    EXPECT_TRUE(ui->boxes.empty()) << "no autorun question";

    // Back on a new welcome screen, the next connection asks; cancelling waits for disconnect.
    bool asked = false;
    AnswerDialog<TdlgAutorun>([&](TdlgAutorun& d) {
        asked = true;
        d.btnCancel->click();
    });
    // Going back builds a new welcome screen whose StartAction is -1, so the command line is not
    // used again.
    deviceView()->btnBack->click();
    ASSERT_TRUE(waitFor([&] { return welcome() != nullptr; }));
    EXPECT_EQ(welcome()->StartAction, -1);
    ASSERT_TRUE(waitForIntro());
    // Coming back from a device view leaves the state ready without a search, so the connect below
    // comes from the display click.
    EXPECT_EQ(ConnectionState, csReady) << "back from a device view: no search of its own";
    emit welcome()->ShockwaveFlashEx->FSCommand("Button_Click", "ExpressConnect");
    // Cancelling the autorun question sends the screen into the wait for disconnect.
    ASSERT_TRUE(waitFor([&] { return ConnectionState == csWaitingForDisconnect; }));
    EXPECT_TRUE(asked);
}

// ---- the ping loop ----

TEST_F(TWelcomeTest, ThePingLoopWaitsThroughBrokenFramesAndNoticesASilentDevice)
{
    startSim();
    AnswerDialog<TdlgAutorun>([](TdlgAutorun& d) { d.btnCancel->click(); });
    start();
    ASSERT_TRUE(waitFor([&] { return ConnectionState == csWaitingForDisconnect; }));
    EXPECT_EQ(movieCommands().last(), "SetLCD1();ScrollLCD3(WAITING FOR DISCONNECT);");
    // A cable being pulled: a few broken frames do not end the wait.
    const size_t before = sim->Journal(TSimJournalEntry::TKind::Request).size();
    // Two broken frames; the wait for three more requests proves the ping loop kept going past
    // them.
    sim->InjectFault({TSimFault::TKind::BadCrc, 2});
    ASSERT_TRUE(waitFor(
        [&] { return sim->Journal(TSimJournalEntry::TKind::Request).size() >= before + 3; }));
    EXPECT_EQ(ConnectionState, csWaitingForDisconnect);
    // Then silence: the device is gone and the screen searches again.
    sim->InjectFault({TSimFault::TKind::Silence, -1});
    ASSERT_TRUE(waitFor([&] { return statusTexts.contains("Device not connected"); }));
    EXPECT_TRUE(waitFor([&] { return ConnectionState == csSearching; }));
    EXPECT_EQ(movieCommands().last(), "SetLCD1(  OSTRA );ScrollLCD3(WAITING FOR RV-500);");
}

TEST_F(TWelcomeTest, APortThatGoesAwayDuringTheDisconnectWaitReturnsToTheSearch)
{
    startSim();
    AnswerDialog<TdlgAutorun>([](TdlgAutorun& d) { d.btnCancel->click(); });
    start();
    ASSERT_TRUE(waitFor([&] { return ConnectionState == csWaitingForDisconnect; }));
    // Destroying the simulator removes its terminal, so the next ping fails on the port itself,
    // not on a silent device.
    sim.reset(); // the simulator ends: its terminal is gone
    EXPECT_TRUE(waitFor([&] { return ConnectionState == csSearching; }));
    // The search that follows cannot open the port, so it shows a box naming COM9.
    EXPECT_TRUE(waitFor([&] { return !ui->boxes.empty(); })) << "the search names the port";
    ASSERT_FALSE(ui->boxes.empty());
    EXPECT_TRUE(boxTexts().last().contains("COM9")) << boxTexts().last().toStdString();
    EXPECT_EQ(welcome()->StatusText(), "Unable to Express Connect");
    EXPECT_EQ(movieCommands().last(), "SetLCD1(  OSTRA );ScrollLCD3(WAITING FOR RV-500);");
}

// ---- aborts during a connect ----

// Express Connect on start with the negotiation on; the fast rates fail by time-out, so the
// negotiation takes seconds.
void TWelcomeTest::startWithSlowNegotiation()
{
    startSim();
    // Limiting the device to 9600 makes every faster rate time out, so the negotiation lasts long
    // enough to interrupt.
    sim->WithDevice([](TSimDevice& d) { d.Rv500.MaxBaud = 9600; });
    setting("Express", "AutoNegotiateOnConnect", "1");
    setting("Autorun", "AlwaysDoSelected", "1");
    setting("Autorun", "SelectedAction", "1");
    start();
}

TEST_F(TWelcomeTest, GoIdleDuringTheNegotiationTakesEffectAtOnce)
{
    startWithSlowNegotiation();
    // What every File and Options action does first, clicked while the first rate is tested.
    bool clicked = false;
    // actWhen runs the action once negotiation is under way, as a click in the middle of testing a
    // rate would.
    actWhen([&] { return negotiating(); },
            [&] {
                clicked = true;
                welcome()->GoIdle();
            });
    // The checks wait until the access queue is idle, so the abort has been handled.
    ASSERT_TRUE(waitFor([&] { return clicked && !AccessQueue->DeviceBusy(); }));
    const size_t frames = sim->Journal(TSimJournalEntry::TKind::Request).size();
    Wait::Sleep(1500);
    // One more frame is allowed for the exchange that was already in flight when GoIdle ran.
    EXPECT_LE(sim->Journal(TSimJournalEntry::TKind::Request).size(), frames + 1)
        << "no further rates were tried";
    EXPECT_FALSE(deviceView()) << "no hand-over";
    EXPECT_EQ(ConnectionState, csIdle);
    // No rate is stored because the negotiation never finished.
    EXPECT_FALSE(info->IniFile().ValueExists("Modbus Port", "Baud"));
}

TEST_F(TWelcomeTest, ExitDuringAConnectClosesTheProgram)
{
    startWithSlowNegotiation();
    bool closed = false;
    QObject::connect(form.get(), &TfrmMainForm::Closed, [&] { closed = true; });
    actWhen([&] { return negotiating(); },
            [&] {
                // The answer is registered before the exit is triggered, because the close
                // confirmation is modal and opens inside the trigger.
                ClickInNextModal<QPushButton>("btnYes");
                welcome()->actBaseFileExit->trigger();
            });
    // The long timeout covers the wait for the current exchange to finish before the window
    // closes.
    ASSERT_TRUE(waitFor([&] { return closed; }, 10000));
    EXPECT_FALSE(deviceView());
    EXPECT_TRUE(form->ExitRequested);
}

TEST_F(TWelcomeTest, NoToTheCloseQuestionDuringAConnectLeavesAWorkingScreen)
{
    startWithSlowNegotiation();
    bool asked = false;
    actWhen([&] { return negotiating(); },
            [&] {
                AnswerNextModal([&](QWidget* w) {
                    asked = true;
                    w->findChild<QPushButton*>("btnNo")->click();
                });
                // The flag is set by hand, as the window's close box would set it, before close.
                form->ExitRequested = true; // as the window's close box sets it
                form->close();
            });
    ASSERT_TRUE(waitFor([&] { return asked && !AccessQueue->DeviceBusy(); }, 10000));
    // Answering No clears the exit request, so the program keeps running.
    EXPECT_FALSE(form->ExitRequested);
    // The interrupted connect leaves the screen searching again, and the search really runs.
    ASSERT_TRUE(waitFor([&] { return ConnectionState == csSearching; }));
    const size_t before = sim->Journal(TSimJournalEntry::TKind::Request).size();
    // New requests after the refusal show that the search really started again, not only that its
    // state was shown.
    EXPECT_TRUE(waitFor(
        [&] { return sim->Journal(TSimJournalEntry::TKind::Request).size() > before; }, 10000))
        << "no Express probe after the refused close";
    // The restarted search can already find the device and hand over, so either outcome is
    // accepted.
    EXPECT_TRUE(waitFor([&] { return deviceView() != nullptr || ConnectionState == csSearching; }));
    if (welcome()) {
        EXPECT_FALSE(welcome()->StatusText().isEmpty());
        // If the welcome screen is still shown, its display is not left blank.
        EXPECT_NE(movieCommands().last(), "SetLCD1();SetLCD2();StopLCD3;SetLCD3();");
    }
}

// ---- menus ----

TEST_F(TWelcomeTest, TheTestingMenuNeedsTheDebugKey)
{
    startSim();
    start();
    ASSERT_TRUE(welcome());
    // Without the debug key file, the Testing menu is hidden and its items are disabled.
    EXPECT_FALSE(menu("mnuTesting")->menuAction()->isVisible());
    EXPECT_FALSE(action("actMakeError")->isEnabled());
}

TEST_F(TWelcomeTest, GoOnlineIsReachedByItsShortcutWithoutAMenuItem)
{
    startSim();
    setting("Express", "ExpressOnStartup", "0");
    start();
    ASSERT_TRUE(waitForIntro());
    // Direct access appears in no menu and can be reached only by its shortcut.
    for (QMenu* m : {menu("mnuFile"), menu("mnuOptions"), menu("mnuHelp")})
        for (QAction* a : m->actions())
            EXPECT_NE(a, action("actGoOnline")) << "no menu shows it";

    bool asked = false;
    AnswerDialog<TdlgDirectAccessAt>([&](TdlgDirectAccessAt& d) {
        asked = true;
        d.reject();
    });
    // The form must be the active window, or the key click would not reach its shortcut.
    QApplication::setActiveWindow(form.get());
    QTest::keyClick(form.get(), Qt::Key_R, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_TRUE(waitFor([&] { return asked; }, 5000)) << "Ctrl+Shift+R opens direct access";
}

TEST_F(TWelcomeTest, TestingItemsCheckTheirInputAndReportErrors)
{
    // The key file turns on the Testing menu; none of its items may have a shortcut.
    writeFile("bin/debug.key", "\n");
    startSim();
    setting("Express", "ExpressOnStartup", "0");
    start();
    ASSERT_TRUE(waitForIntro());
    EXPECT_TRUE(menu("mnuTesting")->menuAction()->isVisible());
    for (QAction* a : menu("mnuTesting")->actions())
        EXPECT_TRUE(a->shortcut().isEmpty()) << a->text().toStdString();

    // Text that is not a number is refused with a box before any exchange.
    ui->inputs.push_back(QString("abc"));
    action("actTest3")->trigger();
    ASSERT_TRUE(waitFor([&] { return !ui->boxes.empty(); }));
    EXPECT_TRUE(boxTexts().last().startsWith("abc is not a valid value"))
        << boxTexts().last().toStdString();

    ui->boxes.clear();
    ui->inputs.push_back(QString("1"));
    action("actTest3")->trigger();
    // A valid input produces ten boxes; the first reports 115200 baud under the caption "Baud
    // Test" with a single Ok button.
    ASSERT_TRUE(waitFor([&] { return ui->boxes.size() == 10; }));
    EXPECT_EQ(boxTexts().first(), "Response OK at 115200 baud.");
    EXPECT_EQ(ui->boxes.front().request.caption, "Baud Test");
    EXPECT_EQ(ui->boxes.front().request.buttonTexts, QStringList{"Ok"});

    bool shown = false;
    AnswerNextModal([&](QWidget* w) {
        // The dialog is modal, so by the time trigger returns the callback has already checked the
        // dialog's type.
        shown = qobject_cast<TdlgCommError*>(w) != nullptr;
        static_cast<QDialog*>(w)->reject();
    });
    action("actCommErrorDialog")->trigger();
    EXPECT_TRUE(shown);

    ui->boxes.clear();
    // MakeError ends in exactly one application error box.
    action("actMakeError")->trigger();
    ASSERT_EQ(ui->boxes.size(), 1u);
    EXPECT_EQ(boxTexts().first(), "Application Error: Division by zero.");
}

// A wait for the Express answer too short for any answer to arrive reads as the default, for the
// Testing menu's probe as for Express Connect: the probe finds the device.
TEST_F(TWelcomeTest, TheTestingMenusExpressProbeWaitsLongEnoughForTheAnswer)
{
    writeFile("bin/debug.key", "\n");
    startSim();
    setting("Express", "ExpressOnStartup", "0");
    // A response timeout of 0 is too short for any answer, so it is read as the 5000 ms default.
    setting("Express", "ExpressResponseTimeout", "0");
    start();
    ASSERT_TRUE(waitForIntro());
    EXPECT_EQ(ExpressResponseTimeout, 5000);
    action("actTest2")->trigger();
    ASSERT_TRUE(waitFor([&] { return !ui->boxes.empty(); }));
    // The probe from the Testing menu uses that default too, and finds the device at address 1.
    EXPECT_EQ(boxTexts(), QStringList{"Response OK.\r\rSlave Addr: 1, BaudCode: 5"});
}

TEST_F(TWelcomeTest, ScreenshotReadyScreenAndItsMenus)
{
    SKIP_UNLESS_SCREENSHOTS();
    const TProgramVersionForPictures version;
    // Pictures need the program's version, so an empty version stops the test.
    ASSERT_FALSE(version.Version().isEmpty()) << "the program is built beside the tests";
    startSim();
    setting("Express", "ExpressOnStartup", "0");
    start();
    ASSERT_TRUE(waitForIntro());
    // The screenshot waits for the ready status text, so the picture shows the finished ready
    // screen.
    ASSERT_TRUE(waitFor([&] { return welcome()->StatusText() == StateStatusText(csReady); }));
    SaveScreenshot(*form, "welcome_ready");
    for (const char* name : {"mnuFile", "mnuOptions", "mnuHelp"})
        SaveScreenshot(*menu(name), QString("welcome_") + name);

    // The question the connection ends with.
    bool asked = false;
    AnswerDialog<TdlgAutorun>([&](TdlgAutorun& d) {
        // asked records whether the picture of the autorun question was saved.
        asked = SaveScreenshot(d, "welcome_startup_question");
        d.btnCancel->click();
    });
    emit welcome()->ShockwaveFlashEx->FSCommand("Button_Click", "ExpressConnect");
    ASSERT_TRUE(waitFor([&] { return ConnectionState == csWaitingForDisconnect; }));
    EXPECT_TRUE(asked);
}

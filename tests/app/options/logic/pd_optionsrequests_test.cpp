// The options dialog's device work without the dialog: its queue lives only for a run, and the
// Clear EEPROM callback and its watchdog report what happened. The runs against the simulated
// device are the dialog's tests.
#include "pd_optionsrequests.h"

#include "Exceptions.h"
#include "ScriptedUi.h"
#include "dm_AccessQueue.h"
#include "header.h"

#include <gtest/gtest.h>

namespace {

// Expected text of the box shown whenever an erase did not finish.
const QString kWatchdogMessage =
    "The Clear EEPROM operation did not complete successfully. Please try again, and contact "
    "technical support if this condition persists.";

// Records each host call as a string in order, so a test can compare the exact sequence.
class TRecordingHost : public IProgramOptionsHost
{
  public:
    std::vector<QString> calls;
    void NegotiatedBaudChanged() override { calls.push_back("baud"); }
    void UseBaudSession(bool use) override { calls.push_back(use ? "use" : "don't use"); }
    void PostMainCaption(const QString& caption) override { calls.push_back(caption); }
    void EEPROMCleared() override { calls.push_back("cleared"); }
};

class OptionsRequests : public ::testing::Test
{
  protected:
    TScopedScriptedUi ui;
    TRecordingHost host;
    QObject owner;
    TOptionsRequests requests{host, &owner, nullptr, {}};

    // Every test starts from reset shared state, since requests read and write the program's
    // globals.
    void SetUp() override { ResetSharedDeclarations(); }
    // Texts of the message boxes the scripted UI showed, in order.
    std::vector<QString> boxTexts()
    {
        std::vector<QString> texts;
        for (const auto& box : ui->boxes)
            texts.push_back(box.request.text);
        return texts;
    }
};

} // namespace

TEST_F(OptionsRequests, TheQueueLivesForOneRunAndTakesConfirmedRequestsOnly)
{
    EXPECT_EQ(requests.Queue(), nullptr);
    {
        const TOptionsRequests::TRun run = requests.BeginRun();
        ASSERT_NE(requests.Queue(), nullptr);
        EXPECT_EQ(requests.Queue()->QueueName, "OPTIONS");
        EXPECT_FALSE(requests.Queue()->SessionsSuspended);
        // Answers are used in order. The first erase, answered No, queues nothing, and the Yes
        // adds one request. `TestNow` queues without asking.
        ui->answers = {mrNo, mrYes};
        requests.ClearEEPROM();
        EXPECT_EQ(requests.Queue()->PendingCount(), 0);
        requests.ClearEEPROM();
        EXPECT_EQ(requests.Queue()->PendingCount(), 1);
        requests.TestNow();
        EXPECT_EQ(requests.Queue()->PendingCount(), 2);
    }
    // The queue exists only while the run object is alive.
    EXPECT_EQ(requests.Queue(), nullptr);
    // Each of the three clicks plays a sound, including the declined one.
    EXPECT_EQ(ui->sounds, (std::vector<QString>{"wavClick", "wavClick", "wavClick"}));
    // Outside a run a click queues nothing.
    requests.TestNow();
    EXPECT_EQ(requests.Queue(), nullptr);
}

TEST_F(OptionsRequests, TheWatchdogReportsAnEraseThatDidNotEnd)
{
    struct TCase
    {
        const char* name;
        std::function<void()> erase;
        std::vector<QString> hostCalls;
        std::vector<QString> boxes;
    };
    AppTitle = "RVDESK";
    WellName = "Well 7";
    const std::vector<TCase> cases = {
        {"completed", [] {}, {"RVDESK - <No Well Name>", "cleared"}, {}},
        {"failed", [] { throw Exception("timed out"); }, {}, {kWatchdogMessage}},
        {"no erase", nullptr, {}, {kWatchdogMessage}},
    };
    for (const TCase& c : cases) {
        host.calls.clear();
        ui->boxes.clear();
        requests.ClearEEPROMOperation = c.erase;
        // Preset to true, as if left over from an earlier run. The failing cases still get the
        // box, so the queued erase must clear the flag before running.
        requests.ClearEEPROMDone = true; // left from an earlier run
        try {
            // A failing erase rethrows from here, and the watchdog is still called afterwards.
            requests.Queued_ClearEEPROM();
        } catch (const Exception&) {
            // the queue answers it; its watchdog still runs
        }
        requests.Queued_ClearEEPROMWatchdog();
        EXPECT_EQ(host.calls, c.hostCalls) << c.name;
        EXPECT_EQ(boxTexts(), c.boxes) << c.name;
    }
    // The completed erase also replaced the well name, which is why the caption above shows "<No
    // Well Name>".
    EXPECT_EQ(WellName, "NO_WELLNAME");
}

TEST_F(OptionsRequests, WithoutADeviceTheBaudTestFailsAndTheRateStays)
{
    Modbus = nullptr;
    NegotiatedBaud = 19200;
    requests.Queued_TestBaudRates();
    EXPECT_EQ(boxTexts(),
              (std::vector<QString>{
                  "Baud rate negotiation failed. Please check connection and try again."}));
    // The failed test leaves the rate unchanged and tells the host nothing.
    EXPECT_EQ(NegotiatedBaud, 19200);
    EXPECT_TRUE(host.calls.empty());
}

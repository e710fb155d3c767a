// The output test pages the assembly installs with the K-factor pages, in the running program on
// the simulated RV-500: an output test opened from its page's Test button and given back to its
// source when the user returns to the welcome screen or closes the program (the baud session
// still open for the write).
#include "views/instrument/DeviceViewFixture.h"

#include "dm_AccessQueue.h"
#include "pd_middle_rv5_maint.h"
#include "pd_modbusdevice.h"
#include "pg_KFactorPagesInstall.h"
#include "pg_OutputTest.h"

#include <QToolButton>

namespace {

class TDeviceViewOutputTest : public TDeviceViewTest
{
  protected:
    int source = -1;

    // The program on the main screen with the analog output's test open.
    void openAnalogTest()
    {
        startSim();
        openBaudSession = true;
        source = address(rvAnalogOut1Source.MapID, rvAnalogOut1Source.VarID);
        ASSERT_GT(source, 0);
        sim->WithDevice([&](TSimDevice& d) { d.Registers().Set(source, 1); });
        start();
        ASSERT_TRUE(waitForLoadedView());
        TpgTestAnalogOutput* test = AnalogOutputTestOf(*rv5());
        ASSERT_TRUE(test);
        auto* button =
            rv5()->PageTab(dpAnalogOutput)->findChild<QToolButton*>("btnAO_TestAnalogOutput");
        ASSERT_TRUE(button);
        // The output page as the user opened it: its settings read through the queue.
        rv5()->Services().Queue->PerformAccess(
            rv5(), "MAIN", "READANALOGOUTPUTPAGE",
            [&](QObject*, TQueueArgument&) {
                rv5()->Navigation().CallPageHook(dpAnalogOutput, &TRv5PageHooks::GetDeviceData);
            },
            1, {}, true);
        button->click();
        ASSERT_TRUE(waitFor([&] { return test->Testing(); }));
        EXPECT_EQ(sourceRegister(), 0);
        EXPECT_EQ(rv5()->pgcUIDialog->currentWidget(), rv5()->PageTab(dpTestAnalogOutput));
    }
    int sourceRegister()
    {
        int v = -1;
        sim->WithDevice([&](TSimDevice& d) { v = d.Registers().Get(source); });
        return v;
    }
    // The journal: the source written back, then the session closed (and not opened again).
    void expectGivenBackBeforeTheSessionClosed()
    {
        EXPECT_EQ(sourceRegister(), 1);
        int sourceBack = -1, sessionClosed = -1, at = 0;
        for (const TSimJournalEntry& e : sim->Journal(TSimJournalEntry::TKind::Request)) {
            const QByteArray& b = e.Bytes; // address, function, start, count or value, ...
            const auto word = [&](int i) {
                return std::uint8_t(b[i]) << 8 | std::uint8_t(b[i + 1]);
            };
            const int function = std::uint8_t(b[1]);
            const int first = function == 0x06 ? word(4) : function == 0x10 ? word(7) : -1;
            if (word(2) == source && first == 1)
                sourceBack = at;
            if (first == kCmdCloseBaudSession)
                sessionClosed = at; // the last close: the way out's
            ++at;
        }
        EXPECT_GE(sourceBack, 0) << "the source written back";
        EXPECT_LT(sourceBack, sessionClosed) << "before the session closed";
    }
};

} // namespace

TEST_F(TDeviceViewOutputTest, AnOutputUnderTestIsGivenBackWhenTheUserReturnsToTheWelcomeScreen)
{
    openAnalogTest();
    rv5()->actFileReturnToSplash->trigger();
    ASSERT_TRUE(waitFor([&] { return welcome() != nullptr; }));
    expectGivenBackBeforeTheSessionClosed();
    EXPECT_FALSE(BaudSessionOpen);
}

TEST_F(TDeviceViewOutputTest, AnOutputUnderTestIsGivenBackWhenTheProgramCloses)
{
    openAnalogTest();
    form->close();
    ASSERT_TRUE(waitFor([&] { return !form->isVisible(); }));
    expectGivenBackBeforeTheSessionClosed();
}

// The output test pages on the simulated RV-500: the output taken from its source, a test value
// set and read back live, and the source given back on every way out (the device's journal
// shows the write); the queue rules of Test, Set and Done; refused test values.
#include "pg_OutputTest.h"

#include "Screenshot.h"
#include "device/DeviceFixture.h"
#include "device/LogSimFixture.h"
#include "dm_AccessQueue.h"
#include "pc_OutputTest.h"
#include "pg_AnalogOutput.h"
#include "pg_PulseOutput.h"
#include "sim_memory.h"

#include <QDoubleSpinBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Each test builds the view side with open() on top of the device fixture. Here the two test pages
// share one access queue and one set of value accessors. Each host callback is recorded into
// movies, sheets or currents, so that page navigation can be checked after the fact.
class OutputTest : public TDeviceFixture
{
  protected:
    // The queue's timer is stopped in open(), so nothing queued runs until runQueue or pollLive
    // drives it. That lets a test read PendingKeys between a click and its effect.
    std::unique_ptr<TdmAccessQueue> queue;
    std::unique_ptr<TValueAccessors> values;
    std::unique_ptr<TpgTestAnalogOutput> analog;
    std::unique_ptr<TpgTestPulseOutput> pulse;
    QStringList movies;
    std::vector<TUIDialogPage> sheets, currents;
    // This is an owner that is neither page, so queueOther's requests can be seen surviving or
    // being dropped by the pages' own requests.
    QObject other; // another view's requests

    void TearDown() override
    {
        // The pages go first because they were built on references to *values and *queue.
        analog.reset();
        pulse.reset();
        queue.reset();
        values.reset();
        TDeviceFixture::TearDown();
    }
    void open()
    {
        start();
        FixedTimeout = 2000; // the queue sets the link's response time-out from it
        queue = std::make_unique<TdmAccessQueue>(master.get());
        // Stopping the timer leaves the test as the only driver of the queue.
        queue->tmrCheckQueue.stop();
        values = std::make_unique<TValueAccessors>(*tier);
        TPageHost host;
        host.SendMovieCommand = [this](const QString& c) { movies << c; };
        host.ShowSheet = [this](TUIDialogPage p) { sheets.push_back(p); };
        host.SetCurrentPage = [this](TUIDialogPage p) { currents.push_back(p); };
        analog = std::make_unique<TpgTestAnalogOutput>(*values, *queue, host);
        pulse = std::make_unique<TpgTestPulseOutput>(*values, *queue, host);
    }
    // The output pages as they were opened: their ranges read.
    void readOutputPages()
    {
        tier->Read_MapRange(301);
        tier->Read_MapRange(300);
        // The journal is cleared so that writesTo afterwards counts only the writes the test
        // itself provokes.
        sim->ClearJournal();
    }
    void runQueue()
    {
        // This loops until no key is pending, each call running the queue's timer step once.
        while (!queue->PendingKeys().isEmpty())
            queue->tmrCheckQueueTimer();
    }
    // The view's clock while the test page shows: the page's live read-back, queued and run.
    void pollLive(TpgOutputTest& page)
    {
        // This queues the page's own live read under its Kind().Poll operation. It differs from
        // queueOther in owner, operation, callback and the last flag.
        queue->AddToDeviceAccessQueue(
            &page, u"MAIN"_s, page.Kind().Poll,
            [&page](QObject* s, TQueueArgument& a) { page.Queued_PollLive(s, a); }, 1, {}, true);
        runQueue();
    }
    void queueOther(const QString& op)
    {
        // This queues a request that does nothing, under the key "MAIN;<op>" that PendingKeys
        // shows.
        queue->AddToDeviceAccessQueue(
            &other, u"MAIN"_s, op, [](QObject*, TQueueArgument&) {}, 1, {}, false);
    }
};

} // namespace

// Each way out gets a full round: Test, Set, a live read, leaving, a second leave, and a stale
// read-back.
TEST_F(OutputTest, AnalogSetReadBackAndTheSourceGivenBackOnEveryWayOut)
{
    open();
    struct TWayOut
    {
        const char* Name;
        std::function<void()> Leave;
        // Only Done is expected to send "AOTest_Close"; the view's exit is not.
        bool ClosesTheMovie;
    } ways[] = {
        {"Done", [&] { analog->btnDoneTestingClick(); }, true},
        // OK, Cancel, another page, the welcome screen, advanced mode, closing: the view's exit.
        {"exit", [&] { analog->ExitTest(); }, false},
    };
    for (const TWayOut& w : ways) {
        SCOPED_TRACE(w.Name);
        // The source starts at 1 each round, so the round can see the page take it to 0 and give 1
        // back.
        sim->WithDevice([](TSimDevice& d) { d.Registers().Set(RegAnalogSource, 1); });
        setFloat(RegAnalogCurrent, 2.5f); // an idle output reads below 4 mA
        readOutputPages();
        movies.clear();
        currents.clear();

        analog->btnTestOutputClick();
        runQueue();
        EXPECT_EQ(writesTo(RegAnalogSource), std::vector<int>{0});
        EXPECT_EQ(reg(RegAnalogSource), 0);
        EXPECT_TRUE(analog->Testing());
        EXPECT_TRUE(analog->WasEnabled());
        EXPECT_EQ(movies, QStringList{u"AOTest"_s});
        EXPECT_EQ(currents, std::vector<TUIDialogPage>{dpTestAnalogOutput});
        // The device reads 2.5, yet the spin box opens at 4.0 and the live field at "4.000". An
        // idle output is not shown below the 4 mA floor.
        EXPECT_EQ(analog->spnAO_TestCurrent->value(), 4.0);
        EXPECT_EQ(analog->edtLiveTestValue->text(), u"4.000"_s);

        // The value goes from the spin box through Set to the current's float register. It is then
        // shown with three decimals, as "12.500".
        analog->spnAO_TestCurrent->setValue(12.5);
        analog->btnDoTestClick();
        runQueue();
        EXPECT_EQ(floatAt(RegAnalogCurrent), 12.5f);
        EXPECT_EQ(analog->edtLiveTestValue->text(), u"12.500"_s);

        // The register is changed behind the page, and only the live read brings 7.25 to the
        // screen.
        setFloat(RegAnalogCurrent, 7.25f);
        pollLive(*analog);
        EXPECT_EQ(analog->edtLiveTestValue->text(), u"7.250"_s);

        // The journal is cleared so that the write-back is the only source write counted.
        sim->ClearJournal();
        w.Leave();
        runQueue();
        EXPECT_EQ(writesTo(RegAnalogSource), std::vector<int>{1}) << "the source written back";
        EXPECT_EQ(reg(RegAnalogSource), 1);
        EXPECT_FALSE(analog->Testing());
        EXPECT_EQ(movies.contains(u"AOTest_Close"_s), w.ClosesTheMovie);
        // If the second exit queued or wrote anything, the pending keys or the {1} history would
        // show it.
        analog->ExitTest(); // a second way out owes nothing
        EXPECT_TRUE(queue->PendingKeys().isEmpty());
        EXPECT_EQ(writesTo(RegAnalogSource), std::vector<int>{1});
        // A read-back that the clock queued before the page closed reads nothing.
        const QString shown = analog->edtLiveTestValue->text();
        setFloat(RegAnalogCurrent, 9.5f);
        sim->ClearJournal();
        pollLive(*analog);
        EXPECT_TRUE(sim->Journal(TSimJournalEntry::TKind::Request).empty());
        EXPECT_EQ(analog->edtLiveTestValue->text(), shown);
    }
    // After ExitTest, the last way out, the test page is still the last page set current.
    EXPECT_EQ(currents.back(), dpTestAnalogOutput);
}

TEST_F(OutputTest, AnOutputThatWasNotEnabledStaysSo)
{
    open();
    // With the source at 0 before Test, WasEnabled is false. Done then writes no source back,
    // closes the movie, sets the analog output page current and shows it as a sheet.
    sim->WithDevice([](TSimDevice& d) { d.Registers().Set(RegAnalogSource, 0); });
    readOutputPages();
    analog->btnTestOutputClick();
    runQueue();
    EXPECT_FALSE(analog->WasEnabled());
    analog->btnDoneTestingClick();
    runQueue();
    EXPECT_TRUE(writesTo(RegAnalogSource).empty());
    EXPECT_EQ(movies, (QStringList{u"AOTest"_s, u"AOTest_Close"_s}));
    EXPECT_EQ(currents, (std::vector<TUIDialogPage>{dpTestAnalogOutput, dpAnalogOutput}));
    EXPECT_EQ(sheets.back(), dpAnalogOutput);
}

TEST_F(OutputTest, TestAndDoneEmptyTheQueueSetDoesNot)
{
    open();
    readOutputPages();
    // The Test button in the output page's place for it.
    QWidget outputPage;
    auto* place = new QHBoxLayout(&outputPage);
    QToolButton* test = AddOutputTestButton(place, *analog);
    EXPECT_EQ(test->objectName(), u"btnAO_TestAnalogOutput"_s);
    EXPECT_EQ(test->text(), u"Test 4-20 mA Output"_s);
    EXPECT_EQ(test->parentWidget(), &outputPage);
    // The other owner's SYNCTIME is gone once Test is clicked, so only TESTANALOGOUTPUT is left.
    queueOther(u"SYNCTIME"_s);
    test->click();
    EXPECT_EQ(queue->PendingKeys(), QStringList{u"MAIN;TESTANALOGOUTPUT"_s});
    runQueue();
    queueOther(u"SYNCTIME"_s);
    analog->btnDoTestClick();
    // Set keeps the earlier SYNCTIME ahead of it, whereas Done leaves only its own key.
    EXPECT_EQ(queue->PendingKeys(), (QStringList{u"MAIN;SYNCTIME"_s, u"MAIN;SETANALOGTEST"_s}));
    analog->btnDoneTestingClick();
    EXPECT_EQ(queue->PendingKeys(), QStringList{u"MAIN;DONEANALOGTEST"_s});
    runQueue();

    // Leaving while a test still waits: it never runs, so the output is never taken away.
    sim->ClearJournal();
    // Test is queued but not run before ExitTest empties the queue, so no source write ever
    // happens.
    analog->btnTestOutputClick();
    analog->ExitTest();
    EXPECT_TRUE(queue->PendingKeys().isEmpty());
    EXPECT_TRUE(writesTo(RegAnalogSource).empty());
}

TEST_F(OutputTest, PulseCountsAreWholeAndWithinTheSingle)
{
    open();
    readOutputPages();
    // The count register is a float, and Test shows its 3.0 as the whole number "3".
    setFloat(RegPulseCount, 3.0f);
    pulse->btnTestOutputClick();
    runQueue();
    EXPECT_EQ(writesTo(RegPulseSource), std::vector<int>{0});
    EXPECT_EQ(pulse->edtPO_TestPulseCount->text(), u"3"_s);
    EXPECT_EQ(movies, QStringList{u"POTest"_s});
    EXPECT_EQ(currents, std::vector<TUIDialogPage>{dpTestPulseOutput});

    // The bad entries are one past 16777216, a fraction, empty, negative and not a number. Each
    // one gives exactly one box with PulseCountMsg and queues nothing.
    for (const QString& bad : {u"16777217"_s, u"1.5"_s, QString(), u"-4"_s, u"abc"_s}) {
        SCOPED_TRACE(bad.toStdString());
        ui->boxes.clear();
        pulse->edtPO_TestPulseCount->setText(bad);
        pulse->btnDoTestClick();
        ASSERT_EQ(ui->boxes.size(), 1u);
        EXPECT_EQ(ui->boxes[0].request.text, PulseCountMsg);
        EXPECT_TRUE(queue->PendingKeys().isEmpty());
    }
    // 16777216 is 2^24, the highest count a single-precision float holds with every smaller whole
    // number exact. It goes through and reads back unchanged.
    pulse->edtPO_TestPulseCount->setText(u"16777216"_s);
    pulse->btnDoTestClick();
    runQueue();
    EXPECT_EQ(floatAt(RegPulseCount), 16777216.0f);
    EXPECT_EQ(pulse->edtLiveTestValue->text(), u"16777216"_s);
    setFloat(RegPulseCount, 250.0f);
    pollLive(*pulse);
    EXPECT_EQ(pulse->edtLiveTestValue->text(), u"250"_s);

    sim->ClearJournal();
    // The source comes back with no runQueue call, so ExitTest does not leave this write waiting
    // on the stopped queue.
    pulse->ExitTest();
    EXPECT_EQ(writesTo(RegPulseSource), std::vector<int>{1});
    EXPECT_EQ(reg(RegPulseSource), 1);
}

// The Test buttons are added to the real output pages and found there by object name. The pages
// read and show their device data before the clicks.
TEST_F(OutputTest, TheOutputPagesTestButtons)
{
    open();
    TpgAnalogOutput analogPage(*values);
    TpgPulseOutput pulsePage(*values);
    QToolButton* ao = AddOutputTestButton(analogPage, *analog);
    QToolButton* po = AddOutputTestButton(pulsePage, *pulse);
    EXPECT_EQ(analogPage.findChild<QToolButton*>(u"btnAO_TestAnalogOutput"_s), ao);
    EXPECT_EQ(pulsePage.findChild<QToolButton*>(u"btnPO_TestPulseOutput"_s), po);
    EXPECT_EQ(po->text(), u"Test Pulse Output"_s);
    for (TDevicePage* p :
         {static_cast<TDevicePage*>(&analogPage), static_cast<TDevicePage*>(&pulsePage)}) {
        p->GetDeviceData();
        p->PutUIData();
    }
    sim->ClearJournal();
    ao->click();
    runQueue();
    EXPECT_EQ(writesTo(RegAnalogSource), std::vector<int>{0});
    analog->btnDoneTestingClick();
    runQueue();
    // Pulse is tested only after analog's Done, so the analog source's history is 0 then 1, while
    // the pulse source so far is only 0.
    po->click();
    runQueue();
    EXPECT_EQ(writesTo(RegAnalogSource), (std::vector<int>{0, 1}));
    EXPECT_EQ(writesTo(RegPulseSource), std::vector<int>{0});
    EXPECT_EQ(currents.back(), dpTestPulseOutput);
    pulse->ExitTest();
    EXPECT_EQ(writesTo(RegPulseSource), (std::vector<int>{0, 1}));
}

// This runs only when screenshots are enabled. The analog page is captured mid-test at 12.5 mA,
// and the pulse page without a test started. The analog output page is captured with its Test
// button added.
TEST_F(OutputTest, Screenshot)
{
    SKIP_UNLESS_SCREENSHOTS();
    open();
    readOutputPages();
    analog->btnTestOutputClick();
    runQueue();
    analog->spnAO_TestCurrent->setValue(12.5);
    analog->btnDoTestClick();
    runQueue();
    analog->resize(480, 300);
    EXPECT_TRUE(SaveScreenshot(*analog, u"analog_output_test"_s));
    pulse->resize(480, 300);
    EXPECT_TRUE(SaveScreenshot(*pulse, u"pulse_output_test"_s));
    analog->ExitTest();
    TpgAnalogOutput analogPage(*values);
    AddOutputTestButton(analogPage, *analog);
    analogPage.GetDeviceData();
    analogPage.PutUIData();
    analogPage.UpdatePageControls();
    analogPage.resize(560, 300);
    EXPECT_TRUE(SaveScreenshot(analogPage, u"analog_output_page"_s));
}

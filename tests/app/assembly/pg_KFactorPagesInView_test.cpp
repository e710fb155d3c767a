// The K-factor, gas-composition and output test pages and the log pages inside the device view
// on the simulated RV-500: built with the view into their panel tabs and reached by its page
// hooks, the pages' host reaching the view's movie, sheets and current page, an output test read
// back on the view's clock and given back to its source on each of the view's ways out, the main
// screen's "HA" button opening the hourly logs, and screenshots of pages in the panel.
#include "AssembledViewFixture.h"
#include "MovieHost.h"
#include "Screenshot.h"
#include "device/LogSimFixture.h"
#include "frm_LogPages.h"
#include "pd_logpagehooks.h"
#include "pd_slidepanel.h"
#include "pg_GasComposition.h"
#include "pg_KFactor.h"
#include "pg_KFactorPagesInstall.h"
#include "pg_OutputTest.h"
#include "sim_memory.h"

#include <QCoreApplication>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QResource>
#include <QTabWidget>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

class KFactorPagesInView : public TAssembledViewTest
{
  protected:
    TScopedLogSimBoxes scopedBoxes;

    void startView() { TAssembledViewTest::startView(true); }
    void runQueue()
    {
        for (int i = 0; i < 50 && !queue->PendingKeys().isEmpty(); ++i)
            queue->tmrCheckQueueTimer();
    }
    // The frame's opening steps for a page, on its sheet.
    void open(TUIDialogPage page)
    {
        view->pgcUIDialog->setCurrentWidget(view->PageTab(page));
        view->ShowPageSheet(page);
        view->Navigation().CallPageHook(page, &TRv5PageHooks::SetupDialog);
        view->Navigation().CallPageHook(page, &TRv5PageHooks::GetDeviceData);
        view->Navigation().CallPageHook(page, &TRv5PageHooks::PutUIData);
        view->Navigation().CallPageHook(page, &TRv5PageHooks::UpdatePageControls);
        view->FocusPageControl(page);
    }
    QStringList movieLog() const { return view->ShockwaveFlashEx->CommandLog(); }
};

} // namespace

TEST_F(KFactorPagesInView, ThePagesSitInTheirTabsAndServeTheViewsHooks)
{
    startView();
    TpgKFactor* kfactor = KFactorPageOf(*view);
    TpgGasComposition* composition = GasCompositionPageOf(*view);
    ASSERT_TRUE(kfactor && composition && AnalogOutputTestOf(*view) && PulseOutputTestOf(*view));
    const std::pair<TUIDialogPage, QWidget*> pages[] = {
        {dpKFactor, kfactor},
        {dpGasComposition, composition},
        {dpTestAnalogOutput, AnalogOutputTestOf(*view)},
        {dpTestPulseOutput, PulseOutputTestOf(*view)},
    };
    for (const auto& [page, widget] : pages) {
        EXPECT_TRUE(view->PageTab(page)->isAncestorOf(widget));
        EXPECT_TRUE(widget->objectName().startsWith(u"pg"_s)) << "the tab keeps the sheet's name";
        EXPECT_NE(view->Navigation().PageHooks(page), nullptr);
    }
    // The Test buttons on the output pages.
    EXPECT_TRUE(view->PageTab(dpAnalogOutput)->findChild<QToolButton*>("btnAO_TestAnalogOutput"));
    EXPECT_TRUE(view->PageTab(dpPulseOutput)->findChild<QToolButton*>("btnPO_TestPulseOutput"));
    // The log pages in theirs; a second install finds them.
    TLogPages* logs = LogPagesOf(*view);
    ASSERT_TRUE(logs);
    EXPECT_EQ(&InstallLogPages(*view), logs);
    EXPECT_EQ(logs->tsFlowArchive(), view->PageTab(dpFlowArchive));
    EXPECT_NE(view->Navigation().PageHooks(dpFlowArchive), nullptr);

    // The view's hooks fill the K-factor page from the device.
    open(dpKFactor);
    EXPECT_EQ(kfactor->edtKF_LinearFactor->text(), u"850.250"_s);
    EXPECT_EQ(kfactor->edtKF_AtmosphericPress->text(), u"14.73"_s);

    // The composition opens through the view: its movie command and sheet, with the current
    // page staying the K-factor page.
    view->Navigation().SetCurrentPage(dpKFactor);
    kfactor->btnKF_GasCompositionClick();
    EXPECT_TRUE(movieLog().contains(u"GC"_s));
    EXPECT_EQ(view->pgcUIDialog->currentWidget(), view->PageTab(dpGasComposition));
    EXPECT_EQ(view->Navigation().CurrentPage(), dpKFactor);
    composition->btnGC_CancelClick();
    EXPECT_TRUE(movieLog().contains(u"GC_Close"_s));
    EXPECT_EQ(view->pgcUIDialog->currentWidget(), view->PageTab(dpKFactor));
}

TEST_F(KFactorPagesInView, AnOutputTestRunsOnTheViewsClockAndEveryWayOutGivesTheSourceBack)
{
    startView();
    struct TOutput
    {
        const char* Name;
        TUIDialogPage Page, TestPage;
        const char* Button;
        int SourceRegister, ValueRegister;
        float LiveValue;
        const char* LiveText;
        TpgOutputTest* Test;
    } outputs[] = {
        {"analog", dpAnalogOutput, dpTestAnalogOutput, "btnAO_TestAnalogOutput", RegAnalogSource,
         RegAnalogCurrent, 7.25f, "7.250", AnalogOutputTestOf(*view)},
        {"pulse", dpPulseOutput, dpTestPulseOutput, "btnPO_TestPulseOutput", RegPulseSource,
         RegPulseCount, 1234.0f, "1234", PulseOutputTestOf(*view)},
    };
    struct TWayOut
    {
        const char* Name;
        std::function<void()> Leave;
    } ways[] = {
        {"welcome screen", [&] { view->actFileReturnToSplashExecute(); }},
        {"closing",
         [&] {
             bool canClose = true;
             view->OnViewCloseQuery(nullptr, canClose);
             EXPECT_TRUE(canClose);
         }},
        {"advanced mode", [&] { view->actModbusRegistersExecute(); }},
        {"Cancel", [&] { view->dxbPageCancel->trigger(); }},
        {"Reset Display", [&] { view->actResetDisplayExecute(); }},
    };
    for (const TOutput& o : outputs)
        for (const TWayOut& w : ways) {
            SCOPED_TRACE(std::string(o.Name) + ", " + w.Name);
            master->ClearAbortFlags(); // Reset Display aborts; the next request clears it
            view->pgcMain->setCurrentWidget(view->tsIdentification);
            sim->WithDevice([&](TSimDevice& d) { d.Registers().Set(o.SourceRegister, 1); });
            open(o.Page);
            view->Navigation().SetPanelOpen(true);

            view->PageTab(o.Page)->findChild<QToolButton*>(o.Button)->click();
            runQueue();
            ASSERT_TRUE(o.Test->Testing());
            EXPECT_EQ(reg(o.SourceRegister), 0);
            EXPECT_EQ(view->pgcUIDialog->currentWidget(), view->PageTab(o.TestPage));
            EXPECT_EQ(view->Navigation().CurrentPage(), o.TestPage);

            // The clock's tick reads the output back while the test page shows.
            setFloat(o.ValueRegister, o.LiveValue);
            view->tmrClockUpdateTimer();
            EXPECT_TRUE(queue->PendingKeys().join(u' ').contains(u"POLL"_s));
            runQueue();
            EXPECT_EQ(o.Test->edtLiveTestValue->text(), QString::fromLatin1(o.LiveText));

            sim->ClearJournal();
            w.Leave();
            runQueue();
            EXPECT_EQ(writesTo(o.SourceRegister), std::vector<int>{1}) << "the source written back";
            EXPECT_EQ(reg(o.SourceRegister), 1);
            EXPECT_FALSE(o.Test->Testing());
        }
}

TEST_F(KFactorPagesInView, TheMainScreensHourlyButtonShowsTheHourlyLogs)
{
    startView();
    TLogPages* logs = LogPagesOf(*view);
    ASSERT_TRUE(logs);
    logs->pgcFA_Logs()->setCurrentIndex(0);
    view->pgcMain->setCurrentWidget(view->tsIdentification);
    view->ShockwaveFlashExFSCommand(u"Button_Click"_s, u"HA"_s);
    EXPECT_EQ(queue->PendingKeys(), QStringList{u"FLASH;HA"_s});
    runQueue();
    EXPECT_EQ(logs->pgcFA_Logs()->currentIndex(), 1);
}

TEST_F(KFactorPagesInView, ScreenshotsInThePanel)
{
    SKIP_UNLESS_SCREENSHOTS();
    startView();
    const std::pair<TUIDialogPage, const char*> pages[] = {
        {dpKFactor, "panel_07_KFactor"},
        {dpGasComposition, "panel_08_GasComposition"},
        {dpTestAnalogOutput, "panel_09_TestAnalogOutput"},
        {dpFlowArchive, "panel_13_FlowArchive"},
    };
    for (const auto& [page, name] : pages) {
        open(page);
        view->OpenUIPanel();
        EXPECT_TRUE(SaveScreenshot(*view, QString::fromLatin1(name)));
    }
}

// The log pages inside the device view: installed in its page tabs, reached through its page
// hooks, downloading through its queue.
#include "ModalScript.h"
#include "dlg_ProgramOptions.h"
#include "dm_Main.h"
#include "frm_SelectRV5.h"
#include "pd_logpagehooks.h"
#include "pd_viewassembly.h"
#include "views/logs/LogPagesFixture.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QLabel>
#include <QResource>
#include <gtest/gtest.h>

TEST_F(TLogPagesTest, InstalledInTheDeviceViewThroughItsPageHooks)
{
    begin(0x02, 2); // bbl
    const QString bundle = QCoreApplication::applicationDirPath() + "/rvdeskr.rcc";
    ASSERT_TRUE(QResource::registerResource(bundle));
    auto view = std::make_unique<TfrmSelectRV5>(
        TInstrumentServices{queue.get(), tier, nullptr, logs.get(), appInfo.get()});
    view->FormCreate();
    TLogPages& installed = InstallLogPages(*view);
    EXPECT_EQ(LogPagesOf(*view), &installed);
    EXPECT_EQ(installed.tsFlowArchive(), view->PageTab(dpFlowArchive));
    EXPECT_NE(view->PageTab(dpUserEvents)->findChild<TLogGrid*>("dbgUserChanges"), nullptr);

    sim->WithDevice(
        [&](TSimDevice& d) { d.Registers().Set(tier->FDataStore.Find(102, 1019)->Address, 13); });
    fillRing(TSimRing::Daily, 0, 4, 4, 2);
    view->ShowPageSheet(dpFlowArchive);
    view->Navigation().CallPageHook(dpFlowArchive, &TRv5PageHooks::SetupDialog);
    view->Navigation().CallPageHook(dpFlowArchive, &TRv5PageHooks::GetDeviceData);
    view->Navigation().CallPageHook(dpFlowArchive, &TRv5PageHooks::PutUIData);
    view->Navigation().CallPageHook(dpFlowArchive, &TRv5PageHooks::UpdatePageControls);
    EXPECT_EQ(installed.lblFA_ContractHour()->text(), "Contract Hour: 1:00 PM");
    EXPECT_EQ(installed.actDownloadAllLogs->text(), "Download All Flow Logs");
    installed.actDownloadNewLogs->trigger();
    runQueue();
    EXPECT_EQ(installed.dbgDailyLogs()->model()->rowCount(), 2);
    EXPECT_EQ(installed.dbgDailyLogs()->FlowCaption(), "Flow Volume (bbl)");
    // A unit code the view could not read stands on its status line until a download reads one.
    view->SetStatusText("RV-500 detected - serial no. 12345");
    const std::optional<double> code = var(200, 1030).DataValue;
    var(200, 1030).DataValue.reset();
    installed.actDownloadNewLogs->trigger();
    runQueue();
    EXPECT_TRUE(view->StatusText().startsWith("The flow volume unit could not be read"))
        << view->StatusText().toStdString();
    var(200, 1030).DataValue = code;
    installed.actDownloadNewLogs->trigger();
    runQueue();
    EXPECT_EQ(view->StatusText(), "RV-500 detected - serial no. 12345");
    view->ShowPageSheet(dpUserEvents);
    view->Navigation().CallPageHook(dpUserEvents, &TRv5PageHooks::SetupDialog);
    EXPECT_EQ(installed.actDownloadAllLogs->text(), "Download All Event Logs");
    view->FormDestroy();
    view.reset();
    dmMain = nullptr;
    QResource::unregisterResource(bundle);
}

TEST_F(TLogPagesTest, RoundFlowValuesChosenInTheOptionsShowsAtOnceOnTheOpenArchivePage)
{
    begin();
    const QString bundle = QCoreApplication::applicationDirPath() + "/rvdeskr.rcc";
    ASSERT_TRUE(QResource::registerResource(bundle));
    auto view = std::make_unique<TfrmSelectRV5>(
        TInstrumentServices{queue.get(), tier, nullptr, logs.get(), appInfo.get()});
    view->ProgramOptions = RunProgramOptions;
    view->FormCreate();
    TLogPages& pages = InstallLogPages(*view);
    appInfo->WriteBool("Archive", "RoundFlowValues", true);
    view->ShowPageSheet(dpFlowArchive);
    view->Navigation().CallPageHook(dpFlowArchive, &TRv5PageHooks::SetupDialog);
    for (const bool rounded : {false, true}) {
        SCOPED_TRACE(rounded ? "rounded" : "six decimals");
        OnNextModal([&](QDialog& d) {
            auto* options = qobject_cast<TdlgProgramOptions*>(&d);
            ASSERT_NE(options, nullptr);
            options->chkRoundFlowValues->setChecked(rounded);
            options->accept();
        });
        view->actProgramOptions->trigger();
        runQueue();
        for (TLogGrid* grid : {pages.dbgDailyLogs(), pages.dbgHourlyLogs()}) {
            EXPECT_EQ(grid->isColumnHidden(grid->ColumnOf("DATACONV_T1")), !rounded);
            EXPECT_EQ(grid->isColumnHidden(grid->ColumnOf("DATACONV_T1_ACTUAL")), rounded);
        }
    }
    view->FormDestroy();
    view.reset();
    FreeProgramOptionsDialog();
    dmMain = nullptr;
    QResource::unregisterResource(bundle);
}

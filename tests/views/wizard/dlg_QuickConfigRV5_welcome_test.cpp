// The configuration wizard started by the welcome screen's start-up action 0, on the program's
// master and queue with the simulated RV-500: the device's baud session is closed before the
// wizard reads, and a completed wizard hands over to the device view's main screen; a
// configuration file loaded from the welcome screen ends the wizard's memory of a reset.
#include "QuickConfigResetStore.h"
#include "app/welcome/WelcomeFixture.h"
#include "dlg_QuickConfigRV5.h"
#include "hdr_wmessages.h"
#include "pd_configfile.h"
#include "sim_memory.h"

#include <QApplication>
#include <QDir>
#include <QPushButton>
#include <gtest/gtest.h>

namespace {

class WizardFromWelcomeTest : public TWelcomeTest
{
  protected:
    void TearDown() override
    {
        FreeQuickConfigDialog();
        TWelcomeTest::TearDown();
    }
    // Drives the wizard once it shows: to the summary, then Apply (or Cancel).
    void whenWizardShows(bool apply)
    {
        auto* poll = new QTimer(qApp);
        QObject::connect(poll, &QTimer::timeout, qApp, [=] {
            auto* dlg = qobject_cast<TdlgQuickConfigRV5*>(QApplication::activeModalWidget());
            if (!dlg || !dlg->isVisible())
                return;
            poll->stop();
            poll->deleteLater();
            if (!apply) {
                dlg->btnCancel->click();
                return;
            }
            while (dlg->CurrentSheet() != qsSummary)
                dlg->btnNext->click();
            dlg->btnNext->click();
        });
        poll->start(5);
    }
    int commandsTo(int node, std::uint16_t word)
    {
        int n = 0;
        for (const TSimCommand& c : device().Commands)
            n += c.Node == node && c.Word == word;
        return n;
    }
};

TEST_F(WizardFromWelcomeTest, StartUpActionZeroRunsTheWizardThenTheMainScreen)
{
    startSim();
    setting("Express", "AutoNegotiateOnConnect", "1");
    setting("Autorun", "AlwaysDoSelected", "1");
    setting("Autorun", "SelectedAction", "0");
    whenWizardShows(true);
    start();
    ASSERT_TRUE(waitFor([&] { return deviceView() && deviceView()->StartAction() >= 0; }, 60000))
        << boxTexts().join(" | ").toStdString();
    EXPECT_EQ(deviceView()->StartAction(), saMainScreen);
    // The negotiated session was closed before the wizard read at the device's own rate.
    EXPECT_GE(commandsTo(1, kCmdOpenBaudSession), 1);
    EXPECT_GE(commandsTo(kExpressNode, kCmdCloseBaudSession), 1);
    EXPECT_EQ(commandsTo(1, kCmdLoadDefaultConfig), 1);
    EXPECT_TRUE(boxTexts().contains("Device successfully configured"));
    EXPECT_EQ(QDir(info->DataDir + "Config Backup Files").entryList({"config*.rv5"}).size(), 1);
    const QString log = dailyLog();
    EXPECT_TRUE(log.contains("Launch Config Wizard"));
    EXPECT_TRUE(log.contains("Apply Config Wizard"));
}

TEST_F(WizardFromWelcomeTest, ACancelledWizardLeavesTheDeviceAndTheScreenReady)
{
    startSim();
    setting("Autorun", "AlwaysDoSelected", "1");
    setting("Autorun", "SelectedAction", "0");
    whenWizardShows(false);
    start();
    ASSERT_TRUE(waitFor([&] { return dailyLog().contains("Cancel Config Wizard"); }, 60000))
        << boxTexts().join(" | ").toStdString() << "\n"
        << dailyLog().right(3000).toStdString();
    ASSERT_TRUE(waitFor([&] { return ConnectionState == csReady; }));
    EXPECT_FALSE(deviceView());
    EXPECT_EQ(device().DefaultLoads, 0);
}

// Start-up action 5 loads a configuration file into the device: the wizard, which had reset
// that device in an earlier run of the program, no longer counts it as reset, although it has
// not run in this one; another device it reset stays so.
TEST_F(WizardFromWelcomeTest, AConfigurationFileLoadedFromTheWelcomeScreenEndsTheWizardsReset)
{
    startSim();
    QByteArray image;
    sim->WithDevice([&](TSimDevice& d) {
        for (const std::uint16_t w : SimWords(d.Registers(), kSimConfigImageStart, 384)) {
            image.append(char(w >> 8));
            image.append(char(w & 0xFF));
        }
    });
    WriteConfigFile(path("saved.rv5"), image);
    {
        // What the earlier program run left in the data folder this one will have.
        const TAppInfo earlier(path("bin/rvdesk"), path("home"));
        TQuickConfigResetStore store(TQuickConfigDevice::ResetStoreFile());
        store.Remember({"123456"}, path("config100703140509.rv5"));
        store.Remember({"654321"}, path("config100703140510.rv5"));
    }
    setting("Autorun", "AlwaysDoSelected", "1");
    setting("Autorun", "SelectedAction", "5");
    ui->inputs = {path("saved.rv5")};
    start();
    ASSERT_TRUE(waitFor([&] { return dailyLog().contains("Load Configuration"); }, 60000))
        << boxTexts().join(" | ").toStdString();
    ASSERT_TRUE(waitFor([&] { return ConnectionState == csReady; }));
    EXPECT_EQ(device().Resets, 1);
    TQuickConfigDevice& wizard = GetQuickConfigDialog().Device();
    EXPECT_FALSE(wizard.Resets().Backup({"123456"}));
    EXPECT_TRUE(wizard.Resets().Backup({"654321"}));
}

} // namespace

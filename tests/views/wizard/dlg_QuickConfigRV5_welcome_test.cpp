// The configuration wizard started by the welcome screen's start-up action 0, on the program's
// master and queue with the simulated RV-500: the device's baud session is closed before the
// wizard reads, and a completed wizard hands over to the device view's main screen.
#include "app/welcome/WelcomeFixture.h"
#include "dlg_QuickConfigRV5.h"
#include "hdr_wmessages.h"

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

} // namespace

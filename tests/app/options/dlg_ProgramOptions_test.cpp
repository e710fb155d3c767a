// The program options on a real settings file, operated from inside the dialog's own loop.
#include "Screenshot.h"
#include "ScriptedUi.h"
#include "TempDir.h"
#include "WheelMouse.h"
#include "app/ui/ModalAnswer.h"
#include "app_info.h"
#include "dlg_ProgramOptions.h"
#include "dm_AccessQueue.h"
#include "header.h"
#include "modbus/SimMaster.h"
#include "pd_linkhooks.h"

#include "modbus/ScriptedQueueUi.h"
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QToolButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace {

class ProgramOptions : public TTempDirTest
{
  protected:
    TScopedScriptedUi ui;
    std::unique_ptr<TAppInfo> info;
    int sessionCloses = 0;

    void start(const QByteArray& ini = {})
    {
        if (!ini.isEmpty())
            writeFile("rvdesk.INI", ini);
        info = std::make_unique<TAppInfo>(path("rvdesk"), tmp.path());
        AppInfo = info.get();
        ResetSharedDeclarations();
        DeviceBaud = 9600;
        NegotiatedBaud = 9600;
        LinkHooks().CloseSessionAuto = [this] { ++sessionCloses; };
    }
    void TearDown() override
    {
        FreeProgramOptionsDialog();
        LinkHooks() = TLinkHooks{};
        AppInfo = nullptr;
        info.reset();
    }
    std::optional<QString> stored(const char* section, const char* key) const
    {
        return TIniFile(info->IniFileName()).ReadValue(section, key);
    }
    // Runs the dialog; inside runs in its loop, and the button of that name ends it.
    bool run(const std::function<void(TdlgProgramOptions&)>& inside, const char* button = "btnOk")
    {
        TdlgProgramOptions& dialog = ProgramOptionsDialog();
        AnswerNextModal([&, button](QWidget*) {
            inside(dialog);
            if (dialog.isVisible())
                dialog.findChild<QPushButton*>(button)->click();
        });
        return dialog.Execute();
    }
    static void clickType(TdlgProgramOptions& d, int index)
    {
        d.rgpTimeoutPeriodType->findChild<QRadioButton*>(QStringLiteral("item%1").arg(index))
            ->click();
    }
};

} // namespace

TEST_F(ProgramOptions, WithNoSettingsFileShowsTheDefaultsAndOkWritesThem)
{
    start();
    const QString logFile = info->DataDir + "Auto-Logging Files/data.log";
    std::map<QString, QString> shown;
    EXPECT_TRUE(run([&](TdlgProgramOptions& d) {
        EXPECT_EQ(d.windowTitle(), "Program Options");
        EXPECT_EQ(d.pgcOptions->currentWidget(), d.tsGeneral);
        shown["threshold"] = QString::number(d.edtTimeSyncThreshold->value());
        shown["action"] = QString::number(d.rgpAutorunOptions->ItemIndex());
        shown["always"] = QString::number(d.chkAlwaysDoAction->isChecked());
        shown["express"] = QString::number(d.chkAlwaysExpressConnect->isChecked());
        shown["negotiate"] = QString::number(d.chkTurboCommMode->isChecked());
        shown["rts"] = QString::number(d.chkToggleRTS->isChecked());
        shown["presend"] = QString::number(d.edtPresendDelay->value());
        shown["retries"] = QString::number(d.edtRetryCount->value());
        shown["ext"] = QString::number(d.chkEnableExtAddressSupport->isChecked());
        shown["type"] = QString::number(d.rgpTimeoutPeriodType->ItemIndex());
        shown["box"] = QString::number(d.edtTimeout->value());
        shown["fixed"] = QString::number(d.Options().Values.EditFixedTimeout);
        shown["autosave"] = QString::number(d.rgpAutosaveLogFileType->ItemIndex());
        shown["mark"] = QString::number(d.chkAlwaysMarkAsRead->isChecked());
        shown["quote"] = QString::number(d.chkUseQuoteDelimiter->isChecked());
        shown["round"] = QString::number(d.chkRoundFlowValues->isChecked());
        shown["log"] = d.edtDataLogFilename->text();
        shown["autolog"] = QString::number(d.chkAutoLogging->isChecked());
        shown["units"] = d.lblPeriodTypeUnits->text();
        shown["link"] = d.lblCurrentLinkBaud->text();
        shown["session"] = d.chkUseBaudSessions->text();
    }));
    const std::map<QString, QString> expected = {
        {"threshold", "60"},
        {"action", "0"},
        {"always", "0"},
        {"express", "1"},
        {"negotiate", "1"},
        {"rts", "1"},
        {"presend", "0"},
        {"retries", "2"},
        {"ext", "0"},
        {"type", "0"},
        {"box", "0"},
        {"fixed", "5000"},
        {"autosave", "0"},
        {"mark", "0"},
        {"quote", "0"},
        {"round", "1"},
        {"log", logFile},
        {"autolog", "0"},
        {"units", "% extend optimal timeout periods"},
        {"link", "9600 baud"},
        {"session", "Enable auto-negotiated baud rate (9600 baud)"},
    };
    EXPECT_EQ(shown, expected);

    const std::vector<std::tuple<const char*, const char*, QString>> written = {
        {"Application", "ClockSyncThreshold", "60"}, {"Autorun", "SelectedAction", "0"},
        {"Autorun", "AlwaysDoSelected", "0"},        {"Express", "ExpressOnStartup", "1"},
        {"Express", "AutoNegotiateOnConnect", "1"},  {"Modbus Port", "UseRTSControl", "1"},
        {"Modbus Port", "PresendDelay", "0"},        {"Modbus Port", "Retries", "2"},
        {"Modbus Port", "ExtAddressSupport", "0"},   {"Modbus Port", "TimeoutType", "0"},
        {"Modbus Port", "TimeoutExtend", "0"},       {"Modbus Port", "Timeout", "5000"},
        {"Archive", "AutosaveFileType", "0"},        {"Archive", "AlwaysMarkAsRead", "0"},
        {"Archive", "UseQuoteDelimiterForCSV", "0"}, {"Archive", "RoundFlowValues", "1"},
        {"Advanced", "LogFilename", logFile},        {"Advanced", "AutoLogging", "0"},
    };
    for (const auto& [section, key, value] : written)
        EXPECT_EQ(stored(section, key), value) << section << " " << key;
    EXPECT_EQ(sessionCloses, 0);
}

TEST_F(ProgramOptions, TheTimeoutBoxKeepsBothValuesAcrossTypeSwitches)
{
    start();
    std::vector<int> seen;
    EXPECT_TRUE(run([&](TdlgProgramOptions& d) {
        d.edtTimeout->setValue(20);
        clickType(d, 1);
        seen.push_back(d.edtTimeout->value());
        EXPECT_EQ(d.lblPeriodTypeUnits->text(), "msec");
        d.edtTimeout->setValue(3000);
        clickType(d, 0);
        seen.push_back(d.edtTimeout->value());
        clickType(d, 0); // no change of type: the box keeps its value
        seen.push_back(d.edtTimeout->value());
        clickType(d, 1);
        seen.push_back(d.edtTimeout->value());
        d.edtTimeout->setValue(3500); // OK stores the box under the type it shows
    }));
    EXPECT_EQ(seen, (std::vector<int>{5000, 20, 20, 3000}));
    EXPECT_EQ(stored("Modbus Port", "TimeoutType"), "1");
    EXPECT_EQ(stored("Modbus Port", "TimeoutExtend"), "20");
    EXPECT_EQ(stored("Modbus Port", "Timeout"), "3500");

    // Opened again, the fixed type shows its value and the extension is kept aside.
    EXPECT_TRUE(run([&](TdlgProgramOptions& d) {
        EXPECT_EQ(d.edtTimeout->value(), 3500);
        clickType(d, 0);
        EXPECT_EQ(d.edtTimeout->value(), 20);
    }));
    EXPECT_EQ(stored("Modbus Port", "TimeoutType"), "0");
    EXPECT_EQ(stored("Modbus Port", "Timeout"), "3500");
}

TEST_F(ProgramOptions, ResetToDefaultsAndApplyToProgram)
{
    start("[Modbus Port]\nPresendDelay=50\nRetries=7\nTimeoutType=1\nTimeout=3000\n"
          "TimeoutExtend=20\n");
    EXPECT_TRUE(run([&](TdlgProgramOptions& d) {
        EXPECT_EQ(d.edtTimeout->value(), 3000);
        d.btnResetDefaults->click();
        EXPECT_EQ(d.edtPresendDelay->value(), 0);
        EXPECT_EQ(d.edtRetryCount->value(), 2);
        EXPECT_EQ(d.rgpTimeoutPeriodType->ItemIndex(), 0);
        EXPECT_EQ(d.edtTimeout->value(), 0);
        clickType(d, 1);
        EXPECT_EQ(d.edtTimeout->value(), 5000);
        clickType(d, 0);
    }));
    EXPECT_EQ(ui->sounds, (std::vector<QString>{"wavClick"}));
    EXPECT_EQ(stored("Modbus Port", "PresendDelay"), "0");
    EXPECT_EQ(stored("Modbus Port", "Retries"), "2");
    EXPECT_EQ(stored("Modbus Port", "TimeoutType"), "0");
    EXPECT_EQ(stored("Modbus Port", "TimeoutExtend"), "0");
    EXPECT_EQ(stored("Modbus Port", "Timeout"), "5000");

    OptimalTimeout = false;
    FixedTimeout = TimeoutExtend = 1;
    ProgramOptionsDialog().ApplyToProgram();
    EXPECT_TRUE(OptimalTimeout);
    EXPECT_EQ(FixedTimeout, 5000);
    EXPECT_EQ(TimeoutExtend, 0);
    EXPECT_TRUE(AutoNegotiateEnabled);
    EXPECT_EQ(AutoLogFileName, info->DataDir + "Auto-Logging Files/data.log");
}

TEST_F(ProgramOptions, CancelWritesNothingAndRestoresTheLinkRate)
{
    start("[Application]\nClockSyncThreshold=90\n");
    const QByteArray before = readFile("rvdesk.INI");
    BaudSessionOpen = false;
    EXPECT_FALSE(run(
        [&](TdlgProgramOptions& d) {
            d.edtTimeSyncThreshold->setValue(5);
            d.chkTurboCommMode->setChecked(false);
            d.edtTimeout->setValue(40);
            // What a successful Test Now answered with Yes leaves behind.
            NegotiatedBaud = 57600;
            d.chkUseBaudSessions->setChecked(true);
            EXPECT_EQ(d.lblCurrentLinkBaud->text(), "57600 baud (auto)");
        },
        "btnCancel"));
    EXPECT_EQ(readFile("rvdesk.INI"), before);
    EXPECT_EQ(NegotiatedBaud, 9600);
    EXPECT_FALSE(BaudSessionOpen);
    TdlgProgramOptions& d = ProgramOptionsDialog();
    EXPECT_EQ(d.edtTimeSyncThreshold->value(), 90) << "the controls are read again";
    EXPECT_FALSE(d.chkUseBaudSessions->isChecked());
    EXPECT_EQ(d.lblCurrentLinkBaud->text(), "9600 baud");

    // The close box is Cancel too.
    AnswerNextModal([&](QWidget* w) {
        d.edtRetryCount->setValue(9);
        w->close();
    });
    EXPECT_FALSE(d.Execute());
    EXPECT_EQ(readFile("rvdesk.INI"), before);
}

TEST_F(ProgramOptions, UntickingAnOpenSessionClosesItOnOk)
{
    start();
    BaudSessionOpen = true;
    NegotiatedBaud = 38400;
    EXPECT_TRUE(run([&](TdlgProgramOptions& d) {
        EXPECT_TRUE(d.chkUseBaudSessions->isChecked());
        EXPECT_EQ(d.lblCurrentLinkBaud->text(), "38400 baud (auto)");
        d.chkUseBaudSessions->setChecked(false);
    }));
    EXPECT_FALSE(BaudSessionOpen);
    EXPECT_EQ(sessionCloses, 1);
    // Left ticked, the session stays and nothing is broadcast.
    BaudSessionOpen = true;
    EXPECT_TRUE(run([](TdlgProgramOptions&) {}));
    EXPECT_TRUE(BaudSessionOpen);
    EXPECT_EQ(sessionCloses, 1);
}

TEST_F(ProgramOptions, TheDataLogNeverLandsInTheWorkingFolder)
{
    start("[Advanced]\nLogFilename=polls.log\n");
    const QString folder = info->DataDir + "Auto-Logging Files/";
    EXPECT_TRUE(run([&](TdlgProgramOptions& d) {
        EXPECT_EQ(d.edtDataLogFilename->text(), folder + "polls.log");
        d.edtDataLogFilename->setText("sub/typed.log");
    }));
    EXPECT_EQ(stored("Advanced", "LogFilename"), folder + "sub/typed.log");

    // The folder button starts in the current name's folder; a name without extension gets one.
    ui->inputs.push_back(tmp.path() + "/elsewhere");
    EXPECT_TRUE(run([&](TdlgProgramOptions& d) { d.btnDataLogFilename->click(); }));
    ASSERT_EQ(ui->prompts.size(), 1u);
    EXPECT_EQ(ui->prompts[0].caption, "Set Auto Logging Filename");
    EXPECT_EQ(ui->prompts[0].folder, folder + "sub");
    EXPECT_EQ(ui->prompts[0].filter, "Data Log File (*.log)|*.LOG");
    EXPECT_EQ(stored("Advanced", "LogFilename"), tmp.path() + "/elsewhere.LOG");
}

TEST_F(ProgramOptions, ASettingsFileThatCannotBeWrittenIsReported)
{
    QDir().mkpath(path("rvdesk.INI")); // a folder where the file should be
    start();
    EXPECT_TRUE(run([](TdlgProgramOptions&) {}));
    ASSERT_EQ(ui->boxes.size(), 1u);
    EXPECT_TRUE(ui->boxes[0].request.text.startsWith("The program options could not be saved in "))
        << ui->boxes[0].request.text.toStdString();
}

TEST_F(ProgramOptions, TheTreeChoosesThePage)
{
    start();
    EXPECT_TRUE(run([&](TdlgProgramOptions& d) {
        QTreeWidgetItem* root = d.trvOptions->topLevelItem(0);
        EXPECT_EQ(root->text(0), "Options");
        ASSERT_EQ(root->childCount(), 5);
        const std::vector<QWidget*> pages = {d.tsGeneral, d.tsAutorun, d.tsCOMPort, d.tsDownloading,
                                             d.tsAdvanced};
        for (int i = 4; i >= 0; --i) {
            d.trvOptions->setCurrentItem(root->child(i));
            EXPECT_EQ(d.pgcOptions->currentWidget(), pages[i]) << i;
        }
    }));
    EXPECT_EQ(ui->sounds.size(), 5u) << "a click for each change of page";
}

// The wheel over every page, chosen in the tree as a user chooses it: a value the user has not
// clicked or tabbed into (the focus the dialog gives on opening included) keeps its value while
// the wheel passes over it, and OK writes what was shown; clicked, a value turns by the wheel.
TEST_F(ProgramOptions, EveryValueOfEveryPageTurnsOnlyOnceClicked)
{
    start();
    QStringList checked, faults;
    EXPECT_TRUE(run([&](TdlgProgramOptions& d) {
        QTreeWidgetItem* root = d.trvOptions->topLevelItem(0);
        for (int i = 0; i < root->childCount(); ++i) {
            if (i > 0) {
                const QRect item = d.trvOptions->visualItemRect(root->child(i));
                QTest::mouseClick(d.trvOptions->viewport(), Qt::LeftButton, {}, item.center());
            }
            const TWheelCheck r = CheckWheelOverWindow(&d);
            checked << r.Checked;
            for (const QString& f : r.Faults)
                faults << root->child(i)->text(0) + ": " + f;
        }
    }));
    EXPECT_TRUE(faults.isEmpty()) << faults.join(u'\n').toStdString();
    for (const char* name :
         {"edtTimeSyncThreshold", "edtPresendDelay", "edtRetryCount", "edtTimeout"})
        EXPECT_TRUE(checked.contains(QString::fromLatin1(name))) << name;
    EXPECT_EQ(stored("Application", "ClockSyncThreshold"), "60");
    EXPECT_EQ(stored("Modbus Port", "Retries"), "2");
}

// --- Device work on the options queue, against the simulated device -------------------------

namespace {

class ProgramOptionsOnDevice : public TSimMasterTest
{
  protected:
    TScopedScriptedUi ui;
    std::unique_ptr<TAppInfo> info;
    TScriptedQueueUi* prompts = nullptr;
    std::unique_ptr<IAccessQueueUi> previousPrompts;

    void SetUp() override
    {
        auto owned = std::make_unique<TScriptedQueueUi>();
        prompts = owned.get();
        previousPrompts = SetAccessQueueUi(std::move(owned));
        info = std::make_unique<TAppInfo>(path("rvdesk"), tmp.path());
        AppInfo = info.get();
        ResetSharedDeclarations();
        start(1, 9600);
        Modbus = master.get();
        SetRegisterAddresses(0);
        ConnectedSlaveAddress = 1;
        DeviceBaud = NegotiatedBaud = 9600;
        OptimalTimeout = false;
        FixedTimeout = 300;
    }
    void TearDown() override
    {
        FreeProgramOptionsDialog();
        Modbus = nullptr;
        AppInfo = nullptr;
        info.reset();
        SetAccessQueueUi(std::move(previousPrompts));
        TSimMasterTest::TearDown();
    }
    // Inside the dialog's loop: waits until the options queue has run everything queued.
    static bool queueDone(TdlgProgramOptions& d)
    {
        return WaitForSim(
            [&] {
                return !d.OptionsQueue()->DeviceBusy() && d.OptionsQueue()->PendingCount() == 0;
            },
            20000);
    }
};

} // namespace

TEST_F(ProgramOptionsOnDevice, TestNowFindsTheFastestRateAndOkUsesIt)
{
    sim->WithDevice([](TSimDevice& d) { d.Rv500.MaxBaud = 57600; });
    TdlgProgramOptions& dialog = ProgramOptionsDialog();
    ui->answers.push_back(mrYes);
    QStringList seen;
    AnswerNextModal([&](QWidget*) {
        dialog.btnTestBaudRates->click();
        EXPECT_TRUE(queueDone(dialog));
        seen << dialog.lblCurrentLinkBaud->text() << dialog.chkUseBaudSessions->text();
        dialog.btnOk->click();
    });
    EXPECT_TRUE(dialog.Execute());
    EXPECT_EQ(seen,
              (QStringList{"57600 baud (auto)", "Enable auto-negotiated baud rate (57600 baud)"}));
    ASSERT_EQ(ui->boxes.size(), 1u);
    EXPECT_TRUE(ui->boxes[0].request.text.startsWith(
        "The current device connection will support a baud rate of 57600 baud."));
    EXPECT_TRUE(ui->boxes[0].request.text.endsWith(
        "Click Yes to use the auto-negotiated 57600 baud rate\rClick No to use the device "
        "configured 9600 baud rate"));
    EXPECT_EQ(NegotiatedBaud, 57600);
    EXPECT_TRUE(BaudSessionOpen);
    EXPECT_EQ(dialog.OptionsQueue(), nullptr) << "the queue goes with the dialog";
    EXPECT_TRUE(prompts->shown.empty());
}

TEST_F(ProgramOptionsOnDevice, CancelAfterTestNowRestoresTheLinkRateAndSession)
{
    TdlgProgramOptions& dialog = ProgramOptionsDialog();
    ui->answers.push_back(mrYes);
    AnswerNextModal([&](QWidget*) {
        dialog.btnTestBaudRates->click();
        EXPECT_TRUE(queueDone(dialog));
        EXPECT_EQ(NegotiatedBaud, 115200);
        EXPECT_TRUE(dialog.chkUseBaudSessions->isChecked());
        dialog.btnCancel->click();
    });
    EXPECT_FALSE(dialog.Execute());
    EXPECT_EQ(NegotiatedBaud, 9600);
    EXPECT_FALSE(BaudSessionOpen);
    EXPECT_FALSE(dialog.chkUseBaudSessions->isChecked());

    // A device that answers at no rate: the failure message, and the rate stays.
    sim->WithDevice([](TSimDevice& d) { d.Rv500.MaxBaud = 0; });
    FixedTimeout = 20;
    AnswerNextModal([&](QWidget*) {
        dialog.btnTestBaudRates->click();
        EXPECT_TRUE(queueDone(dialog));
        dialog.btnCancel->click();
    });
    EXPECT_FALSE(dialog.Execute());
    ASSERT_EQ(ui->boxes.size(), 2u);
    EXPECT_EQ(ui->boxes[1].request.text,
              "Baud rate negotiation failed. Please check connection and try again.");
    EXPECT_EQ(NegotiatedBaud, 9600);
}

TEST_F(ProgramOptionsOnDevice, ClearEEPROMRunsBehindItsWatchdog)
{
    TdlgProgramOptions& dialog = ProgramOptionsDialog();
    // The caller decides whether the button is offered (the welcome screen does not).
    dialog.AllowClearEEPROM = false;
    AnswerNextModal([&](QWidget*) {
        EXPECT_FALSE(dialog.btnClearEEPROM->isEnabled());
        dialog.btnCancel->click();
    });
    dialog.Execute();
    dialog.AllowClearEEPROM = true;

    // An erase whose device call fails and is abandoned with Abort: the watchdog tells, the
    // dialog stays open and does not send the caller back to the welcome screen.
    int erases = 0;
    dialog.Requests().ClearEEPROMOperation = [&] {
        ++erases;
        TRzIntegerListExt list;
        master->ReadRegisters_BlockingWithTimeout(99, 0, 1, &list, 50, 0); // nobody answers
    };
    ui->answers = {mrYes};
    prompts->answers = {mrAbort};
    bool openAfterFailure = false;
    AnswerNextModal([&](QWidget*) {
        dialog.btnClearEEPROM->click();
        EXPECT_TRUE(queueDone(dialog));
        openAfterFailure = dialog.isVisible();
        dialog.btnCancel->click();
    });
    EXPECT_FALSE(dialog.Execute());
    EXPECT_TRUE(openAfterFailure);
    EXPECT_EQ(erases, 1);
    EXPECT_EQ(prompts->shown.size(), 1u);
    ASSERT_EQ(ui->boxes.size(), 2u);
    EXPECT_TRUE(ui->boxes[0].request.text.endsWith("Proceed?"));
    EXPECT_EQ(ui->boxes[1].request.text,
              "The Clear EEPROM operation did not complete successfully. Please try again, and "
              "contact technical support if this condition persists.");
    EXPECT_FALSE(dialog.ReturnToWelcome);

    // A completed erase closes the dialog like Cancel and sends the caller to the welcome screen.
    dialog.Requests().ClearEEPROMOperation = [&] { ++erases; };
    ui->answers = {mrYes};
    AnswerNextModal([&](QWidget*) { dialog.btnClearEEPROM->click(); });
    EXPECT_FALSE(dialog.Execute());
    EXPECT_EQ(erases, 2);
    EXPECT_TRUE(dialog.ReturnToWelcome);
    EXPECT_EQ(WellName, "NO_WELLNAME");
    EXPECT_EQ(ui->boxes.size(), 3u) << "no watchdog message";
}

TEST_F(ProgramOptions, APresendDelayOutsideWhatTheMasterKeepsIsRefused)
{
    start();
    EXPECT_EQ(ProgramOptionsDialog().edtPresendDelay->maximum(), 65535);
    for (const char* typed : {"", "999999", "65536"}) {
        bool stillOpen = false;
        QWidget* page = nullptr;
        QWidget* focused = nullptr;
        ui->boxes.clear();
        EXPECT_TRUE(run([&](TdlgProgramOptions& d) {
            d.edtPresendDelay->findChild<QLineEdit*>()->setText(typed);
            d.btnOk->click();
            stillOpen = d.isVisible();
            page = d.pgcOptions->currentWidget();
            focused = d.focusWidget();
            d.edtPresendDelay->findChild<QLineEdit*>()->setText("65535");
        })) << typed;
        EXPECT_TRUE(stillOpen) << typed;
        EXPECT_EQ(page, ProgramOptionsDialog().tsCOMPort) << typed;
        EXPECT_EQ(focused, ProgramOptionsDialog().edtPresendDelay) << typed;
        ASSERT_EQ(ui->boxes.size(), 1u) << typed;
        EXPECT_EQ(ui->boxes[0].request.text, "Please enter a number from 0 to 65535.");
        EXPECT_EQ(stored("Modbus Port", "PresendDelay"), "65535");
    }
}

TEST_F(ProgramOptions, Screenshot)
{
    SKIP_UNLESS_SCREENSHOTS();
    start("[Modbus Port]\nTimeoutType=1\nTimeout=3000\n");
    NegotiatedBaud = 57600;
    EXPECT_TRUE(run([&](TdlgProgramOptions& d) {
        QTreeWidgetItem* root = d.trvOptions->topLevelItem(0);
        const char* names[] = {"general", "autorun", "communications", "downloading", "advanced"};
        for (int i = 0; i < 5; ++i) {
            d.trvOptions->setCurrentItem(root->child(i));
            EXPECT_TRUE(SaveScreenshot(d, QStringLiteral("options-") + names[i]));
        }
    }));
}

#pragma once
// The welcome screen as a user meets it: the main window hosting it, the program's Modbus master
// and access queue on a pseudo-terminal with the simulated RV-500 behind it (COM 9), the real
// movie from the resource bundle (its intro shortened), scripted message boxes, and the
// placeholder device view that records the start page it was loaded with.
#include "DailyLogText.h"
#include "ScriptedUi.h"
#include "TempDir.h"
#include "Trace.h"
#include "Wait.h"
#include "app/ui/ModalAnswer.h"
#include "app/ui/ProgramWindow.h"
#include "app/ui/frm_ViewPlaceholder.h"
#include "app_info.h"
#include "dlg_CloseApp.h"
#include "dlg_CommError.h"
#include "dm_AccessQueue.h"
#include "frm_MainForm.h"
#include "frm_SelectStartUp.h"
#include "header.h"
#include "modbus_startup.h"
#include "movie_welcome.h"
#include "pd_linkhooks.h"
#include "pd_middletier.h"
#include "pd_modbus.h"
#include "pd_viewassembly.h"
#include "rv500sim.h"
#include "sim_logs.h"
#include "sim_memory.h"
#include "sim_rv500.h"

#include "MovieHost.h"

#include <QAction>
#include <QMenu>
#include <QResource>
#include <QTimer>

class TWelcomeTest : public TTempDirTest
{
  protected:
    TScopedScriptedUi ui;
    const QString bundle = QCoreApplication::applicationDirPath() + "/rvdeskr.rcc";
    std::unique_ptr<TAppInfo> info;
    std::unique_ptr<TRv500Sim> sim;
    std::shared_ptr<TSimLogs> clock;
    std::unique_ptr<TfrmMainForm> form;
    TViewClasses savedClasses = ViewClasses();
    int savedIntro = TMovieWelcome::IntroMs();
    QStringList statusTexts; // every status text shown, in order
    int sink = 0;

    void SetUp() override
    {
        ASSERT_TRUE(QResource::registerResource(bundle));
        Wait::ResetShutdown();
        TMovieWelcome::IntroMs() = 1;
        TfrmSelectStartUp::ProgramParameters() = [] { return QStringList{}; };
        TfrmSelectStartUp::CommandLineActionUsed = false;
        ViewClasses().Welcome = WelcomeViewClass();
        ViewClasses().DeviceView = PlaceholderDeviceViewClass();
        QDir().mkpath(path("bin"));
        sink = Trace::AddSink([this](const QString& line) {
            const int at = line.indexOf("spstatus: ");
            if (at >= 0)
                statusTexts << line.mid(at + 10);
        });
    }
    void TearDown() override
    {
        EndProgramWindow(form);
        sim.reset();
        info.reset();
        Trace::RemoveSink(sink);
        ViewClasses() = savedClasses;
        MiddleTierFactory() = savedFactory;
        TfrmSelectStartUp::ProgramParameters() = [] {
            return QCoreApplication::arguments().mid(1);
        };
        TfrmSelectStartUp::CommandLineActionUsed = false;
        TMovieWelcome::IntroMs() = savedIntro;
        ResetSharedDeclarations();
        Wait::ResetShutdown();
        QResource::unregisterResource(bundle);
    }

    // The simulated device with its address and rate, and the settings that name its port.
    void startSim(int address = 1, int baud = 9600)
    {
        sim = std::make_unique<TRv500Sim>(TRv500Sim::TOptions{address, baud, 0});
        sim->WithDevice([&](TSimDevice& d) {
            d.Rv500.ConfiguredBaud = baud;
            InstallRv500Memory(d); // a configured device with a running clock
            clock = TSimLogs::Install(d);
        });
        setting("COM Ports", "COM9", sim->DevicePath());
        setting("Modbus Port", "Port", "9");
    }
    // A line of the settings file (before start()).
    void setting(const QString& section, const QString& key, const QString& value)
    {
        TIniFile(path("bin/rvdesk.INI")).WriteString(section, key, value);
    }
    // The program's settings, master and queue, then the main window with the welcome screen.
    void start()
    {
        if (!TIniFile(path("bin/rvdesk.INI")).ValueExists("Express", "ExpressResponseTimeout"))
            setting("Express", "ExpressResponseTimeout", "400");
        setting("Modbus Port", "Retries", "0");
        setting("Modbus Port", "OpenPortRetries", "1");
        info = std::make_unique<TAppInfo>(path("bin/rvdesk"), path("home"));
        ResetSharedDeclarations();
        AppTitle = "RV-500 Interface";
        CreateModbus(); // the master and the global queue "MAIN"
        ConnectLinkHooks();
        form = std::make_unique<TfrmMainForm>();
        form->show();
    }
    void startWithSlowNegotiation();
    TfrmSelectStartUp* welcome() const
    {
        return form ? qobject_cast<TfrmSelectStartUp*>(form->HostedView()) : nullptr;
    }
    // The welcome screen's actions and menus, by name.
    QAction* action(const char* name) const
    {
        return welcome() ? welcome()->findChild<QAction*>(name) : nullptr;
    }
    QMenu* menu(const char* name) const
    {
        return welcome() ? welcome()->findChild<QMenu*>(name) : nullptr;
    }
    TfrmDeviceViewPlaceholder* deviceView() const
    {
        return form ? qobject_cast<TfrmDeviceViewPlaceholder*>(form->HostedView()) : nullptr;
    }
    static bool waitFor(const std::function<bool()>& done, int ms = 20000)
    {
        return WaitWithEvents(done, ms);
    }
    // Runs action once, as a click would arrive: from the event loop, also inside the waits of
    // a running request, as soon as pred holds.
    void actWhen(std::function<bool()> pred, std::function<void()> action)
    {
        auto* timer = new QTimer(form.get());
        QObject::connect(timer, &QTimer::timeout, timer, [timer, pred, action] {
            if (!pred())
                return;
            timer->stop();
            timer->deleteLater();
            action();
        });
        timer->start(5);
    }
    // The baud-rate negotiation has sent its first test.
    bool negotiating()
    {
        for (const TSimCommand& c : device().Commands)
            if (c.Word == kCmdTestBaudRate)
                return true;
        return false;
    }
    bool waitForIntro()
    {
        return waitFor([&] {
            return welcome() && welcome()->ShockwaveFlashEx->GetVariable("IntroDone") == "1";
        });
    }
    // Lets the queue and the movie settle: nothing pending or running for a few turns.
    void settle(int ms = 300) { Wait::Sleep(ms); }
    QStringList movieCommands() const
    {
        return welcome() ? welcome()->ShockwaveFlashEx->CommandLog() : QStringList();
    }
    QStringList boxTexts() { return ui->BoxTexts(); }
    TSimRv500 device() { return sim->Rv500(); }
    std::vector<std::uint16_t> commandWords() { return sim->CommandWords(); }
    QString dailyLog() const { return DailyLogText(info->LogDir); }

  private:
    std::function<std::unique_ptr<TMiddleTier>(int)> savedFactory = MiddleTierFactory();
};

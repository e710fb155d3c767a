#include "rvdesk_app.h"

#include "Exceptions.h"
#include "Guarded.h"
#include "QtUiService.h"
#include "QtWaitBoxes.h"
#include "SingleInstance.h"
#include "Trace.h"
#include "UnixSignals.h"

#include "WinMessage.h"
#include "app_info.h"
#include "dlg_CloseApp.h"
#include "dlg_CommError.h"
#include "dlg_ModbusStats.h"
#include "dm_AccessQueue.h"
#include "dm_Logs.h"
#include "dm_Main.h"
#include "dm_resource.h"
#include "frm_MainForm.h"
#include "frm_ReadMe.h"
#include "frm_dxPSPreview.h"
#include "header.h"
#include "modbus_startup.h"
#include "pd_SplashDialog.h"
#include "pd_appui.h"
#include "pd_fonts.h"
#include "pd_linkhooks.h"
#include "pd_middletier.h"
#include "pd_startup.h"
#include <optional>

#include <QApplication>
#include <QIcon>
#include <QPointer>

#include <memory>

namespace {

// The application object routes exceptions that escape an event handler to the handler.
class TRvdeskApplication : public TUiApplication
{
  public:
    using TUiApplication::TUiApplication;
    bool notify(QObject* receiver, QEvent* e) override
    {
        try {
            return TUiApplication::notify(receiver, e);
        } catch (const std::exception& ex) {
            HandleApplicationException(ex);
        } catch (...) {
            HandleApplicationException(Exception(QStringLiteral("Unknown exception")));
        }
        return false;
    }
};

} // namespace

int RunRvdesk(int argc, char** argv, const TViewClasses& views)
{
    TRvdeskApplication app(argc, argv);
    app.setApplicationName(QStringLiteral("RV-500"));
    auto uiService = std::make_unique<TQtUiService>();
    TQtUiService* ui = uiService.get();
    SetUiService(std::move(uiService));
    SetWaitBoxPlatform(std::make_unique<TQtWaitBoxPlatform>());

    // 1. The settings object: folders, settings file, switches.
    std::unique_ptr<TAppInfo> appInfo;
    try {
        appInfo = std::make_unique<TAppInfo>(QCoreApplication::applicationFilePath());
    } catch (const std::exception& e) {
        UI().ShowSystemError(QStringLiteral("Error"), ExceptionMessage(e));
        return 1;
    }
    ResetSharedDeclarations();

    // 2. The splash component.
    TEMAppSplashDialog splash;

    // 3. Single instance.
    TSingleInstance instance(QStringLiteral("OSTRA.RVDESK"));
    if (!appInfo->HasDebugKey(kSwitchAllowMultipleInstances) && !instance.CheckSingleInstance()) {
        QApplication::beep();
        instance.SignalRunningInstance();
        return 0;
    }

    // 4. The program's print preview serves every report.
    RegisterPreviewWindow();
    struct TPreviewRegistration
    {
        ~TPreviewRegistration() { UnregisterPreviewWindow(); }
    } previewRegistration;

    // 5. The resource bundle.
    const QString bundle = ResourceBundlePath(*appInfo);
    if (!LoadResourceBundle(bundle)) {
        splash.SplashApplicationReady();
        UI().ShowSystemError(QStringLiteral("Error"), QStringLiteral("Missing file: rvdeskr.rcc"));
        return 1;
    }

    // 6.-8. Tracing, application title and icon, splash.
    InitCodeSite(QStringLiteral("Main"));
    // No application display name: the platform would append it to every window's caption.
    app.setWindowIcon(QIcon(QStringLiteral(":/ICON/MAINICON")));
    splash.UseVersionResource = true;
    splash.ActionDesc = QStringLiteral("Loading...");
    splash.ShowSplash();
    QCoreApplication::processEvents();

    int exitCode = 0;
    std::unique_ptr<TdmResource> resources;
    std::unique_ptr<TdmMain> registerCatalogue;
    std::unique_ptr<TdmLogs> logModule;
    std::unique_ptr<TfrmMainForm> mainForm;
    try {
        // 9. Resources: data files, fonts, movie player code.
        AppTitle = splash.ApplicationName;
        LoadDataFiles();
        LoadFonts(appInfo->Read(Settings::CheckFonts));
        Trace::Send(QStringLiteral("Before Load Flash OCX"));
        Trace::Send(QStringLiteral("After Load Flash OCX"));
        // 10. The Modbus master and the global access queue.
        CreateModbus();
        ConnectLinkHooks();
        // 11. Data modules.
        resources = std::make_unique<TdmResource>();
        ui->SoundPlayer = [](const QString& name) {
            if (dmResource)
                dmResource->Play(name);
        };
        registerCatalogue = std::make_unique<TdmMain>();
        logModule = std::make_unique<TdmLogs>();
        QCoreApplication::processEvents();
        // SIGTERM and SIGINT are taken from before the main window is made (it logs the start
        // while it is made); one that comes before the window is there waits for it.
        TUnixSignals unixSignals;
        std::optional<int> pendingSignal;
        const auto closeOnSignal = [&](int sig) {
            if (mainForm)
                mainForm->CloseOnSignal(sig);
        };
        const QMetaObject::Connection early = QObject::connect(
            &unixSignals, &TUnixSignals::Terminate, &app, [&](int sig) { pendingSignal = sig; });
        // 12. The main window, which shows the welcome screen first.
        ViewClasses() = views;
        mainForm = std::make_unique<TfrmMainForm>();
        // Failed requests are answered with the communication-problem dialog and reported to
        // the main window.
        SetAccessQueueUi(std::make_unique<TCommErrorPrompt>(mainForm.get()));
        // 13. Version texts.
        AppVersionText = ComposeAppVersionText(splash);
        AppTitle = splash.ApplicationName;

        QObject::connect(
            &instance, &TSingleInstance::MessageReceived, mainForm.get(),
            [form = QPointer<TfrmMainForm>(mainForm.get())](int msg, qintptr w, qintptr l) {
                if (form)
                    SendMessage(form, msg, w, l);
            });
        // A signal taken while the window was being made closes it now that it is there.
        QObject::disconnect(early);
        QObject::connect(&unixSignals, &TUnixSignals::Terminate, mainForm.get(), closeOnSignal);
        if (pendingSignal)
            QMetaObject::invokeMethod(
                mainForm.get(), [&] { closeOnSignal(*pendingSignal); }, Qt::QueuedConnection);
        // The message loop ends with the main window's close sequence (help windows may still
        // be open).
        app.setQuitOnLastWindowClosed(false);
        QObject::connect(mainForm.get(), &TfrmMainForm::Closed, &app, &QApplication::quit,
                         Qt::QueuedConnection);

        // 14. The message loop: the main window shows itself, closes the splash and hosts the
        // welcome screen.
        mainForm->show();
        exitCode = app.exec();
    } catch (const std::exception& e) {
        splash.SplashApplicationReady();
        UI().ShowSystemError(QStringLiteral("Error"), ApplicationErrorText(e));
        exitCode = 1;
    }

    // Shut-down in reverse.
    TfrmReadMe::CloseAll();
    SetAccessQueueUi(nullptr);
    mainForm.reset();
    FreeCloseAppDialog();
    FreeCommErrorDialog();
    FreeModbusStatsDialog();
    LinkHooks() = TLinkHooks{};
    FreeMiddleTier();
    logModule.reset();
    registerCatalogue.reset();
    ui->SoundPlayer = nullptr;
    resources.reset();
    UnloadResourceBundle(bundle);
    CleanupDataFiles();
    RemoveFonts();
    FreeModbus();
    RemoveTempFolder();
    appInfo.reset();
    return exitCode;
}

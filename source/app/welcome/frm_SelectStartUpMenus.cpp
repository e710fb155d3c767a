// The welcome screen's menus, tool buttons and their actions: File, Options, Help and the
// diagnostic Testing menu (shown only with "debug.key").
#include "frm_SelectStartUp.h"

#include "Exceptions.h"
#include "Guarded.h"
#include "UiService.h"
#include "app_info.h"
#include "dlg_CommError.h"
#include "dlg_ProgramOptions.h"
#include "header.h"
#include "pd_suimsg.h"
#include "pd_utils.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QStyle>
#include <QToolBar>

namespace {

RV_DECLARE_EXCEPTION(EDivByZero, Exception);

// Integer division that reports a zero divisor as the platform's division error.
int divide(int a, int b)
{
    if (b == 0)
        throw EDivByZero(QStringLiteral("Division by zero"));
    return a / b;
}

} // namespace

void TfrmSelectStartUp::CreateActions()
{
    QStyle* st = style();
    // An action of the screen, found by its name; icon text only for the tool buttons.
    auto action = [this, st](const char* name, const QString& text, const QKeySequence& shortcut,
                             auto handler, std::optional<QStyle::StandardPixmap> icon = {},
                             const QString& iconText = {}) {
        auto* a = new QAction(text, this);
        a->setObjectName(QString::fromLatin1(name));
        if (!shortcut.isEmpty())
            a->setShortcut(shortcut);
        if (icon)
            a->setIcon(st->standardIcon(*icon));
        if (!iconText.isEmpty())
            a->setIconText(iconText);
        connect(a, &QAction::triggered, this, [this, handler] { guarded([&] { handler(); }); });
        addAction(a);
        return a;
    };
    auto keys = [](const char* k) { return QKeySequence(QString::fromLatin1(k)); };
    actExpressConnect = action(
        "actExpressConnect", QStringLiteral("&Express Connect"), keys("Ctrl+Shift+E"),
        [this] { actExpressConnectExecute(); }, QStyle::SP_MediaPlay,
        QStringLiteral("Express Connect"));
    actCancelExpressConnect = action(
        "actCancelExpressConnect", QStringLiteral("&Cancel Express Connect"), keys("Ctrl+Shift+C"),
        [this] { actCancelExpressConnectExecute(); }, QStyle::SP_MediaStop,
        QStringLiteral("Cancel"));
    actDiscoverSlaves = action(
        "actDiscoverSlaves", QStringLiteral("&Discover Modbus Slaves..."), keys("Ctrl+Shift+D"),
        [this] { actDiscoverSlavesExecute(); }, QStyle::SP_FileDialogContentsView,
        QStringLiteral("Discover"));
    actConnectDeviceAt = action(
        "actConnectDeviceAt", QStringLiteral("Connect Device &At Address..."), keys("Ctrl+Shift+A"),
        [this] { actConnectDeviceAtExecute(); }, QStyle::SP_DriveNetIcon,
        QStringLiteral("Connect At"));
    action("actGoOnline", QStringLiteral("&Go Online"), keys("Ctrl+Shift+R"),
           [this] { actGoOnlineExecute(); });
    // Reached by its shortcut only. It stays visible but out of the menus: Qt ignores the
    // shortcut of a hidden action.
    actBaseFileExit->setShortcut(keys("Ctrl+X"));
    actBaseFileExit->setIcon(st->standardIcon(QStyle::SP_DialogCloseButton));
    disconnect(actBaseFileExit, &QAction::triggered, nullptr, nullptr);
    connect(actBaseFileExit, &QAction::triggered, this,
            [this] { guarded([&] { actFileExitExecute(); }); });

    action(
        "actSelectCOMPort", QStringLiteral("Select CO&M Port..."), keys("Ctrl+Shift+M"),
        [this] { actSelectCOMPortExecute(); }, QStyle::SP_ComputerIcon, QStringLiteral("COM Port"));
    action(
        "actProgramOptions", QStringLiteral("Program &Options..."), keys("Ctrl+Shift+O"),
        [this] { actProgramOptionsExecute(); }, QStyle::SP_FileDialogDetailedView,
        QStringLiteral("Options"));

    action("actTolmarkWebsite", QStringLiteral("Company Website"), {},
           [this] { actTolmarkWebsiteExecute(); });
    action(
        "actReadMe", QStringLiteral("&ReadMe File"), QKeySequence(Qt::Key_F1),
        [this] { ShowReadMe(); }, QStyle::SP_FileDialogInfoView, QStringLiteral("Read Me"));
    action("actQuickStartGuide", QStringLiteral("&RV-500 Quick Start Guide"),
           QKeySequence(Qt::CTRL | Qt::Key_F1), [this] { ShowQuickStartGuide(false); });
    action("actHDTUserManual", QStringLiteral("RV-500 HDT &User Manual"),
           QKeySequence(Qt::SHIFT | Qt::Key_F1), [this] { ShowProductManual(false); });
    action("actSWUserManual", QStringLiteral("RV-500 SW User &Manual"), {},
           [this] { ShowProductManual(true); });
    action("actCommHints", QStringLiteral("&Comm. Troubleshooting Tips"), {},
           [this] { ShowCommHints(); });
    action(
        "actAbout", QStringLiteral("&About..."), {}, [this] { ShowAboutBox(); },
        QStyle::SP_MessageBoxInformation);

    using R = TWelcomeRequest;
    const struct
    {
        const char* Name;
        const char* Text;
        R Request;
    } tests[] = {
        {"actTest1", "Test 1 - Separate Express Connect", R::TestSeparateExpressConnect},
        {"actTest2", "Test 2 - Auto Express Connect", R::TestAutoExpressConnect},
        {"actTest3", "Test 3 - Test Baud", R::TestBaud},
        {"actTest4", "Test 4 - Open Comm Session", R::TestOpenSession},
        {"actTest5", "Test 5 - Close All Comm Sessions", R::TestCloseSessions},
    };
    for (const auto& t : tests)
        action(t.Name, QString::fromLatin1(t.Text), {},
               [this, request = t.Request] { QueueTest(request); });
    action("actTestReadMeBat", QStringLiteral("Test ReadMe.bat"), {},
           [this] { actTestReadMeBatExecute(); });
    action("actCommErrorDialog", QStringLiteral("Comm Error dialog"), {},
           [this] { actCommErrorDialogExecute(); });
    action("actMakeError", QStringLiteral("Make Error"), {}, [this] { actMakeErrorExecute(); });
}

void TfrmSelectStartUp::CreateMenus()
{
    auto named = [this](std::initializer_list<const char*> names) {
        QList<QAction*> list;
        for (const char* name : names)
            list << (*name ? findChild<QAction*>(QString::fromLatin1(name)) : nullptr);
        return list;
    };
    // A menu or the tool bar from its items; an empty name is a separator.
    auto fill = [&](QWidget* bar, std::initializer_list<const char*> names) {
        for (QAction* a : named(names)) {
            if (!a) {
                a = new QAction(bar);
                a->setSeparator(true);
            }
            bar->addAction(a);
        }
    };
    QMenuBar* bar = dxSelectBarManager.SelectMenu;
    auto menu = [&](const char* name, const QString& title) {
        QMenu* m = bar->addMenu(title);
        m->setObjectName(QString::fromLatin1(name));
        connect(m, &QMenu::aboutToShow, this, [this] { guarded([&] { UpdateActions(); }); });
        return m;
    };
    QMenu* file = menu("mnuFile", QStringLiteral("&File"));
    fill(file, {"actExpressConnect", "actCancelExpressConnect", "", "actDiscoverSlaves",
                "actConnectDeviceAt", "", "actBaseFileExit"});
    fill(menu("mnuOptions", QStringLiteral("&Options")), {"actSelectCOMPort", "actProgramOptions"});
    fill(menu("mnuHelp", QStringLiteral("&Help")),
         {"actTolmarkWebsite", "", "actReadMe", "actQuickStartGuide", "actHDTUserManual",
          "actSWUserManual", "", "actCommHints", "", "actAbout"});
    mnuTesting = menu("mnuTesting", QStringLiteral("&Testing"));
    fill(mnuTesting, {"actTest1", "actTest2", "actTest3", "actTest4", "actTest5", "",
                      "actTestReadMeBat", "actCommErrorDialog", "actMakeError"});
    fill(dxSelectBarManager.SelectToolbar,
         {"actExpressConnect", "actCancelExpressConnect", "", "actConnectDeviceAt",
          "actDiscoverSlaves", "", "actSelectCOMPort", "actProgramOptions", "", "actReadMe"});
}

void TfrmSelectStartUp::UpdateActions()
{
    const TWelcomeActionStates enabled =
        WelcomeActionStates(FDevice->HasComPort(), ConnectionState);
    actExpressConnect->setEnabled(enabled.ExpressConnect);
    actCancelExpressConnect->setEnabled(enabled.CancelExpressConnect);
    actDiscoverSlaves->setEnabled(enabled.DiscoverSlaves);
    actConnectDeviceAt->setEnabled(enabled.ConnectDeviceAt);
}

bool TfrmSelectStartUp::ClickedEnabled(QAction* action)
{
    UpdateActions();
    if (!action->isEnabled())
        return false;
    UI().PlaySound(QStringLiteral("wavClick"));
    return true;
}

// ---- File ----

void TfrmSelectStartUp::actExpressConnectExecute()
{
    if (ClickedEnabled(actExpressConnect) && !ExitRequested())
        EnterState(csSearching);
}

void TfrmSelectStartUp::actCancelExpressConnectExecute()
{
    if (!ClickedEnabled(actCancelExpressConnect))
        return;
    StopExpressConnect();
    UI().PlaySound(QStringLiteral("wavStopScanning"));
}

void TfrmSelectStartUp::actDiscoverSlavesExecute()
{
    if (!ClickedEnabled(actDiscoverSlaves))
        return;
    GoIdle();
    FDevice->ClosePortQuietly();
    DelayWithMessages(100);
    Queue(TWelcomeRequest::DiscoverSlaves);
}

void TfrmSelectStartUp::actConnectDeviceAtExecute()
{
    if (!ClickedEnabled(actConnectDeviceAt))
        return;
    GoIdle();
    Queue(TWelcomeRequest::ConnectDeviceAt);
}

void TfrmSelectStartUp::actGoOnlineExecute()
{
    GoIdle();
    Queue(TWelcomeRequest::DirectAccess);
}

void TfrmSelectStartUp::actFileExitExecute()
{
    GoIdle();
    ExitApplication();
}

// ---- Options ----

void TfrmSelectStartUp::actSelectCOMPortExecute()
{
    UI().PlaySound(QStringLiteral("wavClick"));
    GoIdle();
    Queue(TWelcomeRequest::SelectCOMPort);
}

void TfrmSelectStartUp::actProgramOptionsExecute()
{
    UI().PlaySound(QStringLiteral("wavClick"));
    GoIdle();
    Queue(TWelcomeRequest::ProgramOptions);
}

void TfrmSelectStartUp::Queued_ProgramOptions()
{
    TdlgProgramOptions& dialog = ProgramOptionsDialog();
    dialog.AllowClearEEPROM = false;
    dialog.AllowTestBaudRates = false;
    if (dialog.Execute())
        dialog.ApplyToProgram();
    EnterState(csReady);
}

// ---- Help ----

void TfrmSelectStartUp::actTolmarkWebsiteExecute()
{
    OpenCompanyWebsite([this](const QUrl& url) {
        if (OnOpenUrl)
            OnOpenUrl(url);
    });
}

// ---- Testing ----

void TfrmSelectStartUp::QueueTest(TWelcomeRequest request)
{
    GoIdle();
    Queue(request);
}

void TfrmSelectStartUp::actTestReadMeBatExecute()
{
    // The read-me launcher of this program is its built-in viewer.
    THourGlass hourGlass;
    ShowReadMe();
}

void TfrmSelectStartUp::actCommErrorDialogExecute()
{
    CommErrorDialog()->ShowCentered();
}

void TfrmSelectStartUp::actMakeErrorExecute()
{
    const int zero = 0;
    MsgInformation(QString::number(divide(1, zero)));
}

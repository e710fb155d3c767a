// The welcome screen's menus, tool buttons and their actions: File, Options, Help and the
// diagnostic Testing menu (shown only with "debug.key").
#include "frm_SelectStartUp.h"

#include "Exceptions.h"
#include "Guarded.h"
#include "UiService.h"
#include "dlg_CommError.h"
#include "header.h"
#include "pd_suimsg.h"
#include "pd_utils.h"
#include "pd_website.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QStyle>
#include <QToolBar>

namespace {

// Declares the exception type EDivByZero, derived from Exception, used only by divide below.
RV_DECLARE_EXCEPTION(EDivByZero, Exception);

// Integer division that reports a zero divisor as the platform's division error.
int divide(int a, int b)
{
    // The zero divisor is checked before dividing, because integer division by zero is undefined
    // behaviour in C++.
    if (b == 0)
        throw EDivByZero(QStringLiteral("Division by zero"));
    return a / b;
}

} // namespace

void TfrmSelectStartUp::CreateActions()
{
    using R = TWelcomeRequest;
    using P = QStyle::StandardPixmap;
    // This makes one handler per test request. Each handler goes idle and then queues its request
    // through QueueTest.
    auto test = [this](R request) { return [this, request] { QueueTest(request); }; };
    const auto none = std::nullopt;
    const QKeySequence noKeys;
    // Every action of the screen, found by its name; the icon text only for tool buttons.
    const struct
    {
        const char* Name;
        const char* Text;
        QKeySequence Keys;
        // nullopt leaves the action without an icon.
        std::optional<P> Icon;
        // An empty string leaves the icon text unset; the first-character test below checks for
        // this.
        const char* IconText;
        std::function<void()> Execute;
    } actions[] = {
        {"actExpressConnect", "&Express Connect", QKeySequence("Ctrl+Shift+E"), P::SP_MediaPlay,
         "Express Connect", [this] { actExpressConnectExecute(); }},
        {"actCancelExpressConnect", "&Cancel Express Connect", QKeySequence("Ctrl+Shift+C"),
         P::SP_MediaStop, "Cancel", [this] { actCancelExpressConnectExecute(); }},
        {"actDiscoverSlaves", "&Discover Modbus Slaves...", QKeySequence("Ctrl+Shift+D"),
         P::SP_FileDialogContentsView, "Discover", [this] { actDiscoverSlavesExecute(); }},
        {"actConnectDeviceAt", "Connect Device &At Address...", QKeySequence("Ctrl+Shift+A"),
         P::SP_DriveNetIcon, "Connect At", [this] { actConnectDeviceAtExecute(); }},
        // Reached by its shortcut only. It stays visible but out of the menus: Qt ignores the
        // shortcut of a hidden action.
        {"actGoOnline", "&Go Online", QKeySequence("Ctrl+Shift+R"), none, "",
         [this] { actGoOnlineExecute(); }},
        {"actSelectCOMPort", "Select CO&M Port...", QKeySequence("Ctrl+Shift+M"),
         P::SP_ComputerIcon, "COM Port", [this] { actSelectCOMPortExecute(); }},
        {"actProgramOptions", "Program &Options...", QKeySequence("Ctrl+Shift+O"),
         P::SP_FileDialogDetailedView, "Options", [this] { actProgramOptionsExecute(); }},
        {"actTolmarkWebsite", "Company Website", noKeys, none, "",
         [this] { actTolmarkWebsiteExecute(); }},
        {"actReadMe", "&ReadMe File", QKeySequence(Qt::Key_F1), P::SP_FileDialogInfoView, "Read Me",
         [this] { ShowReadMe(); }},
        {"actQuickStartGuide", "&RV-500 Quick Start Guide", QKeySequence(Qt::CTRL | Qt::Key_F1),
         none, "", [this] { ShowQuickStartGuide(false); }},
        {"actHDTUserManual", "RV-500 HDT &User Manual", QKeySequence(Qt::SHIFT | Qt::Key_F1), none,
         "", [this] { ShowProductManual(false); }},
        {"actSWUserManual", "RV-500 SW User &Manual", noKeys, none, "",
         [this] { ShowProductManual(true); }},
        {"actCommHints", "&Comm. Troubleshooting Tips", noKeys, none, "",
         [this] { ShowCommHints(); }},
        {"actAbout", "&About...", noKeys, P::SP_MessageBoxInformation, "",
         [this] { ShowAboutBox(); }},
        {"actTest1", "Test 1 - Separate Express Connect", noKeys, none, "",
         test(R::TestSeparateExpressConnect)},
        {"actTest2", "Test 2 - Auto Express Connect", noKeys, none, "",
         test(R::TestAutoExpressConnect)},
        {"actTest3", "Test 3 - Test Baud", noKeys, none, "", test(R::TestBaud)},
        {"actTest4", "Test 4 - Open Comm Session", noKeys, none, "", test(R::TestOpenSession)},
        {"actTest5", "Test 5 - Close All Comm Sessions", noKeys, none, "",
         test(R::TestCloseSessions)},
        {"actTestReadMeBat", "Test ReadMe.bat", noKeys, none, "",
         [this] { actTestReadMeBatExecute(); }},
        {"actCommErrorDialog", "Comm Error dialog", noKeys, none, "",
         [this] { actCommErrorDialogExecute(); }},
        {"actMakeError", "Make Error", noKeys, none, "", [this] { actMakeErrorExecute(); }},
    };
    // Each row becomes an action parented to the form and named for the findChild lookups. Adding
    // it to the form keeps its shortcut active even when no menu shows it.
    for (const auto& row : actions) {
        auto* a = new QAction(QString::fromLatin1(row.Text), this);
        a->setObjectName(QString::fromLatin1(row.Name));
        a->setShortcut(row.Keys);
        if (row.Icon)
            a->setIcon(style()->standardIcon(*row.Icon));
        if (*row.IconText)
            a->setIconText(QString::fromLatin1(row.IconText));
        // The handler is copied into the lambda, because the actions table is local and ends when
        // CreateActions returns.
        connectGuarded(a, &QAction::triggered, this, [run = row.Execute] { run(); });
        addAction(a);
    }
    // These lookups depend on the names in the table. findChild returns null for a name that no
    // child carries.
    actExpressConnect = findChild<QAction*>(QStringLiteral("actExpressConnect"));
    actCancelExpressConnect = findChild<QAction*>(QStringLiteral("actCancelExpressConnect"));
    actDiscoverSlaves = findChild<QAction*>(QStringLiteral("actDiscoverSlaves"));
    actConnectDeviceAt = findChild<QAction*>(QStringLiteral("actConnectDeviceAt"));

    // The base class's exit action is reused: all of its triggered connections, to any receiver,
    // are removed, so only the screen's own exit handler runs.
    actBaseFileExit->setShortcut(QKeySequence(QStringLiteral("Ctrl+X")));
    actBaseFileExit->setIcon(style()->standardIcon(QStyle::SP_DialogCloseButton));
    disconnect(actBaseFileExit, &QAction::triggered, nullptr, nullptr);
    connectGuarded(actBaseFileExit, &QAction::triggered, this, [this] { actFileExitExecute(); });
}

void TfrmSelectStartUp::CreateMenus()
{
    // Each name is turned into its action. An empty name gives null, and so does a name that no
    // child carries; fill turns either into a separator.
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
                // Each separator is a new action owned by the bar it is added to.
                a = new QAction(bar);
                a->setSeparator(true);
            }
            // The same action object can sit in a menu and in the tool bar, so enabling it changes
            // both.
            bar->addAction(a);
        }
    };
    QMenuBar* bar = dxSelectBarManager.SelectMenu;
    auto menu = [&](const char* name, const QString& title) {
        QMenu* m = bar->addMenu(title);
        m->setObjectName(QString::fromLatin1(name));
        // Enabling is recomputed just before each menu opens, from the current state.
        connectGuarded(m, &QMenu::aboutToShow, this, [this] { UpdateActions(); });
        return m;
    };
    QMenu* file = menu("mnuFile", QStringLiteral("&File"));
    fill(file, {"actExpressConnect", "actCancelExpressConnect", "", "actDiscoverSlaves",
                "actConnectDeviceAt", "", "actBaseFileExit"});
    fill(menu("mnuOptions", QStringLiteral("&Options")), {"actSelectCOMPort", "actProgramOptions"});
    fill(menu("mnuHelp", QStringLiteral("&Help")),
         {"actTolmarkWebsite", "", "actReadMe", "actQuickStartGuide", "actHDTUserManual",
          "actSWUserManual", "", "actCommHints", "", "actAbout"});
    // The Testing menu is kept in a member so that its visibility can be set elsewhere.
    mnuTesting = menu("mnuTesting", QStringLiteral("&Testing"));
    fill(mnuTesting, {"actTest1", "actTest2", "actTest3", "actTest4", "actTest5", "",
                      "actTestReadMeBat", "actCommErrorDialog", "actMakeError"});
    fill(dxSelectBarManager.SelectToolbar,
         {"actExpressConnect", "actCancelExpressConnect", "", "actConnectDeviceAt",
          "actDiscoverSlaves", "", "actSelectCOMPort", "actProgramOptions", "", "actReadMe"});
}

void TfrmSelectStartUp::UpdateActions()
{
    // Enabling depends only on whether a COM port is assigned and on the connection state, both
    // passed to WelcomeActionStates.
    const TWelcomeActionStates enabled =
        WelcomeActionStates(FDevice->HasComPort(), ConnectionState);
    actExpressConnect->setEnabled(enabled.ExpressConnect);
    actCancelExpressConnect->setEnabled(enabled.CancelExpressConnect);
    actDiscoverSlaves->setEnabled(enabled.DiscoverSlaves);
    actConnectDeviceAt->setEnabled(enabled.ConnectDeviceAt);
}

bool TfrmSelectStartUp::ClickedEnabled(QAction* action)
{
    // Enabling is recomputed at the click, because a shortcut does not open the menu and so skips
    // the aboutToShow refresh. An action whose state changed since then is refused here.
    UpdateActions();
    if (!action->isEnabled())
        return false;
    // The click sound plays only when the action is allowed to run.
    UI().PlaySound(QStringLiteral("wavClick"));
    return true;
}

// ---- File ----

void TfrmSelectStartUp::actExpressConnectExecute()
{
    // Besides being enabled, the search also needs no exit to have been requested.
    if (ClickedEnabled(actExpressConnect) && !ExitRequested())
        EnterState(csSearching);
}

void TfrmSelectStartUp::actCancelExpressConnectExecute()
{
    if (!ClickedEnabled(actCancelExpressConnect))
        return;
    // The click sound has already played in ClickedEnabled; the stop-scanning sound follows it.
    StopExpressConnect();
    UI().PlaySound(QStringLiteral("wavStopScanning"));
}

void TfrmSelectStartUp::actDiscoverSlavesExecute()
{
    if (!ClickedEnabled(actDiscoverSlaves))
        return;
    // The screen goes idle and the port is closed, then 100 ms pass with events processed, before
    // the discovery request is queued.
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
    // Go Online has no enabling check and no sound, so it runs whenever its shortcut fires.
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
    // The Options actions play the click and run with no enabling check.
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
    // Without a ProgramOptions runner no dialog is shown, yet the state still returns to ready.
    if (ProgramOptions)
        ProgramOptions(false);
    EnterState(csReady);
}

// ---- Help ----

void TfrmSelectStartUp::actTolmarkWebsiteExecute()
{
    // The address goes to OnOpenUrl when one is set; otherwise nothing is opened.
    OpenCompanyWebsite([this](const QUrl& url) {
        if (OnOpenUrl)
            OnOpenUrl(url);
    });
}

// ---- Testing ----

void TfrmSelectStartUp::QueueTest(TWelcomeRequest request)
{
    // Each test goes idle before queuing its request, like the File menu's connect actions.
    GoIdle();
    Queue(request);
}

void TfrmSelectStartUp::actTestReadMeBatExecute()
{
    // The read-me launcher of this program is its built-in viewer.
    THourGlass hourGlass;
    // hourGlass lives until ShowReadMe returns.
    ShowReadMe();
}

void TfrmSelectStartUp::actCommErrorDialogExecute()
{
    CommErrorDialog()->ShowCentered();
}

void TfrmSelectStartUp::actMakeErrorExecute()
{
    // divide throws EDivByZero, so MsgInformation never runs and the exception leaves the handler
    // through the wrapper that connectGuarded installed.
    const int zero = 0;
    MsgInformation(QString::number(divide(1, zero)));
}

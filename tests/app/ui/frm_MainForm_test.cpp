// The main window through its seams: the link hooks record what the window asks of the queue
// and the master, the scripted UI answers boxes, and the exit dialog is answered from inside
// its own loop.
#include "ExceptionReporter.h"
#include "Guarded.h"
#include "ModalAnswer.h"
#include "ScriptedUi.h"
#include "TempDir.h"
#include "Trace.h"
#include "Wait.h"
#include "app_info.h"
#include "dlg_CloseApp.h"
#include "frm_MainForm.h"
#include "frm_ViewPlaceholder.h"
#include "hdr_wmessages.h"
#include "header.h"
#include "pd_SplashDialog.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QToolBar>
#include <QWindow>

#include <csignal>

namespace {

// A view that keeps a journal of its life and can refuse to be closed.
class TTestView : public TfrmSelectBase
{
  public:
    explicit TTestView(QStringList* journal, QString name) : FJournal(journal), FName(name)
    {
        Timer = new QTimer(this);
        Timer->start(10000);
        QMenu* menu = dxSelectBarManager.SelectMenu->addMenu("&" + name);
        menu->addAction(actBaseFileExit);
        dxSelectBarManager.SelectToolbar->addAction(actBaseFileExit);
    }
    ~TTestView() override { *FJournal << FName + " freed"; }
    void InitializeViewOnCreate() override { *FJournal << FName + " created"; }
    void FinalizeViewOnDestroy() override
    {
        *FJournal << FName + " finalized" + (Timer->isActive() ? " with its timer running" : "");
    }
    QTimer* Timer;

  private:
    QStringList* FJournal;
    QString FName;
};

class EQuietAbort : public Exception
{
  public:
    EQuietAbort() : Exception("Modbus immediate abort") {}
    bool isSilentAbort() const noexcept override { return true; }
};

} // namespace

class MainFormTest : public TTempDirTest
{
  protected:
    TScopedScriptedUi ui;
    std::unique_ptr<TAppInfo> info;
    TViewClasses savedClasses = ViewClasses();
    QStringList calls;   // what the window asked of the queue and the master
    QStringList journal; // the test views' lives
    TLinkStatusEvents events;
    QStringList trace;
    int sink = 0;
    std::unique_ptr<TfrmMainForm> form;

    void SetUp() override
    {
        QDir().mkpath(path("bin"));
        info = std::make_unique<TAppInfo>(path("bin/rvdesk"), path("home"));
        ResetSharedDeclarations();
        AppTitle = "RV-500 Interface";
        ViewClasses() = {PlaceholderWelcomeClass(), PlaceholderDeviceViewClass()};
        TLinkHooks& h = LinkHooks();
        h.HookStatusEvents = [this](const TLinkStatusEvents& e) { events = e; };
        h.ImmediateAbortAccess = [this] { calls << "ImmediateAbortAccess"; };
        h.PerformAccess = [this](QObject*, const QString& s, const QString& o,
                                 const std::function<void()>& callback, bool prompt) {
            calls << QStringLiteral("PerformAccess %1;%2 %3").arg(s, o).arg(prompt);
            callback();
        };
        h.ShutdownQueue = [this] { calls << "ShutdownQueue"; };
        h.StampLastAccess = [this] { calls << "StampLastAccess"; };
        h.PurgeRequestsOf = [this](QObject* o) { calls << "PurgeRequestsOf " + o->objectName(); };
        h.CloseSessionAuto = [this] { calls << "CloseSessionAuto"; };
        h.ReleasePort = [this] { calls << "ReleasePort"; };
        h.PortNumber = [] { return 3; };
        sink = Trace::AddSink([this](const QString& l) { trace << l; });
    }
    void TearDown() override
    {
        form.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        FreeCloseAppDialog();
        Trace::RemoveSink(sink);
        LinkHooks() = TLinkHooks{};
        ViewClasses() = savedClasses;
        ExceptionReporter::Deactivate();
        ResetSharedDeclarations();
    }
    TViewClass testView(const QString& name)
    {
        return {name, [this, name] {
                    auto v = std::make_unique<TTestView>(&journal, name);
                    v->setObjectName(name);
                    return std::unique_ptr<TfrmSelectBase>(std::move(v));
                }};
    }
    void showForm()
    {
        form = std::make_unique<TfrmMainForm>();
        form->show();
    }
    QString dailyLog() const
    {
        QFile f(info->LogDir + QDate::currentDate().toString("yyyyMMdd") + ".log");
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
    bool traced(const QString& line) const
    {
        return std::any_of(trace.begin(), trace.end(),
                           [&](const QString& l) { return l.endsWith(line); });
    }
    QStringList boxTexts()
    {
        QStringList texts;
        for (const auto& b : ui->boxes)
            texts << b.request.text;
        return texts;
    }
    QStringList errorReports() const
    {
        return QDir(info->LogDir).entryList({"ErrorReport-*"}, QDir::Files);
    }
};

TEST_F(MainFormTest, ShowsItselfClosesTheSplashAndHostsTheWelcomeScreen)
{
    ViewClasses().Welcome = testView("Welcome");
    TEMAppSplashDialog splash;
    splash.ShowSplash();
    showForm();
    EXPECT_EQ(form->objectName(), "OSTRA.RVDESK");
    EXPECT_EQ(form->size(), QSize(800, 600));
    EXPECT_EQ(form->minimumSize(), form->maximumSize());
    // A window of fixed size offers no maximize (nor minimize) button, only the system menu
    // and the close box.
    EXPECT_TRUE(form->windowFlags() & Qt::CustomizeWindowHint);
    EXPECT_FALSE(form->windowFlags() &
                 (Qt::WindowMaximizeButtonHint | Qt::WindowMinimizeButtonHint));
    EXPECT_TRUE(form->windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_EQ(form->windowTitle(), "RV-500 Interface");
    EXPECT_EQ(splash.Window(), nullptr);
    EXPECT_TRUE(dailyLog().contains("Application startup"));
    ASSERT_TRUE(form->HostedView());
    EXPECT_EQ(form->HostedView()->objectName(), "Welcome");
    EXPECT_EQ(form->HostedView()->ViewMode(), 1);
    EXPECT_EQ(journal, QStringList{"Welcome created"});
    // The view's menus and buttons are shown in the window's own bars; its own bars stay hidden.
    TfrmSelectBase* view = form->HostedView();
    EXPECT_EQ(form->menuBar()->actions(), view->dxSelectBarManager.SelectMenu->actions());
    EXPECT_EQ(form->dxButtonBar->actions(), view->dxSelectBarManager.SelectToolbar->actions());
    EXPECT_FALSE(view->dxSelectBarManager.SelectMenu->isVisible());
    EXPECT_FALSE(view->dxSelectBarManager.SelectToolbar->isVisible());
}

TEST_F(MainFormTest, TheDeviceViewReplacesTheWelcomeScreenAndHandsBack)
{
    showForm(); // the stand-ins
    ASSERT_TRUE(qobject_cast<TfrmWelcomePlaceholder*>(form->HostedView()));
    EXPECT_EQ(form->spStatus->text(), "Ready");
    QPointer<TfrmSelectBase> welcome = form->HostedView();

    SendMessage(form.get(), WM_LOADDEVICEVIEW, kRV500ProductCode, saDownloadAllLogs);
    auto* device = qobject_cast<TfrmDeviceViewPlaceholder*>(form->HostedView());
    ASSERT_TRUE(device);
    EXPECT_EQ(device->ViewMode(), 2);
    EXPECT_TRUE(welcome && welcome->Finalized()) << "finalized at once, freed later";
    QCoreApplication::processEvents(); // WM_AFTERLOADVIEW was posted to the new view
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(device->StartAction(), saDownloadAllLogs);
    EXPECT_TRUE(device->lblSubtitle->text().endsWith("download all logs"));
    EXPECT_FALSE(welcome);
    EXPECT_TRUE(calls.contains("PurgeRequestsOf frmWelcomePlaceholder"));

    device->btnBack->click(); // posts WM_RETURNTOWELCOME
    QCoreApplication::processEvents();
    EXPECT_TRUE(form->ReturnedFromView);
    EXPECT_TRUE(qobject_cast<TfrmWelcomePlaceholder*>(form->HostedView()));
    EXPECT_EQ(form->HostedView()->ViewMode(), 1);
    EXPECT_TRUE(ui->boxes.empty());
}

TEST_F(MainFormTest, TheOldViewEndsAtOnceAndIsFreedOnlyLater)
{
    ViewClasses().Welcome = testView("Welcome");
    ViewClasses().DeviceView = testView("Device");
    showForm();
    QPointer<TfrmSelectBase> old = form->HostedView();
    auto* oldTimer = static_cast<TTestView*>(old.data())->Timer;

    form->ShowView(ViewClasses().DeviceView, 2);
    EXPECT_EQ(journal, (QStringList{"Welcome created", "Device created", "Welcome finalized"}))
        << "its timer was stopped before its own finalization ran";
    EXPECT_TRUE(old) << "a wait on the stack may still be inside one of its handlers";
    EXPECT_FALSE(oldTimer->isActive());
    EXPECT_FALSE(old->isVisible());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(old);
    EXPECT_EQ(journal.last(), "Welcome freed");

    form->ShowView(ViewClasses().DeviceView, 2); // already hosted: nothing happens
    EXPECT_EQ(journal.size(), 4);
    form.reset();
    EXPECT_EQ(journal.mid(4), (QStringList{"Device finalized", "Device freed"}));
}

TEST_F(MainFormTest, AViewThatRefusesToCloseStays)
{
    ViewClasses().Welcome = testView("Welcome");
    showForm();
    form->HostedView()->OnViewCloseQuery = [](QObject*, bool& canClose) { canClose = false; };
    SendMessage(form.get(), WM_LOADDEVICEVIEW, kRV500ProductCode, saMainScreen);
    EXPECT_EQ(form->HostedView()->objectName(), "Welcome");
    EXPECT_EQ(journal, QStringList{"Welcome created"});
    EXPECT_TRUE(ui->boxes.empty()) << "a silent abort";
}

TEST_F(MainFormTest, AnInvalidProductCodeIsAnApplicationErrorWithAReport)
{
    showForm();
    SendMessage(form.get(), WM_LOADDEVICEVIEW, 65, saMainScreen);
    ASSERT_EQ(ui->boxes.size(), 1u);
    const TMessageBoxRequest& box = ui->boxes[0].request;
    EXPECT_EQ(box.text, "Application Error: Cannot load view - Invalid product ID: 65.");
    EXPECT_EQ(box.type, TMsgDlgType::mtError);
    EXPECT_EQ(box.buttons, TMsgDlgButtons(mbOK));
    EXPECT_FALSE(box.skinned);
    EXPECT_EQ(ui->systemSounds, std::vector<TSystemSound>{TSystemSound::IconHand});
    EXPECT_TRUE(qobject_cast<TfrmWelcomePlaceholder*>(form->HostedView()));
    EXPECT_EQ(errorReports().size(), 1);
    EXPECT_TRUE(traced("ApplicationEventsException: Exception"));
}

TEST_F(MainFormTest, ErrorTextsGetAFullStopAfterACharacterAboveIt)
{
    const std::pair<QString, QString> cases[] = {
        {"Port not found", "Application Error: Port not found."},
        {"Device busy!", "Application Error: Device busy!"},
        {"Retry?", "Application Error: Retry?."},
        {"Done.", "Application Error: Done."},
        {"Code (12)", "Application Error: Code (12)"},
        {"", "Application Error: "},
    };
    for (const auto& [message, text] : cases)
        EXPECT_EQ(TfrmMainForm::ApplicationErrorMessage(message), text);
}

TEST_F(MainFormTest, SilentAbortsShowNothingAndAreNeverReported)
{
    showForm();
    guarded([] { throw EAbort(); });
    guarded([] { throw EHMI_Abort(); });
    guarded([] { throw ESpecialAbort(); });
    guarded([] { throw EQuietAbort(); });
    EXPECT_TRUE(ui->boxes.empty());
    EXPECT_TRUE(errorReports().isEmpty());
    guarded([] { throw std::runtime_error("disk full"); });
    EXPECT_EQ(boxTexts(), QStringList{"Application Error: disk full."});
    EXPECT_EQ(errorReports().size(), 1);
}

TEST_F(MainFormTest, MessagesForCaptionFailureAndActivation)
{
    showForm();
    SendMessage(form.get(), WM_SETMAINCAPTION, 0, 0, "RV-500 - Well 7");
    EXPECT_EQ(form->windowTitle(), "RV-500 - Well 7");
    SendMessage(form.get(), WM_VIEWCAPTIONCHANGED, 1, 2);
    EXPECT_EQ(form->windowTitle(), "RV-500 - Well 7");

    SendMessage(form.get(), WM_COMMFAILURE);
    EXPECT_EQ(ui->sounds, std::vector<QString>{"wavCommFail"});
    EXPECT_EQ(form->CommStatus(), TCommStatus::Failed);
    EXPECT_FALSE(form->spCommStatus->pixmap().isNull());

    form->hide();
    SendMessage(form.get(), WM_ACTIVATEINSTANCE);
    EXPECT_TRUE(form->isVisible());
    EXPECT_TRUE(traced("TfrmMainForm: brought to front by another instance"));
}

TEST_F(MainFormTest, TheMastersEventsDriveTheLinkGlyph)
{
    showForm();
    ASSERT_TRUE(events.BeginWrite && events.BeginRead && events.End && events.DataTransmitted);
    events.BeginWrite();
    EXPECT_EQ(form->CommStatus(), TCommStatus::Writing);
    events.DataTransmitted();
    EXPECT_EQ(calls, QStringList{"StampLastAccess"});
    events.BeginRead();
    EXPECT_EQ(form->CommStatus(), TCommStatus::Reading);
    events.End();
    EXPECT_EQ(form->CommStatus(), TCommStatus::Idle);
    form.reset();
    events.BeginWrite(); // the master may outlive the window
}

TEST_F(MainFormTest, ThePortHintDescribesTheLink)
{
    showForm();
    ConnectedSlaveAddress = 5;
    DeviceBaud = 9600;
    NegotiatedBaud = 57600;
    BaudSessionOpen = true;
    EXPECT_EQ(form->PortHintText(),
              "COM 3 - node: 5, device baud rate: 9600, link baud rate: 57600 (auto)");
    BaudSessionOpen = false;
    QEvent enter(QEvent::Enter);
    QCoreApplication::sendEvent(form->spCOMPort, &enter);
    EXPECT_EQ(form->spCOMPort->toolTip(),
              "COM 3 - node: 5, device baud rate: 9600, link baud rate: 9600");
    EXPECT_TRUE(form->spVersion->text().startsWith("   v"));
}

// The view gives back what it holds without asking, and the session's close prompts on no
// failure either: the user already chose to close.
TEST_F(MainFormTest, QuitClosesWithoutAskingAndEndsTheSessionInOrder)
{
    ViewClasses().Welcome = testView("Welcome");
    showForm();
    form->HostedView()->OnViewCloseQuery = [](QObject*, bool&) { ADD_FAILURE() << "asked"; };
    form->HostedView()->OnViewCloseWithoutAsking = [&] { calls << "view gives back"; };
    BaudSessionOpen = true;
    int closed = 0;
    QObject::connect(form.get(), &TfrmMainForm::Closed, [&] { ++closed; });
    PostMessage(form.get(), WM_CLOSE, 1); // the Quit answer of the communication problem
    QCoreApplication::processEvents();
    EXPECT_EQ(closed, 1);
    EXPECT_FALSE(form->isVisible());
    EXPECT_TRUE(ui->boxes.empty());
    EXPECT_EQ(calls, (QStringList{"view gives back", "ImmediateAbortAccess",
                                  "PerformAccess MAINFORM;CLOSESESSIONAUTO 0", "CloseSessionAuto",
                                  "ImmediateAbortAccess", "ShutdownQueue", "ReleasePort"}));
    EXPECT_TRUE(traced("DonePort"));
    EXPECT_TRUE(dailyLog().endsWith("> Application shutdown\r\n-----\r\n"))
        << dailyLog().toStdString();
    EXPECT_EQ(info->ReadInteger("Position", "Width", 0), 800);
    EXPECT_EQ(info->ReadInteger("Position", "State", -1), 0);
}

// Quit while the view's give-back waits on a device that never answers: the give-back's bound
// ends the request (the link's immediate abort, which ends such a wait), and the program closes.
TEST_F(MainFormTest, AGiveBackThatDoesNotEndIsEndedAtItsBound)
{
    bool aborted = false;
    LinkHooks().ImmediateAbortAccess = [&] {
        calls << "ImmediateAbortAccess";
        aborted = true;
    };
    LinkHooks().OneExchangeBoundMs = [] { return 100; };
    ViewClasses().Welcome = testView("Welcome");
    showForm();
    bool endedByTheBound = false;
    form->HostedView()->OnViewCloseWithoutAsking = [&] {
        aborted = false;
        Wait::WaitUntil([&] { return aborted; }, 10000);
        endedByTheBound = aborted;
    };
    int closed = 0;
    QObject::connect(form.get(), &TfrmMainForm::Closed, [&] { ++closed; });
    form->QuitWithoutAsking();
    EXPECT_TRUE(endedByTheBound);
    EXPECT_EQ(closed, 1);
    EXPECT_TRUE(calls.contains("ReleasePort"));
    EXPECT_FALSE(Wait::ShutdownRequested()) << "no signal, no shutdown";
}

// A signal while nothing would let the close run: a request that never ends (the close defers to
// it again and again), or a native window that is gone (no close event reaches the window). At
// the signal's bound every wait ends and the close sequence runs all the same, once: a second
// signal, or the bound after one, that comes while that sequence turns the event loop finds the
// close running.
TEST_F(MainFormTest, ASignalEndsTheProgramAtItsBoundWhateverHoldsTheClose)
{
    enum class TThen { Nothing, SecondSignalInTheClose, BoundInTheSecondSignalsClose };
    const struct
    {
        const char* name;
        bool windowGone;
        TThen then;
    } cases[] = {
        {"a request that never ends", false, TThen::Nothing},
        {"native window gone", true, TThen::Nothing},
        {"native window gone, a second signal inside the bound's close", true,
         TThen::SecondSignalInTheClose},
        {"native window gone, the bound inside a second signal's close", true,
         TThen::BoundInTheSecondSignalsClose},
    };
    constexpr int bound = 300;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LinkHooks().OneExchangeBoundMs = [] { return bound; };
        LinkHooks().RequestRunning = [&c] { return !c.windowGone; };
        QElapsedTimer clock;
        bool inside = false; // the close sequence has turned the event loop once
        LinkHooks().ShutdownQueue = [&] {
            calls << "ShutdownQueue";
            if (std::exchange(inside, true))
                return;
            if (c.then == TThen::SecondSignalInTheClose)
                form->CloseOnSignal(SIGINT);
            while (c.then == TThen::BoundInTheSecondSignalsClose && clock.elapsed() < bound + 200)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        };
        showForm();
        if (c.windowGone)
            form->windowHandle()->destroy();
        int closed = 0;
        QObject::connect(form.get(), &TfrmMainForm::Closed, [&] { ++closed; });
        clock.start();
        form->CloseOnSignal(SIGTERM);
        if (c.then == TThen::BoundInTheSecondSignalsClose)
            form->CloseOnSignal(SIGINT);
        QTimer tick;
        tick.start(5);
        while (closed == 0 && clock.elapsed() < 5000)
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
        // Whatever else the bound's timer would still do.
        while (clock.elapsed() < bound + 300)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        EXPECT_EQ(closed, 1);
        if (c.then != TThen::BoundInTheSecondSignalsClose) {
            EXPECT_GE(clock.elapsed(), bound) << "not before the bound";
        }
        EXPECT_TRUE(Wait::ShutdownRequested());
        EXPECT_EQ(calls.count("ReleasePort"), 1);
        EXPECT_EQ(dailyLog().count("Application shutdown"), 1);
        form.reset();
        calls.clear();
        Wait::ResetShutdown();
        QFile::remove(info->LogDir + QDate::currentDate().toString("yyyyMMdd") + ".log");
    }
}

TEST_F(MainFormTest, AnsweringNoLeavesTheQueueAlone)
{
    showForm();
    ClickInNextModal<QPushButton>("btnNo");
    form->ExitApplication();
    EXPECT_TRUE(form->isVisible());
    EXPECT_FALSE(form->ExitRequested);
    EXPECT_EQ(calls, QStringList{"PerformAccess MAINFORM;CLOSEQUERY 1"})
        << "nothing aborted, nothing flushed";
    EXPECT_FALSE(dailyLog().contains("Application shutdown"));
}

TEST_F(MainFormTest, AnsweringYesAbortsThenCloses)
{
    showForm();
    ClickInNextModal<QPushButton>("btnYes");
    form->ExitApplication();
    EXPECT_FALSE(form->isVisible());
    EXPECT_TRUE(form->ExitRequested);
    EXPECT_EQ(calls, (QStringList{"PerformAccess MAINFORM;CLOSEQUERY 1", "ImmediateAbortAccess",
                                  "ImmediateAbortAccess", "ShutdownQueue", "ReleasePort"}))
        << "no session open: no session-close request";
    EXPECT_TRUE(dailyLog().contains("Application shutdown"));
}

TEST_F(MainFormTest, TheViewsOwnCloseQueryDecidesInsteadOfTheExitDialog)
{
    ViewClasses().Welcome = testView("Welcome");
    showForm();
    bool allow = false;
    form->HostedView()->OnViewCloseQuery = [&](QObject* sender, bool& canClose) {
        EXPECT_EQ(sender, form.get());
        canClose = allow;
    };
    form->close();
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(calls, QStringList{"PerformAccess MAINFORM;CLOSEQUERY 1"});
    allow = true;
    form->close();
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(calls.mid(1, 2),
              (QStringList{"PerformAccess MAINFORM;CLOSEQUERY 1", "ImmediateAbortAccess"}));
}

TEST_F(MainFormTest, AnAbortedCloseQueryIsARefusal)
{
    showForm();
    LinkHooks().PerformAccess = [](QObject*, const QString&, const QString&,
                                   const std::function<void()>&, bool) { throw EHMI_Abort(); };
    form->ExitApplication();
    EXPECT_TRUE(form->isVisible());
    EXPECT_FALSE(form->ExitRequested);
    EXPECT_TRUE(ui->boxes.empty());
}

TEST_F(MainFormTest, ThePositionIsKeptOnTheDesktop)
{
    info->WriteInteger("Position", "Left", -5000);
    info->WriteInteger("Position", "Top", 30000);
    info->WriteInteger("Position", "State", 1);
    showForm();
    const QRect desk = form->screen()->availableGeometry();
    EXPECT_EQ(form->x(), desk.left());
    EXPECT_EQ(form->y(), std::max(desk.top(), desk.top() + desk.height() - form->height()));
    EXPECT_FALSE(form->isMinimized()) << "state 1 shows the window normal";
}

TEST_F(MainFormTest, HelpDocumentsOpenFromTheProgramFolderThroughTheView)
{
    showForm();
    QStringList opened;
    form->OnShowReadMePage = [&](const QString& page, int w, int h, const QString& title) {
        opened << QStringLiteral("%1 %2x%3 %4")
                      .arg(QFileInfo(page).fileName())
                      .arg(w)
                      .arg(h)
                      .arg(title);
    };
    form->OnOpenDocument = [&](const QString& file) { opened << QFileInfo(file).fileName(); };
    int aboutShown = 0;
    form->OnShowAbout = [&] { ++aboutShown; };
    TfrmSelectBase* view = form->HostedView();

    view->ShowCommHints();
    ASSERT_EQ(boxTexts().size(), 1);
    EXPECT_EQ(boxTexts()[0], "The " + path("bin/commhints.htm") +
                                 " file is missing. Please re-install the program or contact "
                                 "Ostra customer support to obtain a replacement file.");
    EXPECT_EQ(ui->boxes[0].request.type, TMsgDlgType::mtWarning);
    EXPECT_TRUE(opened.isEmpty());

    for (const char* f : {"commhints.htm", "RV-500 ReadMe.htm", "RV-500 SW User Manual.pdf",
                          "RV-500 HDT User Manual.pdf", "RV-500 Quick Start Guide.pdf"})
        writeFile(QStringLiteral("bin/") + f, "x");
    view->ShowCommHints();
    view->ShowReadMe();
    view->ShowProductManual(true);
    view->ShowProductManual(false);
    view->ShowQuickStartGuide(true);
    view->ShowAboutBox();
    const QSize screen = QGuiApplication::primaryScreen()->size();
    EXPECT_EQ(opened, (QStringList{"commhints.htm 600x600 Troubleshooting Hints",
                                   QStringLiteral("RV-500 ReadMe.htm %1x%2 RV-500 ReadMe File")
                                       .arg(std::max(screen.width(), 1024))
                                       .arg(std::max(screen.height(), 768)),
                                   "RV-500 SW User Manual.pdf", "RV-500 HDT User Manual.pdf",
                                   "RV-500 Quick Start Guide.pdf"}));
    EXPECT_EQ(aboutShown, 1);
    EXPECT_EQ(ui->boxes.size(), 1u);
    EXPECT_EQ(ui->cursor, TCursorKind::Default);
}

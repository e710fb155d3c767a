#include "frm_MainForm.h"

#include "EMVersionInfo.h"
#include "ExceptionReporter.h"
#include "Format.h"
#include "Guarded.h"
#include "Trace.h"
#include "Wait.h"
#include "WaitBoxes.h"
#include "app_info.h"
#include "dlg_CloseApp.h"
#include "frm_ReadMe.h"
#include "frm_SelectBase.h"
#include "hdr_wmessages.h"
#include "header.h"
#include "pd_SplashDialog.h"
#include "pd_colophondll.h"
#include "pd_dailylog.h"
#include "pd_exceptreport.h"
#include "pd_helpdocuments.h"
#include "pd_suimsg.h"
#include "pd_utils.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QFileInfo>
#include <QLabel>
#include <QMenuBar>
#include <QPainter>
#include <QScopedValueRollback>
#include <QScreen>
#include <QStatusBar>
#include <QTime>
#include <QTimer>
#include <QToolBar>
#include <QUrl>
#include <QVBoxLayout>
#include <QWindow>

#include <algorithm>
#include <utility>

QPointer<TfrmMainForm> frmMainForm;

TViewClasses& ViewClasses()
{
    static TViewClasses classes;
    return classes;
}

namespace {

// The glyphs of the link-activity pane: amber while writing, green while reading, red after a
// failure.
QPixmap commGlyph(TCommStatus status)
{
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    if (status == TCommStatus::Idle)
        return pm;
    const QColor colour = status == TCommStatus::Writing   ? QColor(0xf0, 0xa0, 0x20)
                          : status == TCommStatus::Reading ? QColor(0x2e, 0xb8, 0x4a)
                                                           : QColor(0xd8, 0x2a, 0x2a);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    QRadialGradient g(6, 6, 8);
    g.setColorAt(0, colour.lighter(170));
    g.setColorAt(1, colour);
    p.setBrush(g);
    p.setPen(colour.darker(150));
    p.drawEllipse(QRectF(2, 2, 12, 12));
    if (status == TCommStatus::Failed) {
        p.setPen(QPen(Qt::white, 1.6));
        p.drawLine(QPointF(5.5, 5.5), QPointF(10.5, 10.5));
        p.drawLine(QPointF(10.5, 5.5), QPointF(5.5, 10.5));
    }
    return pm;
}

QLabel* makePane(QWidget* parent, const char* name, int minWidth)
{
    auto* l = new QLabel(parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setMinimumWidth(minWidth);
    l->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    l->setContentsMargins(4, 0, 4, 0);
    return l;
}

QString appDir()
{
    return AppInfo ? AppInfo->AppDir : QCoreApplication::applicationDirPath() + u'/';
}

QString productVersion()
{
    if (Splash && !Splash->ProductVersion.isEmpty())
        return Splash->ProductVersion;
    return TEMVersionInfo().ProductVersion();
}

// Runs one step of the close sequence: a failure is shown and the sequence goes on.
template <class F> void closeStep(F&& f)
{
    guarded(std::forward<F>(f));
}

} // namespace

TfrmMainForm::TfrmMainForm(QWidget* parent)
    : QMainWindow(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                              Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
{
    TRACE_METHOD("TfrmMainForm.FormCreate");
    frmMainForm = this;
    SetMainWindow(this);
    setObjectName(QStringLiteral("OSTRA.RVDESK"));
    setWindowTitle(QStringLiteral("Main Form"));
    setFixedSize(800, 600);

    menuBar()->setObjectName(QStringLiteral("dxMenuBar"));
    menuBar()->setNativeMenuBar(false);
    dxButtonBar = addToolBar(QStringLiteral("dxButtonBar"));
    dxButtonBar->setObjectName(QStringLiteral("dxButtonBar"));
    // The bars keep their rows: the menu bar on top, the tool bar below it.
    dxButtonBar->setMovable(false);
    dxButtonBar->setFloatable(false);
    dxButtonBar->setIconSize(QSize(20, 20));
    dxButtonBar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);

    pnlMainContainer = new QWidget(this);
    pnlMainContainer->setObjectName(QStringLiteral("pnlMainContainer"));
    auto* container = new QVBoxLayout(pnlMainContainer);
    container->setContentsMargins(0, 0, 0, 0);
    setCentralWidget(pnlMainContainer);

    QStatusBar* stbMain = statusBar();
    stbMain->setObjectName(QStringLiteral("stbMain"));
    stbMain->setSizeGripEnabled(false);
    spCommStatus = makePane(stbMain, "spCommStatus", 24);
    spCommStatus->setFixedWidth(24);
    spCommStatus->setAlignment(Qt::AlignCenter);
    spStatus = makePane(stbMain, "spStatus", 200);
    spCOMPort = makePane(stbMain, "spCOMPort", 150);
    spCOMPort->installEventFilter(this);
    spVersion = makePane(stbMain, "spVersion", 70);
    spVersion->setText(QStringLiteral("   v") + productVersion());
    RzClockStatus = makePane(stbMain, "RzClockStatus", 80);
    RzClockStatus->setAlignment(Qt::AlignCenter);
    stbMain->addWidget(spCommStatus);
    stbMain->addWidget(spStatus, 1);
    stbMain->addPermanentWidget(spCOMPort);
    stbMain->addPermanentWidget(spVersion);
    stbMain->addPermanentWidget(RzClockStatus);
    SetCommStatus(TCommStatus::Idle);

    dlgWaitBox = new TWaitBox2aDialog(this);
    actViewRV5 = new QAction(QStringLiteral("RV-500"), this);
    actViewRV5->setObjectName(QStringLiteral("actViewRV5"));
    connectGuarded(actViewRV5, &QAction::triggered, this,
                   [this] { ShowView(ViewClasses().DeviceView, 2); });
    FClockTimer = new QTimer(this);
    FClockTimer->setInterval(1000);
    connectGuarded(FClockTimer, &QTimer::timeout, this, [this] { UpdateClock(); });
    FClockTimer->start();
    UpdateClock();

    OnShowAbout = [] { AboutBoxLauncher(); };
    OnShowReadMePage = [](const QString& page, int width, int height, const QString& title) {
        TfrmReadMe::ShowPage(page, width, height, title);
    };
    OnOpenDocument = [](const QString& path) {
        if (!QDesktopServices::openUrl(QUrl::fromLocalFile(path)))
            MsgWarning(Format("No program is set up to open %s.", path));
        else
            DelayWithMessages(2000); // the hourglass while the program starts
    };

    SetUpExceptionReporting();
    FPreviousHandler = SetApplicationExceptionHandler([](const std::exception& e) {
        if (frmMainForm)
            frmMainForm->ApplicationEventsException(e);
    });
    DiskLog(QStringLiteral("Application startup"));

    if (LinkHooks().HookStatusEvents) {
        QPointer<TfrmMainForm> self(this);
        auto on = [self](TCommStatus status) {
            return [self, status] {
                if (self)
                    guarded([&] { self->SetCommStatus(status); });
            };
        };
        TLinkStatusEvents events;
        events.BeginWrite = on(TCommStatus::Writing);
        events.BeginRead = on(TCommStatus::Reading);
        events.End = on(TCommStatus::Idle);
        events.DataTransmitted = [] { guarded([] { Link::StampLastAccess(); }); };
        LinkHooks().HookStatusEvents(events);
    }
}

TfrmMainForm::~TfrmMainForm()
{
    TRACE_METHOD("MainForm.FormDestroy");
    if (FView) {
        guarded([&] { FView->FormDestroy(); });
        delete FView.data();
    }
    SetApplicationExceptionHandler(FPreviousHandler);
    if (frmMainForm == this)
        frmMainForm = nullptr;
    if (MainWindow() == this)
        SetMainWindow(nullptr);
}

// ---- views ----

void TfrmMainForm::ShowView(const TViewClass& ViewClass, std::uint8_t Mode)
{
    if (FView && FViewClassName == ViewClass.ClassName)
        return;
    TRACE_METHOD("TfrmMainForm.ShowView");
    if (!ViewClass.Create)
        throw Exception(QStringLiteral("Cannot load view - no view class ") + ViewClass.ClassName);
    THourGlass hourGlass;
    if (FView && FView->OnViewCloseQuery) {
        bool canClose = true;
        FView->OnViewCloseQuery(this, canClose);
        if (!canClose)
            throw EAbort();
    }
    setUpdatesEnabled(false);
    const QPointer<TfrmSelectBase> old = FView;
    std::unique_ptr<TfrmSelectBase> created;
    try {
        created = ViewClass.Create();
        created->FormCreate();
    } catch (...) {
        if (created)
            guarded([&] { created->FormDestroy(); });
        setUpdatesEnabled(true);
        throw;
    }
    TfrmSelectBase* view = created.release();
    view->setParent(pnlMainContainer, Qt::Widget);
    pnlMainContainer->layout()->addWidget(view);
    view->SetViewMode(Mode);
    FView = view;
    FViewClassName = ViewClass.ClassName;
    // From here on the new view is shown whatever fails.
    struct TShowNew
    {
        TfrmMainForm* form;
        QPointer<TfrmSelectBase> view;
        ~TShowNew()
        {
            form->setUpdatesEnabled(true);
            if (view)
                view->show();
        }
    } showNew{this, view};

    menuBar()->clear();
    for (QAction* a : view->dxSelectBarManager.SelectMenu->actions())
        menuBar()->addAction(a);
    dxButtonBar->clear();
    for (QAction* a : view->dxSelectBarManager.SelectToolbar->actions())
        dxButtonBar->addAction(a);
    dxButtonBar->setVisible(!dxButtonBar->actions().isEmpty());

    if (old) {
        // The old view ends now: its timers stop and its queued requests go, so nothing of it
        // runs inside a wait that is still on the stack. Only the freeing waits for the event
        // loop, since a nested wait may still be inside one of its handlers.
        guarded([&] { old->FormDestroy(); });
        Link::PurgeRequestsOf(old);
        old->hide();
        pnlMainContainer->layout()->removeWidget(old);
        old->deleteLater();
    }
}

void TfrmMainForm::SetStatusText(const QString& Text)
{
    Trace::Send(QStringLiteral("spstatus: ") + Text);
    spStatus->setText(Text);
}

void TfrmMainForm::SetPortText(const QString& Text)
{
    spCOMPort->setText(Text);
}

// ---- status bar ----

void TfrmMainForm::SetCommStatus(TCommStatus status)
{
    FCommStatus = status;
    spCommStatus->setPixmap(commGlyph(status));
    spCommStatus->repaint();
}

QString TfrmMainForm::PortHintText() const
{
    const int link = BaudSessionOpen ? NegotiatedBaud : DeviceBaud;
    return Format("COM %d - node: %d, device baud rate: %d, link baud rate: %d%s",
                  Link::PortNumber(), ConnectedSlaveAddress, DeviceBaud, link,
                  BaudSessionOpen ? QStringLiteral(" (auto)") : QString());
}

void TfrmMainForm::UpdateClock()
{
    RzClockStatus->setText(
        QLocale::c().toString(QTime::currentTime(), QStringLiteral("h:mm:ss AP")));
}

bool TfrmMainForm::eventFilter(QObject* watched, QEvent* e)
{
    if (e->type() == QEvent::Close && watched == windowHandle())
        return RefuseCloseWhileClosing(e);
    if (e->type() == QEvent::Expose && watched == windowHandle())
        PlaceFrameOnceFramed();
    if (watched == spCOMPort && e->type() == QEvent::Enter)
        guarded([&] { spCOMPort->setToolTip(PortHintText()); });
    return QMainWindow::eventFilter(watched, e);
}

// ---- messages ----

bool TfrmMainForm::event(QEvent* e)
{
    if (e->type() == TWinMessageEvent::EventType()) {
        auto* m = static_cast<TWinMessageEvent*>(e);
        guarded([&] { HandleMessage(m->Msg, m->WParam, m->LParam, m->Text); });
        return true;
    }
    return QMainWindow::event(e);
}

void TfrmMainForm::HandleMessage(int msg, qintptr wParam, qintptr lParam, const QString& text)
{
    switch (msg) {
    case WM_COMMFAILURE:
        UI().PlaySound(QStringLiteral("wavCommFail"));
        SetCommStatus(TCommStatus::Failed);
        break;
    case WM_VIEWCAPTIONCHANGED:
        break;
    case WM_LOADDEVICEVIEW:
        LoadDeviceView(int(wParam), lParam);
        break;
    case WM_SETMAINCAPTION:
        setWindowTitle(text);
        break;
    case WM_RETURNTOWELCOME:
        ReturnedFromView = true;
        ShowView(ViewClasses().Welcome, 1);
        break;
    case WM_ACTIVATEINSTANCE:
        Trace::Send(QStringLiteral("TfrmMainForm: brought to front by another instance"));
        if (isMinimized())
            showNormal();
        show();
        raise();
        activateWindow();
        break;
    case WM_CLOSE:
        RequestClose(wParam == 1);
        break;
    case WM_SYSCOMMAND:
        if ((wParam & 0xFFF0) == SC_CLOSE) {
            ExitRequested = true;
            RequestClose(false);
        }
        break;
    default:
        break;
    }
}

void TfrmMainForm::LoadDeviceView(int productCode, qintptr startAction)
{
    if (productCode != kRV500ProductCode)
        throw Exception(QStringLiteral("Cannot load view - Invalid product ID: ") +
                        QString::number(productCode));
    ShowView(ViewClasses().DeviceView, 2); // what actViewRV5 runs; a refusal ends here
    QCoreApplication::processEvents();
    PostMessage(FView, WM_AFTERLOADVIEW, 0, startAction);
}

void TfrmMainForm::QuitWithoutAsking()
{
    SendMessage(this, WM_CLOSE, 1, 0);
}

void TfrmMainForm::CloseOnSignal(int SignalNumber)
{
    Trace::Send(QStringLiteral("Signal %1: closing").arg(SignalNumber));
    if (FSignalDeadline) {
        // A second signal: the user will not wait for the give-back either.
        Trace::Send(QStringLiteral("TfrmMainForm: a second signal, every wait ends now"));
        EndOnSignal();
        return;
    }
    // The give-back at the close keeps within this bound too, so the program ends by then
    // whatever held the close up (a request that does not end, a box).
    const int bound = Link::OneExchangeBoundMs();
    FSignalDeadline = QDeadlineTimer(bound);
    QTimer::singleShot(bound, this, [this] {
        Trace::Send(QStringLiteral("TfrmMainForm: the signal's bound has passed"));
        guarded([&] { EndOnSignal(); });
    });
    RequestClose(true);
}

void TfrmMainForm::EndOnSignal()
{
    if (FClosed)
        return;
    EndRunningRequest();
    Wait::RequestShutdown();
    if (FInClose)
        return; // every wait of the running close ends now, and it goes on without asking
    close();
    if (!FClosed && !FInClose) {
        // No close event reached the window (its native window is gone): the close sequence
        // runs all the same, so that the port and the single-instance key are given up. It is
        // a running close like any other: what comes while it turns the event loop (the bound,
        // another signal, a close box) finds it running.
        Trace::Send(QStringLiteral("TfrmMainForm: closing without a close event"));
        const QScopedValueRollback inClose(FInClose, true);
        FinishClose();
        hide();
    }
}

// ---- help documents ----

void TfrmMainForm::ExitApplication()
{
    ExitRequested = true;
    RequestClose(false);
}

void TfrmMainForm::ShowAboutDialog()
{
    QCoreApplication::processEvents();
    if (OnShowAbout)
        OnShowAbout();
}

QString TfrmMainForm::HelpDocument(const char* name) const
{
    const QString path = appDir() + QString::fromUtf8(name);
    if (QFileInfo(path).isFile())
        return path;
    MsgWarning(Format("The %s file is missing. Please re-install the program or contact Ostra "
                      "customer support to obtain a replacement file.",
                      path));
    return {};
}

void TfrmMainForm::OpenDocument(const QString& path)
{
    if (!path.isEmpty() && OnOpenDocument)
        OnOpenDocument(path);
}

void TfrmMainForm::ShowCommHints()
{
    THourGlass hourGlass;
    const QString path = HelpDocument(HelpDocuments::CommHints);
    if (!path.isEmpty() && OnShowReadMePage)
        OnShowReadMePage(path, 600, 600, QStringLiteral("Troubleshooting Hints"));
}

void TfrmMainForm::ShowReadMe()
{
    THourGlass hourGlass;
    const QString path = HelpDocument(HelpDocuments::ReadMe);
    if (path.isEmpty() || !OnShowReadMePage)
        return;
    QSize screen(1024, 768);
    if (QScreen* s = QGuiApplication::primaryScreen())
        screen = s->size();
    OnShowReadMePage(path, std::max(screen.width(), 1024), std::max(screen.height(), 768),
                     QStringLiteral("RV-500 ReadMe File"));
}

void TfrmMainForm::ShowUserManual(bool WP)
{
    THourGlass hourGlass;
    OpenDocument(HelpDocument(WP ? HelpDocuments::SwUserManual : HelpDocuments::HdtUserManual));
}

void TfrmMainForm::ShowQuickStartGuide(bool)
{
    THourGlass hourGlass;
    OpenDocument(HelpDocument(HelpDocuments::QuickStartGuide));
}

// ---- errors ----

QString TfrmMainForm::ApplicationErrorMessage(const QString& message)
{
    QString text = message;
    if (!text.isEmpty() && text.back().unicode() > u'.')
        text += u'.';
    return QStringLiteral("Application Error: ") + text;
}

void TfrmMainForm::ApplicationEventsException(const std::exception& E)
{
    Trace::Send(QStringLiteral("ApplicationEventsException: ") +
                ExceptionReporter::ExceptionClassName(E));
    if (IsSilentAbort(E))
        return;
    ExceptionReporter::Report(E);
    UI().PlaySystemSound(TSystemSound::IconHand);
    ShowMessageDialog(ApplicationErrorMessage(ExceptionMessage(E)), TMsgDlgType::mtError, mbOK,
                      QString(), -1, -1, 0);
}

// ---- show and close ----

void TfrmMainForm::PlaceFrameOnceFramed()
{
    // At the show the window manager has not framed the window yet: the position moved to then
    // is taken for the window's inside, which ends up one title bar lower than the saved frame.
    // Once the frame is known (by the first expose), the frame goes where it was left. The
    // widget's own frame position may still be the one it was moved to, so the inside is placed
    // from the window's frame margins.
    if (!FPlaceFrameAt || !windowHandle() || windowHandle()->frameMargins().isNull())
        return;
    const QPoint frame = *std::exchange(FPlaceFrameAt, std::nullopt);
    const QMargins margins = windowHandle()->frameMargins();
    if (windowHandle()->framePosition() != frame && !isMaximized())
        setGeometry(QRect(frame + QPoint(margins.left(), margins.top()), size()));
}

void TfrmMainForm::showEvent(QShowEvent* e)
{
    QMainWindow::showEvent(e);
    // The window system's close box reaches the native window first; see
    // RefuseCloseWhileClosing.
    if (QWindow* w = windowHandle(); w && w != FWatchedWindow) {
        w->installEventFilter(this);
        FWatchedWindow = w;
    }
    if (!FShown && !e->spontaneous()) {
        FShown = true;
        guarded([&] { FormShow(); });
    }
}

void TfrmMainForm::FormShow()
{
    TRACE_METHOD("TfrmMainForm.FormShow");
    const TWindowPosition pos = AppInfo ? AppInfo->ReadPosition() : TWindowPosition{};
    if (pos.State == 0 || pos.State == 1)
        setWindowState(windowState() & ~(Qt::WindowMinimized | Qt::WindowMaximized));
    else if (pos.State == 2)
        setWindowState(windowState() | Qt::WindowMaximized);
    // The size constraints keep the window at 800 x 600 whatever the settings say.
    QRect desk(0, 0, 1024, 768);
    if (QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen())
        desk = s->availableGeometry();
    const int w = std::min(width(), desk.width());
    const int h = std::min(height(), desk.height());
    const int top = std::min(std::max(pos.Top, desk.top()), desk.top() + desk.height() - h);
    const int left = std::min(std::max(pos.Left, desk.left()), desk.left() + desk.width() - w);
    move(left, top);
    if (pos.State != 2)
        FPlaceFrameAt = QPoint(left, top);
    setWindowTitle(AppTitle);
    if (Splash)
        Splash->SplashApplicationReady();
    ShowView(ViewClasses().Welcome, 1);
}

// The close, in order.
// - The ways in: File > Exit and the system menu (asking), WM_CLOSE (wParam 1: without asking,
//   the Quit of a communication-problem box), the window system's close box (closeEvent
//   directly), and a signal (CloseOnSignal: without asking, with a bound). A close asked for
//   while one runs is taken over by the running one, never started inside it.
// - closeEvent first lets a running device request unwind (DeferCloseUntilRequestEnds: the
//   request is ended and the close comes back as a posted WM_CLOSE), unless a signal's shutdown
//   already ends every wait.
// - The query (FormCloseQuery), asking: the view's own close query, or the exit dialog, runs as
//   a request of its own; the view gives back what it holds (an output under test) and may ask
//   the user, whose Abort, or the box closed, refuses the close. Quit in such a box, or a signal
//   while it asks, ends the query and the close goes on without asking.
// - Without asking (GiveBackWithoutAsking): nothing is asked; the view gives back what it holds
//   in one try with no prompt, bounded by one exchange's tries.
// - A signal's bound counts from the signal: the give-back keeps within it, and when it passes
//   (or a second signal comes) EndOnSignal ends the running request and every wait, and the
//   close runs to its end, through a close event or, when none can reach the window, directly.
// - The ways it ends: a refusal (the window stays, the view hears CloseRefused), or the close
//   sequence (FinishClose: the position, the session's close, the queue, the port, the daily
//   log), run once, after which Closed ends the program's message loop.
void TfrmMainForm::RequestClose(bool WithoutAsking)
{
    if (FClosed)
        return;
    const bool newlyWithoutAsking = WithoutAsking && !FCloseWithoutAsking;
    if (WithoutAsking)
        FCloseWithoutAsking = true;
    if (!FInClose) {
        close();
        return;
    }
    // Qt runs no close inside a running one: from File > Exit it would do nothing, and inside a
    // close from the window system's close box it would take the close as done and drop the
    // native window while the program runs on. The running close takes this one over instead.
    Trace::Send(QStringLiteral("TfrmMainForm: close requested while a close runs"));
    if (newlyWithoutAsking && FInCloseQuery)
        EndRunningRequest(); // the query unwinds; the close then goes on without asking
}

bool TfrmMainForm::RefuseCloseWhileClosing(QEvent* e)
{
    if (!FInClose)
        return false;
    Trace::Send(QStringLiteral("TfrmMainForm: close box while a close runs"));
    e->ignore();
    return true;
}

void TfrmMainForm::EndRunningRequest()
{
    Link::ImmediateAbortAccess();
    if (QWidget* modal = QApplication::activeModalWidget(); modal && modal != this)
        modal->close();
}

void TfrmMainForm::closeEvent(QCloseEvent* e)
{
    if (FClosed) {
        e->accept();
        return;
    }
    if (FInClose) {
        e->ignore();
        return;
    }
    if (e->spontaneous())
        ExitRequested = true; // the close box, Alt+F4
    // Once every wait ends at once (a signal's shutdown), a running request holds nothing up.
    if (Link::RequestRunning() && !Wait::ShutdownRequested()) {
        DeferCloseUntilRequestEnds();
        e->ignore();
        return;
    }
    const QScopedValueRollback inClose(FInClose, true);
    bool canClose = false;
    guarded([&] { canClose = FormCloseQuery(); });
    if (!canClose && FCloseWithoutAsking) {
        // Quit of a box the query raised, or a signal while it asked: the close goes on
        // without asking, as if it had started so.
        Trace::Send(QStringLiteral("TfrmMainForm: the close goes on without asking"));
        guarded([&] { GiveBackWithoutAsking(); });
        canClose = true;
    }
    if (!canClose) {
        ExitRequested = false;
        e->ignore();
        if (FView)
            guarded([&] { FView->CloseRefused(); });
        return;
    }
    e->accept();
    FinishClose();
}

void TfrmMainForm::FinishClose()
{
    FormClose();
    FClosed = true;
    emit Closed();
}

void TfrmMainForm::DeferCloseUntilRequestEnds()
{
    // The close query and the session's close must not run inside the wait of a request: the
    // request is ended at its next turn of the event loop, nothing queued follows it, and the
    // close comes back until it has unwound.
    Trace::Send(QStringLiteral("TfrmMainForm: close deferred, a device request is running"));
    if (FCloseWithoutAsking) {
        // Closing without asking (Quit, a signal): a question the request has open is answered
        // with its close box, so the request can unwind.
        EndRunningRequest();
    } else {
        Link::ImmediateAbortAccess();
    }
    QTimer::singleShot(50, this, [self = QPointer<TfrmMainForm>(this)] {
        if (self)
            PostMessage(self, WM_CLOSE, self->FCloseWithoutAsking ? 1 : 0, 0);
    });
}

bool TfrmMainForm::FormCloseQuery()
{
    TRACE_METHOD("TfrmMainForm.FormCloseQuery");
    if (FCloseWithoutAsking) {
        GiveBackWithoutAsking();
        return true;
    }
    const QScopedValueRollback asking(FInCloseQuery, true);
    // The queue is left alone until the close is confirmed: answering No must not lose the
    // requests that are waiting (autosaves, marking as read, writes).
    bool result = false;
    try {
        Link::PerformAccess(
            this, QStringLiteral("MAINFORM"), QStringLiteral("CLOSEQUERY"),
            [&] { Queued_CloseQuery(result); }, true);
    } catch (const std::exception& e) {
        HandleApplicationException(e); // an aborted query is a refusal, silently
        return false;
    }
    return result;
}

void TfrmMainForm::GiveBackWithoutAsking()
{
    // Nothing is asked and nothing refuses, but the view still gives back what it holds (an
    // output under test) while the link is there. A device that does not answer holds the close
    // no longer than one exchange's tries take.
    // A signal's bound counts from the signal.
    qint64 boundMs = Link::OneExchangeBoundMs();
    if (FSignalDeadline)
        boundMs = std::clamp<qint64>(FSignalDeadline->remainingTime(), 0, boundMs);
    QTimer bound;
    bound.setSingleShot(true);
    connect(&bound, &QTimer::timeout, this, [this] {
        Trace::Send(QStringLiteral("TfrmMainForm: the give-back at the close ran out of time"));
        Link::ImmediateAbortAccess();
        if (FSignalDeadline)
            Wait::RequestShutdown();
    });
    bound.start(int(boundMs));
    if (FView && FView->OnViewCloseWithoutAsking)
        guarded([&] { FView->OnViewCloseWithoutAsking(); });
    if (FSignalDeadline)
        Wait::RequestShutdown(); // after a signal, every wait of the rest of the close ends
}

void TfrmMainForm::Queued_CloseQuery(bool& Result)
{
    bool answer = false;
    if (FView && FView->OnViewCloseQuery) {
        answer = true;
        FView->OnViewCloseQuery(this, answer);
        if (answer)
            Link::ImmediateAbortAccess();
    } else {
        answer = dlgCloseApp().Execute(); // its Yes aborts and empties the queue
    }
    QCoreApplication::processEvents();
    Result = answer;
}

void TfrmMainForm::FormClose()
{
    TRACE_METHOD("TfrmMainForm.FormClose");
    closeStep([&] {
        if (!AppInfo)
            return;
        const int state = isMinimized() ? 1 : isMaximized() ? 2 : 0;
        // Top and Left are the frame's top-left, as the window manager shows it now.
        const QPoint frame = windowHandle() ? windowHandle()->framePosition() : pos();
        if (state == 0)
            AppInfo->WritePosition({frame.y(), frame.x(), width(), height(), 0});
        else
            AppInfo->Write(Settings::PositionState, state);
    });
    if (BaudSessionOpen) {
        closeStep([] { Link::ImmediateAbortAccess(); });
        closeStep([&] {
            // A close without asking asks nothing here either.
            Link::PerformAccess(
                this, QStringLiteral("MAINFORM"), QStringLiteral("CLOSESESSIONAUTO"),
                [&] { Queued_CloseSessionAuto(); }, !FCloseWithoutAsking);
        });
    }
    closeStep([] { Link::ImmediateAbortAccess(); });
    closeStep([] { Link::ShutdownQueue(); });
    closeStep([] {
        Link::ReleasePort();
        Trace::Send(QStringLiteral("DonePort"));
    });
    TfrmReadMe::CloseAll();
    DiskLog(QStringLiteral("Application shutdown"));
    DiskLogSeparator();
}

void TfrmMainForm::Queued_CloseSessionAuto()
{
    dlgWaitBox->ShowWaitDelayed(300, QStringLiteral("Closing communications link"));
    THideOnExit<TWaitBox2aDialog> hide(dlgWaitBox);
    Link::CloseSessionAuto();
}

#pragma once
// The main window (object name "OSTRA.RVDESK", the single-instance key). It hosts one view at a
// time, shows the view's menus and tool buttons in its own bars, carries the five-pane status
// bar, answers the views' window messages, opens the help documents, shows unexpected errors,
// and closes the device link in order before the program ends.
#include "frm_SelectBase.h"
#include "pd_linkhooks.h"
#include "pd_mainwindow.h"

#include <QDeadlineTimer>
#include <QMainWindow>
#include <QPointer>

#include <cstdint>
#include <functional>
#include <optional>

class QAction;
class QLabel;
class QTimer;
class QToolBar;
class QWindow;
class TWaitBox2aDialog;

// The two views the main window shows: the welcome screen and the device view. The program's
// start registers them (tests put their own in).
struct TViewClasses
{
    TViewClass Welcome;
    TViewClass DeviceView;
};
TViewClasses& ViewClasses();

// The link activity the glyph pane shows.
enum class TCommStatus { Idle, Writing, Reading, Failed };

class TfrmMainForm : public QMainWindow, public TMainWindowLink
{
    Q_OBJECT
  public:
    explicit TfrmMainForm(QWidget* parent = nullptr);
    ~TfrmMainForm() override;

    // Operations for the views (the view base class forwards to them).
    void ExitApplication() override;
    void ShowAboutDialog() override;
    void ShowCommHints() override;
    void ShowReadMe() override;
    void ShowUserManual(bool WP) override;
    void ShowQuickStartGuide(bool flag) override;

    // Replaces the hosted view (nothing when it is already of that class). A view that refuses
    // its close query stays, and the operation ends with a silent abort.
    void ShowView(const TViewClass& ViewClass, std::uint8_t Mode);
    TfrmSelectBase* HostedView() const { return FView; }
    void SetStatusText(const QString& Text) override;
    void SetPortText(const QString& Text) override;

    // Closes without asking: Quit of a communication-problem box (a signal comes through
    // CloseOnSignal instead).
    void QuitWithoutAsking() override;
    // SIGTERM and SIGINT: a request running ends at once, the view gives back what it holds
    // without asking, and the program closes without asking; every wait ends (the shutdown)
    // once that give-back is done or its bound has passed, not before. The program ends within
    // that bound, counted from the signal, whatever it was doing (a close running or refused, a
    // box up). A second signal does not wait for the give-back: every wait ends at once.
    void CloseOnSignal(int SignalNumber);

    bool ExitRequested = false;
    bool ReturnedFromView = false;
    QWidget* Window() override { return this; }
    bool IsExitRequested() const override { return ExitRequested; }
    void SetExitRequested(bool requested) override { ExitRequested = requested; }
    bool IsReturnedFromView() const override { return ReturnedFromView; }
    bool CloseWithoutAsking() const { return FCloseWithoutAsking; }

    // The hint of the port pane.
    QString PortHintText() const;
    TCommStatus CommStatus() const { return FCommStatus; }
    // The handler of every exception that no one else catches.
    void ApplicationEventsException(const std::exception& E);
    // The text of the error box for a message: a full stop is added after a last character
    // whose code is above that of the full stop.
    static QString ApplicationErrorMessage(const QString& message);

    // How documents are opened: the read-me viewer with a page, a window size and a title, and
    // any other document with the desktop's program for it. Tests replace them.
    std::function<void(const QString& page, int width, int height, const QString& title)>
        OnShowReadMePage;
    std::function<void(const QString& path)> OnOpenDocument;
    // The about window (the about launcher).
    std::function<void()> OnShowAbout;

    QAction* actViewRV5; // shows the device view
    QWidget* pnlMainContainer;
    QToolBar* dxButtonBar;
    QLabel* spCommStatus;
    QLabel* spStatus;
    QLabel* spCOMPort;
    QLabel* spVersion;
    QLabel* RzClockStatus;
    TWaitBox2aDialog* dlgWaitBox;

  signals:
    // The close sequence has run; the program's message loop may end.
    void Closed();

  protected:
    bool event(QEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

  private:
    void FormShow();
    // Puts the frame's top-left where the settings place it, once the frame is known.
    void PlaceFrameOnceFramed();
    // Every close of the program's own (File > Exit, WM_CLOSE, the system menu, a signal) comes
    // here. A close asked for while one runs is not started inside it (the window system would
    // take such a close as done and drop the native window while the program runs on): the
    // running close takes it over, and one without asking ends what the close query waits for.
    void RequestClose(bool WithoutAsking);
    // The window system's close box while a close runs: refused, the running close goes on.
    bool RefuseCloseWhileClosing(QEvent* e);
    void DeferCloseUntilRequestEnds();
    // A request's wait ends at its next turn, and whichever modal box is on top (the request's,
    // the close query's or any other) is closed, as its close box would.
    void EndRunningRequest();
    // The signal's bound has passed (or a second signal came): every wait ends, and a close
    // that nothing holds any more runs to its end.
    void EndOnSignal();
    bool FormCloseQuery();
    // The close without asking's give-back, waited for at most one exchange's bound.
    void GiveBackWithoutAsking();
    void FormClose();
    // The close sequence and the Closed signal. It runs inside a running close (FInClose), once,
    // whichever way the close ends.
    void FinishClose();
    void Queued_CloseQuery(bool& Result);
    void Queued_CloseSessionAuto();
    void HandleMessage(int msg, qintptr wParam, qintptr lParam, const QString& text);
    void LoadDeviceView(int productCode, qintptr startAction);
    void SetCommStatus(TCommStatus status);
    void UpdateClock();
    // Builds the path in AppDir; warns and returns empty when the file is missing.
    QString HelpDocument(const char* name) const;
    void OpenDocument(const QString& path);

    QPointer<TfrmSelectBase> FView;
    QString FViewClassName;
    bool FCloseWithoutAsking = false;
    // Set by a signal: the program ends by then, and every wait ends once the give-back is done.
    std::optional<QDeadlineTimer> FSignalDeadline;
    bool FInClose = false;      // closeEvent runs (its query or the close sequence)
    bool FInCloseQuery = false; // the close query asks (the view, the exit dialog)
    QPointer<QWindow> FWatchedWindow;
    bool FShown = false;
    std::optional<QPoint> FPlaceFrameAt; // until the window manager has framed the window
    bool FClosed = false;
    TCommStatus FCommStatus = TCommStatus::Idle;
    QTimer* FClockTimer;
    std::function<void(const std::exception&)> FPreviousHandler;
};

// The main window (set while it exists).
extern QPointer<TfrmMainForm> frmMainForm;

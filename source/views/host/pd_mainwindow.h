#pragma once
// The main window as the views see it. The views never name the window's class: they post and
// send it window messages, hand it their status texts and ask for the program's documents
// through this link, which the main window sets while it exists. Without one (a view tested on
// its own) a message goes nowhere and a question gets the answer of a window that asks nothing.
#include <QString>
#include <QtGlobal>

#include <functional>
#include <memory>

class QWidget;
class TfrmSelectBase;

class TMainWindowLink
{
  public:
    virtual ~TMainWindowLink() = default;
    // The window itself: the target of the views' messages and the anchor of their hints.
    virtual QWidget* Window() = 0;
    virtual void ExitApplication() = 0;
    virtual void ShowAboutDialog() = 0;
    virtual void ShowCommHints() = 0;
    virtual void ShowReadMe() = 0;
    virtual void ShowUserManual(bool WP) = 0;
    virtual void ShowQuickStartGuide(bool flag) = 0;
    virtual void SetStatusText(const QString& Text) = 0;
    virtual void SetPortText(const QString& Text) = 0;
    // Closes without asking: Quit of a communication-problem box. The program's signals do not
    // come this way; they close the main window with a bound of their own.
    virtual void QuitWithoutAsking() = 0;
    // The user asked to end the program (close box, Exit); the welcome screen stops searching.
    virtual bool IsExitRequested() const = 0;
    virtual void SetExitRequested(bool requested) = 0;
    // The welcome screen is shown again after a view (not at start-up).
    virtual bool IsReturnedFromView() const = 0;
};

// The main window's link while it exists, or null.
TMainWindowLink* MainWindow();
// The main window registers itself when it is made and withdraws when it goes.
void SetMainWindow(TMainWindowLink* window);

// A window message to the main window (nothing when there is none).
void PostToMainWindow(int Msg, qintptr WParam = 0, qintptr LParam = 0, const QString& Text = {});
void SendToMainWindow(int Msg, qintptr WParam = 0, qintptr LParam = 0);

// A view class: its name (the identity the main window compares) and how to make one.
struct TViewClass
{
    QString ClassName;
    std::function<std::unique_ptr<TfrmSelectBase>()> Create;
};

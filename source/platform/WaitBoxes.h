#pragma once
// The three wait boxes that long operations show while the event loop keeps running. The
// components hold the state (texts, progress, nesting count, Cancelled, the delay timer) and are
// usable from device code; the box itself is a form that the GUI supplies through
// IWaitBoxPlatform (tests install a recording fake). While a box is up every other window of
// the program is disabled, so the user can only watch or press Cancel.
#include <QObject>
#include <QString>
#include <QTimer>
#include <functional>
#include <memory>

enum class TWaitBoxKind { WaitBox, WaitProgress, PleaseWait };

// One box window. Painting happens at once on every call that changes what it shows.
class IWaitBoxForm
{
  public:
    virtual ~IWaitBoxForm() = default;
    virtual void SetCaption(const QString& caption) = 0;
    virtual void SetTitle(const QString& title) = 0; // the large title of the "Please Wait" box
    virtual void SetLines(const QString& line1, const QString& line2) = 0;
    virtual void SetProgress(int progress) = 0;
    virtual void SetCancelStrip(bool visible, int clientHeight) = 0;
    virtual void ShowAndPaint() = 0;
    virtual void Hide() = 0;
    virtual bool IsShown() const = 0;
    std::function<void()> OnCancel; // the form calls it when Cancel is pressed
};

// What the platform does for the boxes besides the form itself.
class IWaitBoxPlatform
{
  public:
    // Re-enables what it disabled when destroyed.
    class IDisabledWindows
    {
      public:
        virtual ~IDisabledWindows() = default;
    };
    virtual ~IWaitBoxPlatform() = default;
    virtual std::unique_ptr<IWaitBoxForm> CreateForm(TWaitBoxKind kind) = 0;
    virtual std::unique_ptr<IDisabledWindows> DisableOtherWindows(IWaitBoxForm& box) = 0;
    virtual void BringApplicationToFront() = 0;
    virtual void ProcessMessages() = 0;
};

// The platform in force (a headless one that shows nothing until the GUI installs its own).
IWaitBoxPlatform& WaitBoxPlatform();
std::unique_ptr<IWaitBoxPlatform> SetWaitBoxPlatform(std::unique_ptr<IWaitBoxPlatform> platform);

// Shared nesting, disabling and hiding of the three boxes.
class TWaitBoxBase : public QObject
{
    Q_OBJECT
  public:
    ~TWaitBoxBase() override;
    int NestingCount() const { return FNesting; }
    bool IsShown() const { return FForm && FForm->IsShown(); }
    bool Cancelled = false;

  protected:
    explicit TWaitBoxBase(TWaitBoxKind kind, QObject* parent);
    IWaitBoxForm& Form();
    bool HasForm() const { return bool(FForm); }
    void EnterShow(); // front, disable others at nesting 0, show, paint, nesting + 1
    void LeaveShow(bool fillProgress);
    virtual void FormCreated() {}

  private:
    TWaitBoxKind FKind;
    std::unique_ptr<IWaitBoxForm> FForm;
    std::unique_ptr<IWaitBoxPlatform::IDisabledWindows> FDisabled;
    int FNesting = 0;
};

// "Wait Box": two centred lines and a progress bar.
class TWaitBoxDialog : public TWaitBoxBase
{
    Q_OBJECT
  public:
    explicit TWaitBoxDialog(QObject* parent = nullptr);
    void ShowWait(const QString& Caption, const QString& Msg, const QString& Msg2, int Progress);
    void HideWait();
    QString FormCaption() const { return FCaption; }
    void SetFormCaption(const QString& value);
    int Progress() const { return FProgress; }
    void SetProgress(int value); // clamped to 0..100
    QString StatusMessage() const { return FMsg; }
    void SetStatusMessage(const QString& value);
    QString StatusMessage2() const { return FMsg2; }
    void SetStatusMessage2(const QString& value);

  protected:
    TWaitBoxDialog(TWaitBoxKind kind, QObject* parent);
    void FormCreated() override;
    void Repaint();
    void SetLine(QString& line, const QString& value);
    QString FCaption = QStringLiteral("Wait");
    QString FMsg = QStringLiteral("Processing...");
    QString FMsg2;
    int FProgress = 0;
};

// "Wait Progress": as above with a Cancel strip.
class TWaitBox3Dialog : public TWaitBoxDialog
{
    Q_OBJECT
  public:
    explicit TWaitBox3Dialog(QObject* parent = nullptr);
    void ShowWait(const QString& Caption, const QString& Msg, const QString& Msg2, int Progress);
    bool ShowCancel() const { return FShowCancel; }
    void SetShowCancel(bool value);
    static constexpr int kHeightWithCancel = 112;
    static constexpr int kHeightWithoutCancel = 77;

  protected:
    void FormCreated() override;

  private:
    bool FShowCancel = false;
};

// "Please Wait": a large title, one message area, an optional Cancel strip and a delayed show.
class TWaitBox2aDialog : public TWaitBoxBase
{
    Q_OBJECT
  public:
    explicit TWaitBox2aDialog(QObject* parent = nullptr);
    void ShowWaitEx(const QString& Title, const QString& Msg, const QString& Msg2);
    void ShowWait(const QString& Msg) { ShowWaitEx(FDefaultTitle, Msg, {}); }
    void ShowWait2(const QString& Msg, const QString& Msg2)
    {
        ShowWaitEx(FDefaultTitle, Msg, Msg2);
    }
    void ShowWaitTitle(const QString& Title, const QString& Msg) { ShowWaitEx(Title, Msg, {}); }
    // Shows after DelayMs unless HideWait comes first.
    void ShowWaitDelayed(int DelayMs, const QString& Msg);
    void HideWait();
    QString WaitMessage() const { return FWaitMessage; }
    void SetWaitMessage(const QString& value);
    QString WaitMessage2() const { return FWaitMessage2; }
    void SetWaitMessage2(const QString& value);
    bool ShowCancel() const { return FShowCancel; }
    void SetShowCancel(bool value);
    QString DefaultMessage = QStringLiteral("Please Wait...");
    QString Title() const { return FTitle; }
    static constexpr int kHeightWithCancel = 168;
    static constexpr int kHeightWithoutCancel = 127;

  private:
    void UpdateMessage();
    void DelayedShowFired();
    QString FDefaultTitle = QStringLiteral("Please Wait");
    QString FTitle = QStringLiteral("Please Wait");
    QString FWaitMessage = QStringLiteral("Please Wait...");
    QString FWaitMessage2;
    bool FShowCancel = false;
    std::unique_ptr<QTimer> FDelayTimer;
    // Delayed shows whose timer has not fired: a HideWait answers one of them and leaves the
    // nesting of the shows that did happen alone.
    int FPendingShows = 0;
};

// Hides a shown wait box when it goes, on every path (a null box is left alone).
template <class TBox> class THideOnExit
{
  public:
    explicit THideOnExit(TBox* box) : FBox(box) {}
    ~THideOnExit()
    {
        if (FBox)
            FBox->HideWait();
    }
    THideOnExit(const THideOnExit&) = delete;
    THideOnExit& operator=(const THideOnExit&) = delete;

  private:
    TBox* FBox;
};

#include "WaitBoxes.h"

#include "ReplaceableService.h"
#include "UiService.h"

#include <QCoreApplication>
#include <algorithm>
#include <utility>

namespace {

// Shows nothing: the state of the components still works (device code run headless).
class THeadlessForm : public IWaitBoxForm
{
  public:
    void SetCaption(const QString&) override {}
    void SetTitle(const QString&) override {}
    void SetLines(const QString&, const QString&) override {}
    void SetProgress(int) override {}
    void SetCancelStrip(bool, int) override {}
    void ShowAndPaint() override { FShown = true; }
    void Hide() override { FShown = false; }
    bool IsShown() const override { return FShown; }

  private:
    bool FShown = false;
};

class THeadlessPlatform : public IWaitBoxPlatform
{
  public:
    std::unique_ptr<IWaitBoxForm> CreateForm(TWaitBoxKind) override
    {
        return std::make_unique<THeadlessForm>();
    }
    std::unique_ptr<IDisabledWindows> DisableOtherWindows(IWaitBoxForm&) override
    {
        return std::make_unique<IDisabledWindows>();
    }
    void BringApplicationToFront() override {}
    void ProcessMessages() override { QCoreApplication::processEvents(); }
};

using TPlatformService = TReplaceableService<IWaitBoxPlatform, THeadlessPlatform>;

QString joinTrimmed(const QString& a, const QString& b)
{
    return (a + u'\r' + b).trimmed();
}

} // namespace

IWaitBoxPlatform& WaitBoxPlatform()
{
    return TPlatformService::Current();
}

std::unique_ptr<IWaitBoxPlatform> SetWaitBoxPlatform(std::unique_ptr<IWaitBoxPlatform> platform)
{
    return TPlatformService::Replace(std::move(platform));
}

// ---- base ----

TWaitBoxBase::TWaitBoxBase(TWaitBoxKind kind, QObject* parent) : QObject(parent), FKind(kind) {}

TWaitBoxBase::~TWaitBoxBase()
{
    FDisabled.reset(); // freeing the component enables what it disabled
    if (FForm)
        FForm->Hide();
}

IWaitBoxForm& TWaitBoxBase::Form()
{
    if (!FForm) {
        FForm = WaitBoxPlatform().CreateForm(FKind);
        FForm->OnCancel = [this] { Cancelled = true; };
        FormCreated();
    }
    return *FForm;
}

void TWaitBoxBase::EnterShow()
{
    IWaitBoxForm& form = Form();
    WaitBoxPlatform().BringApplicationToFront();
    if (FNesting == 0)
        FDisabled = WaitBoxPlatform().DisableOtherWindows(form);
    form.ShowAndPaint();
    ++FNesting;
}

void TWaitBoxBase::LeaveShow(bool fillProgress)
{
    if (FForm) {
        if (fillProgress) {
            FForm->SetProgress(100);
            WaitBoxPlatform().ProcessMessages();
        }
        FNesting = std::max(FNesting - 1, 0);
        if (FNesting == 0) {
            IWaitBoxPlatform& platform = WaitBoxPlatform();
            platform.BringApplicationToFront();
            FDisabled.reset();
            platform.BringApplicationToFront();
            platform.ProcessMessages();
            FForm->Hide();
            platform.ProcessMessages();
        }
    }
    UI().SetCursor(TCursorKind::Default);
}

// ---- TWaitBoxDialog ----

TWaitBoxDialog::TWaitBoxDialog(QObject* parent) : TWaitBoxDialog(TWaitBoxKind::WaitBox, parent) {}

TWaitBoxDialog::TWaitBoxDialog(TWaitBoxKind kind, QObject* parent) : TWaitBoxBase(kind, parent) {}

void TWaitBoxDialog::FormCreated()
{
    Form().SetCaption(FCaption);
    Form().SetLines(FMsg, FMsg2);
    Form().SetProgress(FProgress);
}

void TWaitBoxDialog::ShowWait(const QString& Caption, const QString& Msg, const QString& Msg2,
                              int Progress)
{
    IWaitBoxForm& form = Form();
    FCaption = Caption;
    FProgress = std::clamp(Progress, 0, 100);
    FMsg = Msg;
    FMsg2 = Msg2;
    form.SetCaption(FCaption);
    form.SetProgress(FProgress);
    form.SetLines(FMsg, FMsg2);
    EnterShow();
}

void TWaitBoxDialog::Repaint()
{
    // A setter paints the box while it is up; it never brings back a box already hidden (a
    // late progress update after the last HideWait would leave a stray box on screen).
    if (NestingCount() > 0)
        Form().ShowAndPaint();
}

void TWaitBoxDialog::HideWait()
{
    LeaveShow(true);
}

void TWaitBoxDialog::SetFormCaption(const QString& value)
{
    if (value == FCaption)
        return;
    FCaption = value;
    if (HasForm()) {
        Form().SetCaption(value);
        Repaint();
    }
}

void TWaitBoxDialog::SetProgress(int value)
{
    FProgress = std::clamp(value, 0, 100);
    if (HasForm()) {
        Form().SetProgress(FProgress);
        Repaint();
    }
}

void TWaitBoxDialog::SetStatusMessage(const QString& value)
{
    SetLine(FMsg, value);
}

void TWaitBoxDialog::SetStatusMessage2(const QString& value)
{
    SetLine(FMsg2, value);
}

void TWaitBoxDialog::SetLine(QString& line, const QString& value)
{
    if (value == line)
        return;
    line = value;
    if (HasForm()) {
        Form().SetLines(FMsg, FMsg2);
        Repaint();
    }
}

// ---- TWaitBox3Dialog ----

TWaitBox3Dialog::TWaitBox3Dialog(QObject* parent)
    : TWaitBoxDialog(TWaitBoxKind::WaitProgress, parent)
{
}

void TWaitBox3Dialog::FormCreated()
{
    TWaitBoxDialog::FormCreated();
    Form().SetCancelStrip(FShowCancel, FShowCancel ? kHeightWithCancel : kHeightWithoutCancel);
}

void TWaitBox3Dialog::ShowWait(const QString& Caption, const QString& Msg, const QString& Msg2,
                               int Progress)
{
    Cancelled = false;
    TWaitBoxDialog::ShowWait(Caption, Msg, Msg2, Progress);
}

void TWaitBox3Dialog::SetShowCancel(bool value)
{
    if (value == FShowCancel)
        return;
    FShowCancel = value;
    if (!HasForm())
        return;
    Form().SetCancelStrip(value, value ? kHeightWithCancel : kHeightWithoutCancel);
    UI().SetCursor(value ? TCursorKind::Default : TCursorKind::HourGlass);
}

// ---- TWaitBox2aDialog ----

TWaitBox2aDialog::TWaitBox2aDialog(QObject* parent) : TWaitBoxBase(TWaitBoxKind::PleaseWait, parent)
{
}

void TWaitBox2aDialog::ShowWaitEx(const QString& Title, const QString& Msg, const QString& Msg2)
{
    Cancelled = false;
    FTitle = Title;
    FWaitMessage = Msg;
    FWaitMessage2 = Msg2;
    IWaitBoxForm& form = Form();
    form.SetCaption(QCoreApplication::applicationName());
    form.SetTitle(Title.trimmed());
    form.SetLines(joinTrimmed(Msg, Msg2), QString());
    form.SetCancelStrip(FShowCancel, FShowCancel ? kHeightWithCancel : kHeightWithoutCancel);
    UI().SetCursor(FShowCancel ? TCursorKind::Default : TCursorKind::HourGlass);
    EnterShow();
}

void TWaitBox2aDialog::ShowWaitDelayed(int DelayMs, const QString& Msg)
{
    FTitle = FDefaultTitle;
    FWaitMessage = Msg;
    FWaitMessage2.clear();
    if (!FDelayTimer) {
        FDelayTimer = std::make_unique<QTimer>();
        FDelayTimer->setSingleShot(true);
        connect(FDelayTimer.get(), &QTimer::timeout, this, [this] { DelayedShowFired(); });
    }
    ++FPendingShows;
    FDelayTimer->start(std::max(DelayMs, 1)); // a delay of 0 shows on the next turn, not at once
}

void TWaitBox2aDialog::DelayedShowFired()
{
    // Each pending show becomes one real show, so that each of their hides finds its nesting.
    const int shows = std::exchange(FPendingShows, 0);
    for (int i = 0; i < shows; ++i)
        ShowWaitEx(FTitle, FWaitMessage, FWaitMessage2);
}

void TWaitBox2aDialog::HideWait()
{
    if (FPendingShows > 0) {
        // The hide of a show that never happened: the box's nesting belongs to other callers.
        if (--FPendingShows == 0 && FDelayTimer)
            FDelayTimer->stop();
        UI().SetCursor(TCursorKind::Default);
        return;
    }
    LeaveShow(false);
}

void TWaitBox2aDialog::UpdateMessage()
{
    if (!HasForm())
        return;
    Form().SetLines(joinTrimmed(FWaitMessage, FWaitMessage2), QString());
    if (NestingCount() > 0)
        Form().ShowAndPaint();
    if (!FShowCancel)
        UI().SetCursor(TCursorKind::HourGlass);
}

void TWaitBox2aDialog::SetWaitMessage(const QString& value)
{
    if (value == FWaitMessage)
        return;
    FWaitMessage = value;
    UpdateMessage();
}

void TWaitBox2aDialog::SetWaitMessage2(const QString& value)
{
    if (value == FWaitMessage2)
        return;
    FWaitMessage2 = value;
    UpdateMessage();
}

void TWaitBox2aDialog::SetShowCancel(bool value)
{
    if (value == FShowCancel)
        return;
    FShowCancel = value;
    if (!HasForm())
        return;
    Form().SetCancelStrip(value, value ? kHeightWithCancel : kHeightWithoutCancel);
    if (value)
        UI().SetCursor(TCursorKind::Default);
}

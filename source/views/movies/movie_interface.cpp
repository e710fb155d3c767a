/*
 * Widget that plays the device's main-screen movie. The state lives in TMovieInterfaceLogic
 * (FLogic), which raises FSCommands through RaiseFSCommand and signals Changed and TimeChanged.
 * The widget maps the design space to its own size and turns mouse, keyboard, focus and tooltip
 * events into button clicks on that logic. FHover, FPressed and FFocus hold button codes, with
 * "LIVE" standing for the live switch; an empty code means none, and OnChanged clears any of them
 * that stops being active. The player's operations and GetVariable are passed on to the logic.
 * RegisterDeviceMovies makes this movie, the wait movie and the loading movie available by name.
 */
#include "movie_interface.h"

#include "Guarded.h"
#include "movie_interface_layout.h"
#include "movie_loading.h"
#include "movie_waitbits.h"

#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

using namespace MovieInterface;

namespace {
// The live switch is not one of MovieButtons, so it gets its own code; HitCode returns it inside
// kLiveSwitch.
const QString kLive = QStringLiteral("LIVE");
}

TMovieInterface::TMovieInterface()
    : FLogic([this](const QString& c, const QString& a) { RaiseFSCommand(c, a); })
{
    setObjectName(kName);
    // Mouse tracking makes mouseMoveEvent arrive without a button held, which the hover highlight
    // needs.
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    // With this attribute Qt does not clear the background before painting, so each paint must
    // cover its whole area.
    setAttribute(Qt::WA_OpaquePaintEvent);
    connect(&FLogic, &TMovieInterfaceLogic::Changed, this, [this] { OnChanged(); });
    connect(&FLogic, &TMovieInterfaceLogic::TimeChanged, this,
            [this] { Invalidate(WidgetArea(DeviceTimeRect())); });
    connectGuarded(&FFrames, &QTimer::timeout, this, [this] { Animate(); });
}

TMovieInterface::~TMovieInterface() = default;

// ---- the player's operations ----

void TMovieInterface::Play()
{
    TMovieClip::Play();
    FLogic.Play();
}

void TMovieInterface::Stop()
{
    TMovieClip::Stop();
    FLogic.Stop();
}

void TMovieInterface::GotoLabel(const QString& target, const QString& label)
{
    TMovieClip::GotoLabel(target, label);
}

void TMovieInterface::PlayClip(const QString& target)
{
    // Only the watermark clip, "_root" or an empty target has any effect; any other target is
    // ignored.
    if (target == kWatermarkClip)
        FLogic.PlayWatermark();
    else if (target == QLatin1String("_root") || target.isEmpty())
        Play();
}

void TMovieInterface::StopClip(const QString& target)
{
    if (target == QLatin1String("_root") || target.isEmpty())
        Stop();
}

void TMovieInterface::RunCommand(const TMovieCommand& command)
{
    FLogic.RunCommand(command);
}

QString TMovieInterface::GetVariable(const QString& name) const
{
    // Flags are returned as "1" or "0". Names that no branch handles fall through to TMovieClip.
    auto flag = [](bool b) { return b ? QStringLiteral("1") : QStringLiteral("0"); };
    if (name == QLatin1String("Ready"))
        return flag(FLogic.Ready());
    if (name == QLatin1String("LiveUpdates"))
        return flag(FLogic.LiveUpdates());
    if (name == QLatin1String("UpdatePeriod"))
        return QString::number(FLogic.UpdatePeriod());
    if (name == QLatin1String("BarPage"))
        return FLogic.BarPage() ? MoviePages()[size_t(*FLogic.BarPage())].Code : QString();
    if (name == QLatin1String("PageOpen"))
        return flag(FLogic.PageOpen());
    if (name == QLatin1String("Faded"))
        return flag(FLogic.Faded());
    if (name == QLatin1String("SubPage"))
        return FLogic.SubPage();
    if (name == QLatin1String("Wait"))
        return flag(FLogic.SummaryWait());
    if (name == QLatin1String("Stale"))
        return flag(FLogic.Stale());
    if (name == QLatin1String("WaitBits")) {
        switch (FLogic.WaitBits()) {
        case TWaitBits::Read:
            return QStringLiteral("Read");
        case TWaitBits::Save:
            return QStringLiteral("Save");
        case TWaitBits::None:
            return QString();
        }
    }
    if (name.startsWith(QLatin1String("Text"))) {
        bool ok = false;
        // "Text7" reads summary text 7. "Text40", "Text-1" and "TextX" are not handled here and
        // fall through to TMovieClip.
        const int i = name.mid(4).toInt(&ok);
        if (ok && i >= 0 && i < kSummaryTexts)
            return FLogic.Summary().Text(i);
    }
    return TMovieClip::GetVariable(name);
}

// ---- geometry ----

QTransform TMovieInterface::Transform() const
{
    return ShowAllTransform(size(), kDesignSize);
}

QPointF TMovieInterface::DesignToWidget(const QPointF& design) const
{
    return Transform().map(design);
}

QString TMovieInterface::HitCode(const QPointF& widgetPos) const
{
    // HitCode maps the widget position back into design space. The live switch is tested first, so
    // it wins over any button under the same point.
    const QPointF d = Transform().inverted().map(widgetPos);
    if (kLiveSwitch.contains(d))
        return kLive;
    const TMovieButton* b = MovieButtonAt(d);
    return b ? b->Code : QString();
}

bool TMovieInterface::Active(const QString& code) const
{
    if (code == kLive)
        return FLogic.LiveSwitchActive();
    // An empty code is never active, so a cleared FHover or FFocus stays inactive.
    return !code.isEmpty() && FLogic.ButtonActive(code);
}

QStringList TMovieInterface::ActiveCodes() const
{
    QStringList codes;
    for (const TMovieButton& b : MovieButtons()) {
        // The live switch is inserted just before the refresh button, so Tab and the arrow keys
        // reach it in the order of the layout.
        if (b.Code == kREALTIMEUPDATE && Active(kLive))
            codes << kLive; // the switch comes before the refresh button beside it
        if (Active(b.Code))
            codes << b.Code;
    }
    return codes;
}

void TMovieInterface::Click(const QString& code)
{
    if (code == kLive)
        FLogic.ClickLiveSwitch();
    else
        FLogic.ClickButton(code);
}

// ---- mouse and keyboard ----

void TMovieInterface::mouseMoveEvent(QMouseEvent* e)
{
    QString code = HitCode(e->position());
    // Only active buttons get hover, and the widget repaints only when the hovered code changes.
    if (!Active(code))
        code.clear();
    if (code != FHover) {
        FHover = code;
        setCursor(code.isEmpty() ? Qt::ArrowCursor : Qt::PointingHandCursor);
        Invalidate();
    }
}

void TMovieInterface::mousePressEvent(QMouseEvent* e)
{
    if (e->button() != Qt::LeftButton)
        return;
    const QString code = HitCode(e->position());
    // Pressing an inactive spot leaves both FPressed and FFocus empty.
    FPressed = Active(code) ? code : QString();
    // A click takes the keyboard's focus to what was clicked, or to no button at all: Enter and
    // Space must not press a bar button the keyboard left, opening its page over the edits.
    FFocus = FPressed;
    Invalidate();
}

void TMovieInterface::mouseReleaseEvent(QMouseEvent* e)
{
    if (e->button() != Qt::LeftButton)
        return;
    // The pressed code is copied before it is cleared, because the click test below still needs
    // it.
    const QString pressed = FPressed;
    FPressed.clear();
    Invalidate();
    // A click is a press and a release on the same button.
    if (!pressed.isEmpty() && HitCode(e->position()) == pressed)
        Click(pressed);
}

void TMovieInterface::leaveEvent(QEvent*)
{
    FHover.clear();
    FPressed.clear();
    unsetCursor();
    Invalidate();
}

void TMovieInterface::keyPressEvent(QKeyEvent* e)
{
    switch (e->key()) {
    case Qt::Key_Space:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Enter and Space do nothing unless the focused button is still active.
        if (Active(FFocus))
            Click(FFocus);
        return;
    case Qt::Key_Down:
    case Qt::Key_Right:
        // The arrow keys reuse the Tab logic, so moving past either end leaves the movie.
        focusNextPrevChild(true);
        return;
    case Qt::Key_Up:
    case Qt::Key_Left:
        focusNextPrevChild(false);
        return;
    default:
        TMovieClip::keyPressEvent(e);
    }
}

bool TMovieInterface::focusNextPrevChild(bool next)
{
    // Tab walks the movie's active buttons; past the last one it leaves the movie.
    const QStringList codes = ActiveCodes();
    const qsizetype at = codes.indexOf(FFocus);
    // For example, with codes [A, B, C] and no focus, next goes to A and back goes to C. From C,
    // next gives 3, which is out of range, so the focus is cleared and passed on to TMovieClip.
    const qsizetype to = at < 0 ? (next ? 0 : codes.size() - 1) : at + (next ? 1 : -1);
    if (to < 0 || to >= codes.size()) {
        FFocus.clear();
        Invalidate();
        return TMovieClip::focusNextPrevChild(next);
    }
    FFocus = codes[to];
    Invalidate();
    return true;
}

void TMovieInterface::focusInEvent(QFocusEvent* e)
{
    TMovieClip::focusInEvent(e);
    // Tabbing in lands on the first button, tabbing back in on the last.
    const QStringList codes = ActiveCodes();
    // Any other reason, such as a mouse click, keeps the focus that mousePressEvent set.
    if (!codes.isEmpty() && e->reason() == Qt::TabFocusReason)
        FFocus = codes.first();
    else if (!codes.isEmpty() && e->reason() == Qt::BacktabFocusReason)
        FFocus = codes.last();
    Invalidate();
}

void TMovieInterface::focusOutEvent(QFocusEvent* e)
{
    TMovieClip::focusOutEvent(e);
    // Another widget took the keyboard: whatever gives it back, the button it was on is no
    // longer where Enter goes. A box or a menu over the window hands it back unchanged.
    if (e->reason() != Qt::ActiveWindowFocusReason && e->reason() != Qt::PopupFocusReason)
        FFocus.clear();
    Invalidate();
}

bool TMovieInterface::event(QEvent* e)
{
    if (e->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(e);
        const QString code = HitCode(help->pos());
        QString tip;
        if (code == kLive)
            tip = kLiveSwitchToolTip;
        else if (const TMovieButton* b = MovieButton(code))
            tip = b->ToolTip;
        if (tip.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(help->globalPos(), tip, this);
        // The event is consumed even when there is no tip, after the shown tip is hidden.
        return true;
    }
    return TMovieClip::event(e);
}

// ---- time ----

bool TMovieInterface::Animating() const
{
    // Nothing animates while the logic is not playing, whatever waits are open.
    return FLogic.Playing() && (FLogic.SummaryWait() || AnimatingBeyondArrow());
}

bool TMovieInterface::AnimatingBeyondArrow() const
{
    const qint64 now = FLogic.Now();
    // The bar is animated for 400 ms after it moves and the watermark for 1600 ms; a negative
    // value means no bar move or no watermark is running.
    return !FLogic.Ready() || FLogic.WaitBits() != TWaitBits::None ||
           (FLogic.BarMovedAt() >= 0 && now - FLogic.BarMovedAt() < 400) ||
           (FLogic.WatermarkElapsed() >= 0 && FLogic.WatermarkElapsed() < 1600);
}

void TMovieInterface::OnChanged()
{
    // A state change may end a hover or focus on a button that is no longer active.
    if (!Active(FHover))
        FHover.clear();
    if (!Active(FFocus))
        FFocus.clear();
    if (Animating() && FLogic.Playing() && !FFrames.isActive())
        FFrames.start(std::max(10, MovieTiming().FrameMs));
    else if (!Animating())
        FFrames.stop(); // the whole picture is painted below: no closing frame is due
    Invalidate();
}

void TMovieInterface::Animate()
{
    // A hidden widget stops the timer, and showEvent restarts it through OnChanged; the current
    // tick still repaints.
    if (!Animating() || !isVisible())
        FFrames.stop();
    // While the view reads the device only the refresh button's arrow turns.
    if (AnimatingBeyondArrow())
        Invalidate();
    else
        Invalidate(RefreshArea());
}

void TMovieInterface::showEvent(QShowEvent*)
{
    OnChanged(); // animations paused while hidden run on
}

void TMovieInterface::resizeEvent(QResizeEvent*)
{
    // After a resize the cached picture and the whole frame no longer fit the new size.
    FStaticCache = {};
    FFrameWhole = false;
}

void TMovieInterface::Invalidate(const QRect& area)
{
    // An empty area repaints everything, so the collected stale areas and FFrameWhole are reset.
    if (area.isEmpty()) {
        FFrameWhole = false;
        FFrameStale = {};
        update();
        return;
    }
    // Partial areas add up in FFrameStale until a whole repaint clears them.
    FFrameStale += area;
    update(area);
}

void RegisterDeviceMovies()
{
    // Each name maps to a factory that makes a new widget on each call.
    RegisterMovieWidget(TMovieInterface::kName, [] { return std::make_unique<TMovieInterface>(); });
    RegisterMovieWidget(TMovieWaitBits::kName, [] { return std::make_unique<TMovieWaitBits>(); });
    RegisterMovieWidget(TMovieLoading::kName, [] { return std::make_unique<TMovieLoading>(); });
}

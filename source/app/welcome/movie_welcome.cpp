/*
 * Runs the welcome movie's behaviour. While playing, a 40 ms timer calls Tick, which ends the
 * intro once IntroMs has passed since it began, and repaints. Display commands fill the three
 * TLine entries that the painting reads. Mouse handling maps the bezel through the canvas
 * transform to find hover and clicks. One QElapsedTimer, started in the constructor, is the clock
 * for intro timing, scrolling and the loading picture, so every time value here is in milliseconds
 * on that clock. Reports to the host go through RaiseFSCommand.
 */
#include "movie_welcome.h"

#include "header.h"
#include "movie_welcome_canvas.h"

#include "Guarded.h"

#include <QMouseEvent>
#include <QRegularExpression>
#include <QTimer>

using namespace WelcomeCanvas;

// A function-local static returned by reference, so an assignment changes the intro length for
// every instance. Tick and the painting read it on each use.
int& TMovieWelcome::IntroMs()
{
    static int ms = 2400;
    return ms;
}

TMovieWelcome::TMovieWelcome()
{
    setObjectName(kName);
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent);
    FTimer = new QTimer(this);
    // 40 ms gives about 25 repaints a second while the movie plays.
    FTimer->setInterval(40);
    connectGuarded(FTimer, &QTimer::timeout, this, [this] { Tick(); });
    FClock.start();
}

TMovieWelcome::~TMovieWelcome() = default;

// ---- the player's operations ----

void TMovieWelcome::Play()
{
    TMovieClip::Play();
    // Flash_Version is reported once per instance, on the first Play.
    if (!FVersionSent) {
        FVersionSent = true;
        RaiseFSCommand(QStringLiteral("Flash_Version"), kVersion);
    }
    // The intro start is recorded once, and only when no frame label is current. A later Play
    // keeps the first start.
    if (FIntroStart < 0 && CurrentLabel().isEmpty())
        FIntroStart = FClock.elapsed();
    FTimer->start();
    update();
}

void TMovieWelcome::Stop()
{
    TMovieClip::Stop();
    FTimer->stop();
    update();
}

void TMovieWelcome::GotoLabel(const QString& target, const QString& label)
{
    TMovieClip::GotoLabel(target, label);
    // Jumping to Loading marks the start time for its bar and arc. It also ends an unfinished
    // intro at once, so DoneIntro is still reported.
    if (CurrentLabel() == QLatin1String("Loading")) {
        FLoadingStart = FClock.elapsed();
        if (!FIntroDone)
            FinishIntro();
    }
    update();
}

void TMovieWelcome::PlayClip(const QString& target)
{
    // Only the root clip, named "_root" or left empty, can be played or stopped. Other targets are
    // ignored.
    if (target == QLatin1String("_root") || target.isEmpty())
        Play();
}

void TMovieWelcome::StopClip(const QString& target)
{
    if (target == QLatin1String("_root") || target.isEmpty())
        Stop();
}

QString TMovieWelcome::GetVariable(const QString& name) const
{
    // For i = 0 the names are "LCD1" and "LCD1Scrolling". These lookups are case-sensitive, unlike
    // the display commands.
    for (int i = 0; i < kLines; ++i) {
        const QString lcd = QStringLiteral("LCD%1").arg(i + 1);
        if (name == lcd)
            return FLine[i].Text;
        if (name == lcd + QStringLiteral("Scrolling"))
            return FLine[i].Scrolling ? QStringLiteral("1") : QStringLiteral("0");
    }
    if (name == QLatin1String("IntroDone"))
        return FIntroDone ? QStringLiteral("1") : QStringLiteral("0");
    return TMovieClip::GetVariable(name);
}

// ---- display commands ----

void TMovieWelcome::RunCommand(const TMovieCommand& command)
{
    static const QString set = QStringLiteral("SetLCD"), scroll = QStringLiteral("ScrollLCD"),
                         stop = QStringLiteral("StopLCD");
    // Parses a command name into a line index: "scrolllcd3" gives 2. The prefix matches without
    // regard to case, and the rest must be an integer from 1 to kLines; anything else gives -1.
    auto lineOf = [&](const QString& prefix) {
        if (!command.Name.startsWith(prefix, Qt::CaseInsensitive))
            return -1;
        bool ok = false;
        const int n = command.Name.mid(prefix.size()).toInt(&ok);
        return ok && n >= 1 && n <= kLines ? n - 1 : -1;
    };
    // An unknown command changes nothing but still repaints.
    if (int i = lineOf(set); i >= 0)
        SetLine(i, command.Argument, false);
    else if (int i = lineOf(scroll); i >= 0)
        SetLine(i, command.Argument, true);
    else if (int i = lineOf(stop); i >= 0)
        StopLine(i);
    update();
}

void TMovieWelcome::SetLine(int index, const QString& text, bool scroll)
{
    TLine& line = FLine[index];
    line.Text = text;
    // The cells come from the upper-cased text, while Text keeps the case it was given, as
    // GetVariable returns it.
    line.Cells = LcdSegments::TextToCells(text.toUpper());
    line.Scrolling = scroll;
    // New text restarts the scroll at the right edge. FrozenFirst 0 shows a still line from its
    // first cell.
    line.ScrollStartMs = FClock.elapsed();
    line.FrozenFirst = 0;
}

void TMovieWelcome::StopLine(int index)
{
    TLine& line = FLine[index];
    if (!line.Scrolling)
        return;
    // Freezes the line at its current position. A line that is not scrolling is left unchanged.
    line.FrozenFirst = FirstCell(line);
    line.Scrolling = false;
}

// A scrolling text enters at the right edge, leaves at the left and comes round again.
int TMovieWelcome::FirstCell(const TLine& line) const
{
    if (!line.Scrolling)
        return line.FrozenFirst;
    // The line's index comes from its address within FLine, so line must be an element of FLine.
    const int cells = kCells[&line - FLine.data()];
    const int period = int(line.Cells.size()) + cells;
    const qint64 steps = (FClock.elapsed() - line.ScrollStartMs) / kScrollStepMs;
    // Example: on the third line (10 cells), a 5-cell text gives a period of 15. At step 0 the
    // first cell is -9, so only the text's first cell shows, at the right edge. At step 14 the
    // first cell is 5 and the line is blank; step 15 starts again at -9.
    return int(steps % period) - cells + 1;
}

// ---- time ----

void TMovieWelcome::Tick()
{
    if (!IsPlaying())
        return;
    // Besides a jump to Loading, this is the only place the intro ends.
    if (FIntroStart >= 0 && !FIntroDone && FClock.elapsed() - FIntroStart >= IntroMs())
        FinishIntro();
    update();
}

void TMovieWelcome::FinishIntro()
{
    FIntroDone = true;
    // Scrolls restart here, so a line set during the intro enters from the right edge as the intro
    // ends.
    for (TLine& line : FLine)
        line.ScrollStartMs = FClock.elapsed();
    RaiseFSCommand(QStringLiteral("Flash_Update"), QStringLiteral("DoneIntro"));
}

// ---- mouse ----

QTransform TMovieWelcome::DesignTransform() const
{
    // Maps canvas coordinates to widget coordinates. Hit tests and painting use the same
    // transform.
    return ShowAllTransform(size(), kCanvas);
}

QRectF TMovieWelcome::DisplayRect() const
{
    return DesignTransform().mapRect(kBezel);
}

void TMovieWelcome::mouseMoveEvent(QMouseEvent* e)
{
    const bool hover = DisplayRect().contains(e->position());
    // Only a change of hover sets the cursor and repaints, so plain movement inside or outside the
    // display costs nothing.
    if (hover != FHover) {
        FHover = hover;
        setCursor(hover ? Qt::PointingHandCursor : Qt::ArrowCursor);
        update();
    }
}

void TMovieWelcome::leaveEvent(QEvent*)
{
    if (FHover) {
        FHover = false;
        unsetCursor();
        update();
    }
}

void TMovieWelcome::mouseReleaseEvent(QMouseEvent* e)
{
    // Only the release of the left button inside the display counts as a click.
    if (e->button() == Qt::LeftButton && DisplayRect().contains(e->position()))
        RaiseFSCommand(QStringLiteral("Button_Click"), QStringLiteral("ExpressConnect"));
}

void TMovieWelcome::resizeEvent(QResizeEvent*)
{
    // The emptied pixmap no longer matches the widget's size, so the next paintEvent rebuilds it.
    FStaticCache = {};
}

QString TMovieWelcome::IntroVersionLine(const QString& version)
{
    // The program's own version: the movie's would be read as the device's firmware. Only its
    // leading numbers show, as many parts as the display holds ("1.0.0.37 beta 2" shows
    // "VER 1.0.0").
    static const QRegularExpression leading(QStringLiteral("^\\d+(\\.\\d+)*"));
    QStringList parts =
        leading.match(version.trimmed()).captured(0).split(u'.', Qt::SkipEmptyParts);
    while (parts.size() > 3)
        parts.removeLast();
    // Drops trailing parts until the line fits the third line's 10 cells. "12.34.56" gives "VER
    // 12.34.56" (12 characters), so it falls back to "VER 12.34". The result is then padded on the
    // left with up to two spaces: 10 - 9 leaves one space.
    for (; !parts.isEmpty(); parts.removeLast()) {
        const QString line = QStringLiteral("VER ") + parts.join(u'.');
        if (line.size() <= kCells[2])
            return QString(std::min<qsizetype>(2, kCells[2] - line.size()), u' ') + line;
    }
    return {};
}

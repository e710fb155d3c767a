#pragma once
// The device's main screen ("movie_interface"): the instrument's display with the flow total
// and rate, its annunciators, the summary panels, the page bar on the left, the live-update
// switch and the page's dialog buttons below the panel area, painted at 792 x 516 design units
// and scaled keeping the aspect. What it does lives in TMovieInterfaceLogic; this widget paints
// that state and turns the mouse and the keyboard into its clicks. The view's clip
// "_root.mcWatermark" is the watermark under the panels, played from its label "Home".
#include "MovieHost.h"
#include "movie_interface_layout.h"
#include "movie_interface_logic.h"

#include <QColor>
#include <QPixmap>

namespace MovieInterface {
// The main screen's backdrop; the device view around the movie and the movie's host fill with
// it as well, so that no seam shows while the movie loads or scales.
inline const QColor kBackground(0xE0, 0xDF, 0xE3);
} // namespace MovieInterface

class TMovieInterface : public TMovieClip
{
    Q_OBJECT
  public:
    TMovieInterface();
    ~TMovieInterface() override;

    static inline const QString kName = QStringLiteral("movie_interface");

    void Play() override;
    void Stop() override;
    void GotoLabel(const QString& target, const QString& label) override;
    void PlayClip(const QString& target) override;
    void StopClip(const QString& target) override;
    // Besides the stored variables, the movie's state for the curious: "Ready", "LiveUpdates",
    // "UpdatePeriod", "BarPage" (code), "PageOpen", "Faded", "SubPage", "WaitBits", "Wait",
    // "Stale", "Text0".."Text39".
    QString GetVariable(const QString& name) const override;

    const TMovieInterfaceLogic& Logic() const { return FLogic; }
    // The fonts of the title band's page name and of the live switch's label.
    static QFont PageTitleFont();
    static QFont LiveLabelFont();
    // Where a design point lies in the widget, for tests that click.
    QPointF DesignToWidget(const QPointF& design) const;
    QString HoverCode() const { return FHover; }
    // The button Enter and Space press; empty when none.
    QString FocusCode() const { return FFocus; }

  protected:
    void RunCommand(const TMovieCommand& command) override;
    bool event(QEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void leaveEvent(QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    bool focusNextPrevChild(bool next) override;

  private:
    QTransform Transform() const;
    QString HitCode(const QPointF& widgetPos) const; // a button code, "LIVE" or empty
    bool Active(const QString& code) const;
    QStringList ActiveCodes() const;
    void Click(const QString& code);
    void OnChanged();
    void Animate();
    // The picture changed in area (the whole widget when empty): painted again at the next
    // paint, and only there.
    void Invalidate(const QRect& area = {});
    // The widget's pixels that show a part of the design, with a margin for soft edges.
    QRect WidgetArea(const QRectF& design) const;
    QRect RefreshArea() const;
    bool Animating() const;
    bool AnimatingBeyondArrow() const;

    // Painting (movie_interface_paint.cpp).
    void paintFrame(QPainter& p, const QRect& stale) const;
    void PaintStatic(QPainter& p) const;
    void PaintDynamic(QPainter& p) const;
    void PaintLcdBezel(QPainter& p) const; // movie_interface_display.cpp
    void PaintLcd(QPainter& p, bool lampTest) const;
    void PaintBar(QPainter& p) const;
    void PaintTitleBand(QPainter& p) const;
    void PaintSummary(QPainter& p) const;
    void PaintDeviceTime(QPainter& p) const;
    static QRectF DeviceTimeRect();
    void PaintPageArea(QPainter& p) const;
    void PaintDialogButtons(QPainter& p) const;
    void PaintWatermark(QPainter& p) const;
    void PaintButton(QPainter& p, const MovieInterface::TMovieButton& b, bool active) const;

    TMovieInterfaceLogic FLogic;
    QTimer FFrames;
    QString FHover, FPressed, FFocus;
    mutable QPixmap FStaticCache;
    // The whole picture as last painted, kept once a paint follows no change (the window
    // enabled again behind a wait box, an expose) or changes a part only: such a paint copies
    // it, and a clock tick paints only the device time into it. A full picture costs
    // milliseconds, each second.
    QPixmap FFrame;
    QRegion FFrameStale;
    bool FFrameWhole = false; // FFrame holds the picture but for FFrameStale
};

// Makes the device view's three movies known to the movie host ("movie_interface",
// "movie_waitbits", "movie_loading"); repeating does no harm.
void RegisterDeviceMovies();

#pragma once
// The welcome screen's movie: the front of an RV-500, painted, whose liquid-crystal display
// shows what the program is doing. Its intro fades the instrument in, runs the display's lamp
// test and shows the model and version, then reports "Flash_Update" / "DoneIntro". It answers
// the display commands SetLCD1..3(text), ScrollLCD1..3(text) and StopLCD1..3; a click on the
// display reports "Button_Click" / "ExpressConnect"; the frame label "Loading" of its main
// timeline shows the loading picture. Playing it first reports "Flash_Version".
#include "LcdSegments.h"
#include "MovieHost.h"

#include <QElapsedTimer>
#include <QPixmap>

#include <array>

class QTimer;

class TMovieWelcome : public TMovieClip
{
    Q_OBJECT
  public:
    TMovieWelcome();
    ~TMovieWelcome() override;

    static inline const QString kName = QStringLiteral("movie_welcome");
    static inline const QString kVersion = QStringLiteral("movie_welcome 2.1");
    // The intro's third display line for the program's version text; empty without one.
    static QString IntroVersionLine(const QString& version);
    static constexpr int kLines = 3;
    static constexpr std::array<int, kLines> kCells{8, 6, 10};
    static constexpr int kScrollStepMs = 260;
    // Length of the intro (tests shorten it).
    static int& IntroMs();

    void Play() override;
    void Stop() override;
    void GotoLabel(const QString& target, const QString& label) override;
    void PlayClip(const QString& target) override;
    void StopClip(const QString& target) override;
    // Besides the stored variables: "LCD1".."LCD3" (the line's text), "LCD1Scrolling"..
    // ("1" while the line scrolls), "IntroDone" ("1" after the intro).
    QString GetVariable(const QString& name) const override;

    // The display's rectangle in widget coordinates (where a click connects).
    QRectF DisplayRect() const;
    bool IntroDone() const { return FIntroDone; }

  protected:
    void RunCommand(const TMovieCommand& command) override;
    void paintEvent(QPaintEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void leaveEvent(QEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

  private:
    struct TLine
    {
        QString Text;
        QList<LcdSegments::TCell> Cells;
        bool Scrolling = false;
        qint64 ScrollStartMs = 0;
        int FrozenFirst = 0; // first cell shown while not scrolling
    };
    void SetLine(int index, const QString& text, bool scroll);
    void StopLine(int index);
    int FirstCell(const TLine& line) const;
    void Tick();
    void FinishIntro();
    QTransform DesignTransform() const;
    void PaintBackdrop(QPainter& p) const;
    void PaintInstrument(QPainter& p) const;
    void PaintDisplay(QPainter& p, bool lampTest) const;
    void PaintLoading(QPainter& p) const;
    void PaintLed(QPainter& p) const;

    QTimer* FTimer;
    QElapsedTimer FClock;    // runs from the first Play
    qint64 FIntroStart = -1; // clock time the intro began
    qint64 FLoadingStart = -1;
    bool FIntroDone = false;
    bool FVersionSent = false;
    bool FHover = false;
    std::array<TLine, kLines> FLine;
    mutable QPixmap FStaticCache; // backdrop and instrument at the widget's size
};

// Makes the movie known to the movie host (once is enough; repeating does no harm).
void RegisterWelcomeMovie();

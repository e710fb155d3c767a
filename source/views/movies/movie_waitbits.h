#pragma once
// The wait movie ("movie_waitbits", 430 x 150) the device view shows over the slide-in panel
// while a page is read from or written to the device. Its clip "mcWaitBits" has the labels
// "ReadLoop" (bits run from the instrument to the computer, looping), "SaveLoop" (the other way)
// and "ReadHome" (at rest).
#include "MovieHost.h"

#include <QElapsedTimer>
#include <QTimer>

class TMovieWaitBits : public TMovieClip
{
    Q_OBJECT
  public:
    TMovieWaitBits();

    static inline const QString kName = QStringLiteral("movie_waitbits");
    static constexpr QSize kSize{430, 150};

    void Play() override;
    void Stop() override;
    void GotoLabel(const QString& target, const QString& label) override;
    void PlayClip(const QString& target) override;
    void StopClip(const QString& target) override;
    // "Label" gives the clip's frame label, "ClipPlaying" "1" while the clip runs.
    QString GetVariable(const QString& name) const override;
    QString ClipLabel() const { return FLabel; }
    bool ClipPlaying() const { return FClipPlaying; }
    QSize sizeHint() const override { return kSize; }

  protected:
    void paintEvent(QPaintEvent* e) override;

  private:
    bool IsClip(const QString& target) const;
    void UpdateTimer();

    QString FLabel = QStringLiteral("ReadHome");
    bool FClipPlaying = false;
    QElapsedTimer FClock;
    QTimer FFrames;
};

// The paint of a flow of bits between the instrument and the computer, shared with the main
// screen's own wait animation: phase runs from 0 to 1 and repeats; toDevice sets the direction.
class QPainter;
void PaintWaitBits(QPainter& p, const QRectF& rect, qreal phase, bool toDevice, bool moving);

#pragma once
// The loading movie ("movie_loading"): a looping indicator on the register editor's tab that
// shows until the editor covers it.
#include "MovieHost.h"

#include <QElapsedTimer>
#include <QTimer>

class TMovieLoading : public TMovieClip
{
    Q_OBJECT
  public:
    TMovieLoading();

    static inline const QString kName = QStringLiteral("movie_loading");

    void Play() override;
    void Stop() override;
    void PlayClip(const QString& target) override;
    void StopClip(const QString& target) override;

  protected:
    void paintEvent(QPaintEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void hideEvent(QHideEvent* e) override;

  private:
    void UpdateTimer();
    QElapsedTimer FClock;
    QTimer FFrames;
};

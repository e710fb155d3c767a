#pragma once
// Whether the main screen's live values still come from the device. The updates the movie's timer
// asks for fail without a box (one every few seconds would bury the technician under prompts),
// so a failed update marks the values as stale instead, and the status line says since when the
// device has been silent: since the last answer to any request, a page's, the register editor's
// or the wizard's as well as the main screen's. The next update that reads the device takes the
// marks away.
#include <QDateTime>
#include <QString>

#include <optional>

class TRv5LiveStatus
{
  public:
    // A summary update read the device at that time. True when this ends a stale spell.
    bool Answered(const QDateTime& at);
    // The device answered a request at that time. The marks stay until a summary update reads
    // the device.
    void Heard(const QDateTime& at) { FLastAnswer = at; }
    // A summary update could not read the device at that time. True when this begins a stale
    // spell.
    bool Failed(const QDateTime& at);

    bool Stale() const { return FStale; }
    // Since when the device has not answered: its last answer, or the first failure when it
    // never answered.
    std::optional<QDateTime> SilentSince() const;
    // "No answer from the RV-500 since hh:mm:ss" while stale, else empty.
    QString StatusText() const;

  private:
    bool FStale = false;
    std::optional<QDateTime> FLastAnswer, FFirstFailure;
};

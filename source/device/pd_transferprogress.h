#pragma once
// The progress of a long device transfer and the one rule by which every such transfer shows it
// in its wait box: the bar at the share done, and a second line with either the remaining time
// ("3 min 05 sec remaining (9600 baud)") or the time elapsed ("Elapsed time: 03 min:05 sec
// (9600 baud)"), with "auto " and the negotiated rate while a baud-rate session is open.
#include "Event.h"

#include <QDateTime>
#include <QString>
#include <functional>
#include <optional>

class TpdModbusCore;
class TWaitBoxDialog;

// Registers of one transfer: the segment just done, the registers done so far and the total.
struct TTransferProgress
{
    int Segment = 0;
    int Done = 0;
    int Total = 0;
};

struct TLinkRate
{
    bool SessionOpen = false;
    int NegotiatedBaud = 0;
    int DeviceBaud = 0;
};
// The link as the shared declarations describe it now.
TLinkRate CurrentLinkRate();

// The second status line after elapsedMs; nullopt when the line stays as it was (the remaining
// time is asked for but nothing is done yet).
std::optional<QString> TransferStatusLine(const TTransferProgress& progress, qint64 elapsedMs,
                                          bool showRemainingTime, const TLinkRate& link);
// 100 x Done / Total, rounded (halves to even), within 0..100; 0 for an empty transfer.
int TransferPercent(const TTransferProgress& progress);

// Applies the rule to the box with the setting [Application] ShowRemainingTime and the link as
// it is now; the time counts from startTime.
void ShowTransferProgress(TWaitBoxDialog& box, const TTransferProgress& progress,
                          const QDateTime& startTime);

// Listens to the Modbus master's progress for its lifetime and stops on every path; the
// master's positional event arrives here as one TTransferProgress. Scopes nest: a transfer
// inside a transfer shows its progress in its own box only, and the outer transfer's handler
// hears the progress again once the inner scope ends. Other listeners of the master's event are
// left alone.
class TProgressHandlerScope
{
  public:
    TProgressHandlerScope(TpdModbusCore& master,
                          std::function<void(const TTransferProgress&)> handler);
    ~TProgressHandlerScope();
    TProgressHandlerScope(const TProgressHandlerScope&) = delete;
    TProgressHandlerScope& operator=(const TProgressHandlerScope&) = delete;

  private:
    bool innermost() const;
    TpdModbusCore& FMaster;
    TListener FListener;
};

#pragma once
// Moving the device's logs: reading a whole ring or only its unread records into a log table,
// and marking records as read by writing a ring's tail. The middle tier runs these for its
// three logs from queued device requests. A download reads the pointers first and refuses
// pointers outside the ring before any other traffic; it shows the cancellable progress box
// while it reads, in requests of at most 120 registers, and a cancel lets the request in flight
// finish, then ends the transfer with the master's abort. The table is replaced only when the
// whole block has come back: a transfer that fails, is cancelled or comes back short leaves it
// as it was.
#include "WaitBoxes.h"
#include "pd_logtables.h"
#include "pd_modbus.h"

#include <QDateTime>
#include <QString>
#include <cstdint>
#include <functional>
#include <optional>

// Pointers read from the device that lie outside their ring (an erased or damaged log): the
// error beep and an error box that says so, then the operation ends quietly (ESpecialAbort).
void RefuseRingPointers(const TLogRing& ring, int head, int tail);

// A ring and its two pointer registers (RAM).
struct TLogRingRegisters
{
    TLogRing Ring;
    int HeadReg = 0;
    int TailReg = 0;
};

// What one download does with the block it read: the rows of its table, and anything to set on
// the table before they go in (the flow logs' display format).
struct TLogRowSource
{
    std::function<std::vector<TLogRow>(const TLogTable&, const TLogReadPlan&,
                                       const TRzIntegerListExt&)>
        Rows;
    std::function<void(TLogTable&)> Prepare;
};

class TLogTransfer
{
  public:
    // regCount and regTotal count the registers read and to be read by an unread download
    // (the middle tier's counters); the boxes are the log module's.
    TLogTransfer(TpdModbus& master, int node, TWaitBox3Dialog& cancelBox, TWaitBox2aDialog& waitBox,
                 int& regCount, int& regTotal);

    // The whole ring, from its head (the oldest record once wrapped), records flagged unread by
    // the pointers read at the start.
    void DownloadWhole(const TLogRingRegisters& regs, TLogTable& table, const TLogRowSource& rows);
    // Only the unread records; nothing to read gives the warning and an empty table.
    void DownloadUnread(const TLogRingRegisters& regs, TLogTable& table, const TLogRowSource& rows);
    // Marks every record up to slot lastIndex as read: the guard word to the command register,
    // 75 ms, then the tail. A lastIndex outside the ring writes nothing (ERangeError).
    void SetTail(const TLogRingRegisters& regs, int lastIndex);

    // Head and tail as the device holds them, one register each, checked against the ring.
    std::pair<int, int> ReadPointers(const TLogRingRegisters& regs);

    QDateTime StartTime() const { return FStartTime; }

  private:
    // Runs the plan's reads with the progress box up; an empty result when the user was told
    // that something went wrong (the abort passes on as an exception).
    std::optional<TRzIntegerListExt> readPlan(const TLogReadPlan& plan, const QString& message,
                                              bool unread);
    void populate(TLogTable& table, const TLogRowSource& rows, const TLogReadPlan& plan,
                  const TRzIntegerListExt& block);
    static QString readingWhat(const TLogRing& ring);

    TpdModbus& FMaster;
    int FNode;
    TWaitBox3Dialog& FCancelBox;
    TWaitBox2aDialog& FWaitBox;
    int& FRegCount;
    int& FRegTotal;
    QDateTime FStartTime;
};

// The rows of the flow logs and of the user events, as the middle tier's downloads make them.
TLogRowSource FlowLogRowSource(const TLogRing& ring, const TFlowRowFormat& format);
TLogRowSource UserEventRowSource(const TLogRing& ring, TRegisterNameLookup registerName);

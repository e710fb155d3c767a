#pragma once
// One request table per view: the rows of the view's queued device operations (source,
// operation, callback, prompt on error, needs the baud session, append / front / now, and what
// must happen on the queue first), so that a view names an operation and the table queues it
// the same way every time. Callbacks run inside the access queue, which answers their
// communication failures; a row may carry a busy flag that keeps its callback from running twice
// at once (a nested wait lets a second click in) and is released on every path.
#include "dm_AccessQueue.h"

#include <QPointer>
#include <QString>
#include <cstddef>
#include <functional>
#include <map>
#include <optional>
#include <type_traits>
#include <utility>

enum class TPlacement {
    Append, // AddToDeviceAccessQueue
    Front,  // AddToFrontOfQueue
    Now,    // PerformAccess: runs at once and returns when done (EHMI_Abort when aborted)
};

// What the queue does before the request goes in.
enum class TFirst {
    Nothing,
    SafeAbort,       // "abort first": the running request ends after its exchange, the queue
                     // is emptied (AbortAccess)
    ImmediateAbort,  // "cancel first": the running request ends at once, the queue is emptied
    PurgeLiveUpdate, // the pending periodic summary update ("FLASH", "0") is dropped
    Flush,           // the pending requests are dropped (but watchdogs)
};

struct TViewRequest
{
    QString Source;
    QString Operation;
    TQueueCallback Callback;
    int PromptOnError = 1;
    bool NeedsSession = false;
    TPlacement Placement = TPlacement::Append;
    TFirst First = TFirst::Nothing;
    // Optional: the view's busy flag for this callback. While it is set the callback does
    // nothing; it is set while the callback runs and cleared however the callback ends.
    bool* Busy = nullptr;
};

// Sets a busy flag for its lifetime when the flag was clear; tells whether it did.
class TBusyGuard
{
  public:
    explicit TBusyGuard(bool& flag) : FFlag(flag), FAcquired(!flag) { FFlag = true; }
    ~TBusyGuard()
    {
        if (FAcquired)
            FFlag = false;
    }
    TBusyGuard(const TBusyGuard&) = delete;
    TBusyGuard& operator=(const TBusyGuard&) = delete;
    explicit operator bool() const { return FAcquired; }

  private:
    bool& FFlag;
    bool FAcquired;
};

// Whether a view's table of request rows follows its enumeration (the row at i has the Id i), so
// that a row is found by its Id as an index.
template <class TRow, std::size_t N> constexpr bool RowsInEnumOrder(const TRow (&rows)[N])
{
    for (std::size_t i = 0; i < N; ++i)
        if (std::size_t(rows[i].Id) != i)
            return false;
    return true;
}

// The callback that runs a member of object (taking the sender and the argument, the argument, or
// nothing) while object lives: a queued request may outlast the object that queued it.
template <class T, class TMember> TQueueCallback MemberCallback(T* object, TMember member)
{
    return [self = QPointer<T>(object), member](QObject* sender, TQueueArgument& arg) {
        if (!self)
            return;
        if constexpr (std::is_invocable_v<TMember, T*, QObject*, TQueueArgument&>)
            std::invoke(member, self.data(), sender, arg);
        else if constexpr (std::is_invocable_v<TMember, T*, TQueueArgument&>)
            std::invoke(member, self.data(), arg);
        else
            std::invoke(member, self.data());
    };
}

// Puts one request on the queue as its row says.
void SubmitViewRequest(TdmAccessQueue& queue, QObject* owner, const TViewRequest& request,
                       TQueueArgument argument = {});

// One row of a view's constant request table: the flags of one queued operation, named by the
// view's enumeration TId. A row whose source or operation is empty leaves it to the caller (a
// page code, "OK", "FLASH" or "MAIN"); Argument is what the callback gets when the caller gives
// none. Every view's table is made of these rows and queued by SubmitRequestRow, so that the
// flags of an operation are decided in its row and nowhere else.
template <class TId> struct TRequestRow
{
    TId Id;
    const char* Source;
    const char* Operation;
    int PromptOnError = 1;
    bool NeedsSession = false;
    TPlacement Placement = TPlacement::Append;
    TFirst First = TFirst::Nothing;
    qintptr Argument = 0;
};

// The request of a row bound to its callback; source and operation replace the row's only where
// the row leaves them empty.
TViewRequest MakeViewRequest(const char* rowSource, const char* rowOperation, int promptOnError,
                             bool needsSession, TPlacement placement, TFirst first,
                             TQueueCallback callback, const QString& source,
                             const QString& operation);

template <class TId>
TViewRequest MakeViewRequest(const TRequestRow<TId>& row, TQueueCallback callback,
                             const QString& source = {}, const QString& operation = {})
{
    return MakeViewRequest(row.Source, row.Operation, row.PromptOnError, row.NeedsSession,
                           row.Placement, row.First, std::move(callback), source, operation);
}

// Queues a row's request for owner; without an argument the callback gets the row's.
template <class TId>
void SubmitRequestRow(TdmAccessQueue& queue, QObject* owner, const TRequestRow<TId>& row,
                      TQueueCallback callback, std::optional<TQueueArgument> argument = {},
                      const QString& source = {}, const QString& operation = {})
{
    SubmitViewRequest(queue, owner, MakeViewRequest(row, std::move(callback), source, operation),
                      argument ? std::move(*argument) : TQueueArgument(row.Argument));
}

class TViewRequestTable
{
  public:
    // owner: the view (the queue calls back only while it lives).
    TViewRequestTable(TdmAccessQueue& queue, QObject* owner) : FQueue(&queue), FOwner(owner) {}

    // Adds or replaces the row of its source and operation.
    void Add(TViewRequest request);
    const TViewRequest* Find(const QString& source, const QString& operation) const;
    // Queues the row's request (nothing, not even the row's abort, once the owner is gone); a
    // row the table lacks is a programming error (Exception).
    void Queue(const QString& source, const QString& operation, TQueueArgument argument = {});

  private:
    TdmAccessQueue* FQueue;
    QPointer<QObject> FOwner;
    std::map<std::pair<QString, QString>, TViewRequest> FRows;
};

/*
 * Turns request rows into access-queue calls. MakeViewRequest fills a TViewRequest from a row's
 * constant flags, and TViewRequestTable keeps such requests keyed by source and operation.
 * SubmitViewRequest runs the request's preliminary queue step, wraps the callback with the busy
 * guard when a flag is given, and hands it to the queue method its placement names. A table's
 * Queue looks the row up, throws for an unknown pair, and submits only while its owner still
 * lives.
 */
#include "pd_viewrequests.h"

#include "Format.h"
#include "Trace.h"

void SubmitViewRequest(TdmAccessQueue& queue, QObject* owner, const TViewRequest& request,
                       TQueueArgument argument)
{
    // The preliminary step runs before the request is added, so an abort, purge or flush never
    // drops the request being submitted here.
    switch (request.First) {
    case TFirst::Nothing:
        break;
    case TFirst::SafeAbort:
        queue.AbortAccess();
        break;
    case TFirst::ImmediateAbort:
        queue.ImmediateAbortAccess();
        break;
    case TFirst::PurgeLiveUpdate:
        queue.PurgeFromQueue(QStringLiteral("FLASH"), QStringLiteral("0"));
        break;
    case TFirst::Flush:
        queue.FlushQueue();
        break;
    }
    TQueueCallback callback = request.Callback;
    // The wrapper owns the original callback. A second entry while the flag is set returns without
    // calling it, and the guard clears the flag on normal return or exception.
    if (bool* busy = request.Busy) {
        callback = [busy, inner = std::move(callback)](QObject* sender, TQueueArgument& arg) {
            TBusyGuard guard(*busy);
            if (!guard)
                return;
            inner(sender, arg);
        };
    }
    switch (request.Placement) {
    case TPlacement::Append:
        queue.AddToDeviceAccessQueue(owner, request.Source, request.Operation, std::move(callback),
                                     request.PromptOnError, std::move(argument),
                                     request.NeedsSession);
        break;
    case TPlacement::Front:
        queue.AddToFrontOfQueue(owner, request.Source, request.Operation, std::move(callback),
                                request.PromptOnError, std::move(argument), request.NeedsSession);
        break;
    case TPlacement::Now:
        queue.PerformAccess(owner, request.Source, request.Operation, std::move(callback),
                            request.PromptOnError, std::move(argument), request.NeedsSession);
        break;
    }
}

TViewRequest MakeViewRequest(const char* rowSource, const char* rowOperation, int promptOnError,
                             bool needsSession, TPlacement placement, TFirst first,
                             TQueueCallback callback, const QString& source,
                             const QString& operation)
{
    TViewRequest request;
    // A row with an empty text leaves the value to the caller. Source "" with caller source "MAIN"
    // gives "MAIN", while a non-empty row value always wins over the caller's.
    request.Source = *rowSource ? QString::fromLatin1(rowSource) : source;
    request.Operation = *rowOperation ? QString::fromLatin1(rowOperation) : operation;
    request.Callback = std::move(callback);
    request.PromptOnError = promptOnError;
    request.NeedsSession = needsSession;
    request.Placement = placement;
    request.First = first;
    return request;
}

void TViewRequestTable::Add(TViewRequest request)
{
    auto key = std::make_pair(request.Source, request.Operation);
    // A second Add for the same source and operation replaces the earlier request, so each pair
    // holds at most one.
    FRows.insert_or_assign(std::move(key), std::move(request));
}

const TViewRequest* TViewRequestTable::Find(const QString& source, const QString& operation) const
{
    auto it = FRows.find({source, operation});
    // The pointer refers into the table's map; it is not a copy of the request.
    return it == FRows.end() ? nullptr : &it->second;
}

void TViewRequestTable::Queue(const QString& source, const QString& operation,
                              TQueueArgument argument)
{
    const TViewRequest* row = Find(source, operation);
    // The lookup comes before the owner check, so an unknown pair throws even after the owner is
    // gone.
    if (!row)
        throw Exception(
            Format(QStringLiteral("No request %s, %s in the view's table"), source, operation));
    // A view that is going away asks for nothing, and aborts nobody else's request.
    if (!FOwner)
        return;
    // SubmitViewRequest copies the callback out of the row, so the stored row stays usable for
    // later Queue calls.
    SubmitViewRequest(*FQueue, FOwner.data(), *row, std::move(argument));
}

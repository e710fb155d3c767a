// A view's request rows on the program's access queue, with the master on the simulated RV-500:
// where the row's source and operation stand and where the caller's, whose argument the callback
// gets, what happens on the queue first, where the request goes, the busy flag, and no callback
// once the view that asked is gone.
#include "pd_viewrequests.h"

#include "Exceptions.h"
#include "device/DeviceFixture.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
namespace {

// The enumerators must be in the same order as kRows, because row() indexes the table by the
// enumerator's value.
enum class TTestRequest { Refresh, Page, Apply, Cancel, Autosave, Return, Startup };
using T = TTestRequest;
// A row names its id, source, operation and flags, where it is placed on the queue, what the queue
// does first and a default argument. An empty source or operation is filled from the caller. The 7
// on the Page row is the argument its callback gets when the caller passes none.
constexpr TRequestRow<TTestRequest> kRows[] = {
    {T::Refresh, "MAIN", "REFRESH", 1, false, TPlacement::Now},
    // The caller names the page.
    {T::Page, "FLASH", "", 0, true, TPlacement::Append, TFirst::Nothing, 7},
    {T::Apply, "MAIN", "APPLY", 1, true, TPlacement::Append, TFirst::SafeAbort},
    {T::Cancel, "MAIN", "CANCEL", 1, false, TPlacement::Append, TFirst::ImmediateAbort},
    {T::Autosave, "MAIN", "AUTOSAVEDAILYLOGS", 1, false, TPlacement::Front,
     TFirst::PurgeLiveUpdate},
    {T::Return, "OPTIONS", "RETURNTOWELCOME", 1, false, TPlacement::Append, TFirst::Flush},
    // The caller names the source.
    {T::Startup, "", "CONNECTDEVICEAT", 1, true},
};
// Checked at compile time, so a reordered table fails the build instead of making row() return the
// wrong entry.
static_assert(RowsInEnumOrder(kRows));

// Valid only while the static_assert above holds.
const TRequestRow<TTestRequest>& row(T id)
{
    return kRows[int(id)];
}

// Queued members of each shape, writing into a log that outlives them.
class TQueued : public QObject
{
  public:
    explicit TQueued(QStringList& log) : Log(log) {}
    QStringList& Log;
    void Plain() { Log << u"plain"_s; }
    void WithArgument(TQueueArgument& a) { Log << QString::number(a.Value()); }
    // The sender is dereferenced without a check, so each call here passes a live object.
    void WithSender(QObject* sender, TQueueArgument& a)
    {
        Log << sender->objectName() + QString::number(a.Value());
    }
};

// Fixture with an access queue over the fixture's master. The queue's timer is stopped, so
// requests run only when runQueue calls the timer handler.
class RequestRows : public TDeviceFixture
{
  protected:
    std::unique_ptr<TdmAccessQueue> queue;
    // Passed as the sender of every request; it lives for the whole test, so its requests are
    // never skipped.
    QObject owner;
    QStringList ran; // the keys of the callbacks that ran, in order
    void SetUp() override
    {
        start();
        queue = std::make_unique<TdmAccessQueue>(master.get());
        queue->tmrCheckQueue.stop(); // the test runs the requests itself
    }
    // Returns a callback that appends the key to ran, so the order of ran shows which requests
    // ran.
    TQueueCallback record(const QString& key)
    {
        return [this, key](QObject*, TQueueArgument&) { ran << key; };
    }
    // The key defaults to the row's own source when the caller gives none. The empty {} argument
    // makes the row's default argument apply.
    void submit(T id, const QString& source = {}, const QString& operation = {})
    {
        SubmitRequestRow(*queue, &owner, row(id),
                         record(source.isEmpty() ? QString::fromLatin1(row(id).Source) : source),
                         {}, source, operation);
    }
    // Runs the timer handler until the queue is empty, stopping after 20 rounds so that a queue
    // that never drains cannot hang the test.
    void runQueue()
    {
        for (int n = 0; queue->PendingCount() > 0 && n < 20; ++n)
            queue->tmrCheckQueueTimer();
    }
};

} // namespace

// A row's non-empty source and operation override the caller's; only the empty ones are taken from
// the caller. Apply stays MAIN;APPLY even when given FLASH;OK, Page takes only the operation, and
// Startup takes only the source. The remaining fields are copied from the row, and Busy stays
// null.
TEST(RequestRow, TheRowsSourceAndOperationStandUnlessItLeavesThemToTheCaller)
{
    struct Case
    {
        T id;
        QString source, operation; // the caller's
        QString wantSource, wantOperation;
    };
    const Case cases[] = {
        {T::Apply, u""_s, u""_s, u"MAIN"_s, u"APPLY"_s},
        {T::Apply, u"FLASH"_s, u"OK"_s, u"MAIN"_s, u"APPLY"_s},
        {T::Page, u"MAIN"_s, u"TS"_s, u"FLASH"_s, u"TS"_s},
        {T::Startup, u"STARTUP-2"_s, u"POLL"_s, u"STARTUP-2"_s, u"CONNECTDEVICEAT"_s},
    };
    for (const Case& c : cases) {
        const TViewRequest r = MakeViewRequest(
            row(c.id), [](QObject*, TQueueArgument&) {}, c.source, c.operation);
        EXPECT_EQ(r.Source, c.wantSource) << int(c.id);
        EXPECT_EQ(r.Operation, c.wantOperation) << int(c.id);
        EXPECT_EQ(r.PromptOnError, row(c.id).PromptOnError) << int(c.id);
        EXPECT_EQ(r.NeedsSession, row(c.id).NeedsSession) << int(c.id);
        EXPECT_EQ(r.Placement, row(c.id).Placement) << int(c.id);
        EXPECT_EQ(r.First, row(c.id).First) << int(c.id);
        EXPECT_TRUE(bool(r.Callback)) << int(c.id);
        EXPECT_EQ(r.Busy, nullptr) << int(c.id);
    }
}

// MemberCallback accepts members with no argument, with the argument only, or with sender and
// argument. After the object is destroyed, the same callbacks do nothing, so the log stays at
// three entries.
TEST(RequestRow, AMemberCallbackRunsOnlyWhileItsObjectLives)
{
    QStringList log;
    auto object = std::make_unique<TQueued>(log);
    const TQueueCallback callbacks[] = {MemberCallback(object.get(), &TQueued::Plain),
                                        MemberCallback(object.get(), &TQueued::WithArgument),
                                        MemberCallback(object.get(), &TQueued::WithSender)};
    QObject sender;
    sender.setObjectName(u"view"_s);
    TQueueArgument argument(5);
    for (const TQueueCallback& c : callbacks)
        c(&sender, argument);
    EXPECT_EQ(log, QStringList({u"plain"_s, u"5"_s, u"view5"_s}));
    object.reset();
    for (const TQueueCallback& c : callbacks)
        c(&sender, argument);
    EXPECT_EQ(log.size(), 3);
}

// Without an argument the callback gets the row's 7. A given argument, including 0, is passed
// through, so 0 is not taken as "none".
TEST_F(RequestRows, TheCallbackGetsTheRowsArgumentUnlessTheCallerGivesOne)
{
    struct Case
    {
        std::optional<TQueueArgument> given;
        qintptr want;
    };
    const Case cases[] = {{std::nullopt, 7}, {TQueueArgument(3), 3}, {TQueueArgument(0), 0}};
    for (const Case& c : cases) {
        qintptr got = -1;
        SubmitRequestRow(
            *queue, &owner, row(T::Page),
            [&](QObject* sender, TQueueArgument& arg) {
                EXPECT_EQ(sender, &owner);
                got = arg.Value();
            },
            c.given, {}, u"TS"_s);
        // A pending entry is keyed "source;operation".
        EXPECT_EQ(queue->PendingKeys(), QStringList{u"FLASH;TS"_s});
        runQueue();
        EXPECT_EQ(got, c.want);
    }
    // An object the caller hands over reaches the callback.
    QString* text = nullptr;
    // An owning argument carries an object to the callback, where Object<QString>() returns it.
    SubmitRequestRow(
        *queue, &owner, row(T::Page),
        [&](QObject*, TQueueArgument& arg) { text = arg.Object<QString>(); },
        TQueueArgument::Owning(std::make_unique<QString>(u"record"_s)), {}, u"TS"_s);
    runQueue();
    ASSERT_NE(text, nullptr);
}

// Each case starts from the same three entries and shows where the new request lands and what is
// dropped first. Apply and Cancel drop the first two entries and set their abort flag; Return's
// flush drops them as well. The watchdog, added with false as the last argument, stays in every
// case.
TEST_F(RequestRows, WhatTheQueueDoesFirstAndWhereTheRequestGoes)
{
    struct Case
    {
        T id;
        QStringList pending;
        bool safeAbort, immediateAbort;
    };
    const Case cases[] = {
        {T::Page,
         {u"FLASH;0"_s, u"MAIN;SYNCTIME"_s, u"MAIN;FLOWLOGSDOWNLOADWATCHDOG"_s, u"FLASH;TS"_s},
         false,
         false},
        {T::Apply, {u"MAIN;FLOWLOGSDOWNLOADWATCHDOG"_s, u"MAIN;APPLY"_s}, true, false},
        {T::Cancel, {u"MAIN;FLOWLOGSDOWNLOADWATCHDOG"_s, u"MAIN;CANCEL"_s}, false, true},
        {T::Autosave,
         {u"MAIN;AUTOSAVEDAILYLOGS"_s, u"MAIN;SYNCTIME"_s, u"MAIN;FLOWLOGSDOWNLOADWATCHDOG"_s},
         false,
         false},
        {T::Return,
         {u"MAIN;FLOWLOGSDOWNLOADWATCHDOG"_s, u"OPTIONS;RETURNTOWELCOME"_s},
         false,
         false},
        // Performed at once: nothing waits, nothing is dropped.
        {T::Refresh,
         {u"FLASH;0"_s, u"MAIN;SYNCTIME"_s, u"MAIN;FLOWLOGSDOWNLOADWATCHDOG"_s},
         false,
         false},
    };
    const auto noop = [](QObject*, TQueueArgument&) {};
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.id));
        // FlushQueue alone leaves the watchdog entry in place, as the pending lists below show, so
        // it is purged by name to reset the queue.
        queue->FlushQueue();
        queue->PurgeFromQueue(u"MAIN"_s, u"FLOWLOGSDOWNLOADWATCHDOG"_s);
        master->ClearAbortFlags();
        queue->AddToDeviceAccessQueue(&owner, u"FLASH"_s, u"0"_s, noop, 0, 0, true);
        queue->AddToDeviceAccessQueue(&owner, u"MAIN"_s, u"SYNCTIME"_s, noop, 1, 0, true);
        queue->AddToDeviceAccessQueue(&owner, u"MAIN"_s, u"FLOWLOGSDOWNLOADWATCHDOG"_s, noop, 1, 0,
                                      false);
        ran.clear();
        submit(c.id, {}, u"TS"_s);
        EXPECT_EQ(queue->PendingKeys(), c.pending);
        EXPECT_EQ(master->SafeAbortRequested, c.safeAbort);
        EXPECT_EQ(master->ImmediateAbortRequested, c.immediateAbort);
        // Only the Refresh row, placed Now, runs during submit; every other request waits on the
        // queue.
        EXPECT_EQ(ran, c.id == T::Refresh ? QStringList{u"MAIN"_s} : QStringList{});
    }
}

// Refresh is placed Now, so each submit runs at once. While the callback runs, the flag is true
// and a second submit of the same request is skipped. The flag is cleared both on return and when
// the callback throws, and the exception reaches the caller.
TEST_F(RequestRows, ABusyCallbackDoesNotRunTwiceAndItsFlagIsReleasedOnEveryPath)
{
    bool busy = false;
    int runs = 0;
    std::function<void(qintptr)> refresh;
    refresh = [&](qintptr argument) {
        TViewRequest r = MakeViewRequest(row(T::Refresh), [&](QObject*, TQueueArgument& a) {
            ++runs;
            EXPECT_TRUE(busy);
            // The nested submit is skipped, so runs stays at 1 after the first call.
            if (a.Value() == 1) // a second click while the first still runs
                refresh(2);
            if (a.Value() == 3)
                throw EAbort();
        });
        r.Busy = &busy;
        SubmitViewRequest(*queue, &owner, r, argument);
    };
    refresh(1);
    EXPECT_EQ(runs, 1);
    EXPECT_FALSE(busy);
    EXPECT_THROW(refresh(3), EAbort);
    EXPECT_EQ(runs, 2);
    EXPECT_FALSE(busy);
    // This call runs, which shows the flag was released after the exception.
    refresh(4);
    EXPECT_EQ(runs, 3);
}

// The destroyed view's request stays on the queue, but its callback is skipped when it comes up;
// only the fixture owner's request runs.
TEST_F(RequestRows, NoCallbackOnceTheViewThatAskedIsGone)
{
    auto view = std::make_unique<QObject>();
    SubmitRequestRow(*queue, view.get(), row(T::Startup), record(u"gone"_s), {}, u"STARTUP"_s);
    submit(T::Page, {}, u"TS"_s); // the owner of the fixture stays
    view.reset();
    EXPECT_EQ(queue->PendingKeys(), QStringList({u"STARTUP;CONNECTDEVICEAT"_s, u"FLASH;TS"_s}));
    runQueue();
    EXPECT_EQ(ran, QStringList{u"FLASH"_s});
}

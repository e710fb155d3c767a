// The access queue over a master on a scripted link, with a scripted communication-problem
// prompt, a recording main window and a manual clock.
#include "FakeMaster.h"
#include "TempDir.h"
#include "Trace.h"
#include "UiService.h"
#include "Wait.h"
#include "app_info.h"
#include "dm_AccessQueue.h"
#include "hdr_wmessages.h"
#include "header.h"
#include "pd_dailylog.h"
#include "pd_modbus.h"

#include "ScriptedQueueUi.h"

#include <QTimer>
#include <gtest/gtest.h>

namespace {

class TMainWindowRecorder : public QObject
{
  public:
    explicit TMainWindowRecorder(QStringList& log) : FLog(log) {}
    bool event(QEvent* e) override
    {
        if (e->type() != TWinMessageEvent::EventType())
            return QObject::event(e);
        auto* m = static_cast<TWinMessageEvent*>(e);
        FLog << (m->Msg == WM_COMMFAILURE ? QStringLiteral("WM_COMMFAILURE")
                 : m->Msg == WM_CLOSE     ? QStringLiteral("WM_CLOSE %1").arg(m->WParam)
                                          : QString::number(m->Msg));
        return true;
    }

  private:
    QStringList& FLog;
};

// Counts its own copies' deaths, so a test sees that an argument was freed.
struct TTracked
{
    int* freed;
    ~TTracked() { ++*freed; }
};

class AccessQueue : public TTempDirTest
{
  protected:
    TFakeSerialLink* link = nullptr;
    std::unique_ptr<TpdModbus> master;
    TFakeDevice device;
    std::unique_ptr<TdmAccessQueue> queue;
    qint64 clock = 100000;
    QStringList log; // callbacks, prompts and main-window messages in their order
    TMainWindowRecorder mainWindow{log};
    TScriptedQueueUi* ui = nullptr;
    std::unique_ptr<IAccessQueueUi> previousUi;
    QObject owner;
    TListener stamp;

    void SetUp() override
    {
        ResetSharedDeclarations();
        DeviceBaud = 9600;
        FixedTimeout = 40;
        ConnectedSlaveAddress = 1;
        master = MasterOnFakeLink(link);
        master->RaiseOnTimeout = master->RaiseOnShortResponse = master->RaiseOnByteCount =
            master->RaiseOnReturnByteCount = master->RaiseOnCRCError = true;
        device.Attach(*link);
        queue = newQueue("MAIN");
        // Every frame the master sends keeps the session fresh, as the main window wires it.
        stamp = master->OnDataTransmitted.Listen(
            [this](QObject*, const QByteArray&) { queue->StampLastAccess(); });
        auto scripted = std::make_unique<TScriptedQueueUi>();
        ui = scripted.get();
        ui->log = &log;
        ui->main = &mainWindow;
        previousUi = SetAccessQueueUi(std::move(scripted));
    }
    void TearDown() override
    {
        queue.reset();
        SetAccessQueueUi(std::move(previousUi));
        ResetSharedDeclarations();
    }
    std::unique_ptr<TdmAccessQueue> newQueue(const QString& name)
    {
        auto q = std::make_unique<TdmAccessQueue>(master.get());
        q->QueueName = name;
        q->Clock = [this] { return clock; };
        q->LastAccess = clock - 10000;
        q->tmrCheckQueue.setInterval(3600000); // the tests tick by hand
        return q;
    }
    // A callback that notes its operation in the log.
    TQueueCallback note(const QString& what)
    {
        return [this, what](QObject*, TQueueArgument&) { log << what; };
    }
    void add(const QString& source, const QString& operation, int prompt = 1, bool session = false)
    {
        queue->AddToDeviceAccessQueue(&owner, source, operation, note(source + ";" + operation),
                                      prompt, 0, session);
    }
    void runAll()
    {
        for (int i = 0; i < 50 && queue->PendingCount() > 0; ++i)
            queue->tmrCheckQueueTimer();
    }
    // A callback that reads one register from node 1 (raising on failure).
    TQueueCallback readOne(const QString& what)
    {
        return [this, what](QObject*, TQueueArgument&) {
            log << what;
            master->ReadRegisters_Blocking(1, 100, 1, nullptr);
            log << what + " done";
        };
    }
    void silentDevice(int replies = 1000000)
    {
        device.Reply = [replies](const QByteArray& r) mutable {
            return replies-- > 0 ? QByteArray() : r;
        };
    }
    // The frames the link wrote, as "function start@baud" ("3 32800@57600").
    QStringList frames() const
    {
        QStringList out;
        for (const auto& w : link->Writes)
            if (w.Bytes.size() >= 6)
                out << QStringLiteral("%1 %2@%3")
                           .arg(int(std::uint8_t(w.Bytes[1])))
                           .arg(std::uint8_t(w.Bytes[2]) << 8 | std::uint8_t(w.Bytes[3]))
                           .arg(w.Baud);
        return out;
    }
};

} // namespace

TEST_F(AccessQueue, RequestsRunOneATickInOrderAndTheFrontComesFirst)
{
    add("MAIN", "A");
    add("MAIN", "B");
    queue->AddToFrontOfQueue(&owner, "MAIN", "C", note("MAIN;C"), 1, 0, false);
    EXPECT_EQ(queue->PendingKeys(), (QStringList{"MAIN;C", "MAIN;A", "MAIN;B"}));
    queue->tmrCheckQueueTimer();
    EXPECT_EQ(log, QStringList{"MAIN;C"});
    EXPECT_EQ(queue->PendingCount(), 2);
    runAll();
    EXPECT_EQ(log, (QStringList{"MAIN;C", "MAIN;A", "MAIN;B"}));
    EXPECT_FALSE(queue->DeviceBusy());
    EXPECT_EQ(queue->CurrentSource(), "");
}

TEST_F(AccessQueue, PeriodicRequestsAreNotQueuedTwice)
{
    struct Case
    {
        const char* name;
        QStringList pending; // "SOURCE;OPERATION"
        const char* running; // executing while the new one is added, or null
        const char* source;
        const char* operation;
        bool front;
        bool accepted;
    } const cases[] = {
        {"same update, other source",
         {"FLASH;FULLUPDATE"},
         nullptr,
         "MAIN",
         "FULLUPDATE",
         false,
         true},
        {"same update, same source",
         {"FLASH;FULLUPDATE"},
         nullptr,
         "FLASH",
         "FULLUPDATE",
         false,
         false},
        {"pending keys match without regard to case",
         {"FLASH;FULLUPDATE"},
         nullptr,
         "flash",
         "FULLUPDATE",
         false,
         false},
        {"a poll while the previous one executes",
         {},
         "MAIN;POLLANALOGLIVE",
         "MAIN",
         "POLLANALOGLIVE",
         false,
         false},
        {"a poll while the previous one is pending",
         {"MAIN;POLLANALOGLIVE"},
         nullptr,
         "MAIN",
         "POLLANALOGLIVE",
         false,
         false},
        {"downloads are never checked",
         {"MAIN;DOWNLOADALLDAILYLOGS"},
         nullptr,
         "MAIN",
         "DOWNLOADALLDAILYLOGS",
         false,
         true},
        {"Express polls are never checked",
         {"STARTUP-1;POLLEXPRESSCONNECT"},
         nullptr,
         "STARTUP-1",
         "POLLEXPRESSCONNECT",
         false,
         true},
        {"watchdogs without regard to case",
         {"MAIN;FlowLogsDownloadWatchdog"},
         nullptr,
         "MAIN",
         "FLOWLOGSDOWNLOADWATCHDOG",
         false,
         false},
        {"front: a watchdog is checked",
         {"MAIN;READAFTERLOADVIEWWATCHDOG"},
         nullptr,
         "MAIN",
         "READAFTERLOADVIEWWATCHDOG",
         true,
         false},
        {"front: anything else is not",
         {"MAIN;FULLUPDATE"},
         nullptr,
         "MAIN",
         "FULLUPDATE",
         true,
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        queue = newQueue("MAIN");
        for (const QString& key : c.pending)
            add(key.section(';', 0, 0), key.section(';', 1));
        const int before = queue->PendingCount();
        auto addNew = [&] {
            if (c.front)
                queue->AddToFrontOfQueue(&owner, c.source, c.operation, note("new"), 1, 0, false);
            else
                add(c.source, c.operation);
        };
        if (c.running) {
            const QString key = c.running;
            queue->PerformAccess(
                &owner, key.section(';', 0, 0), key.section(';', 1),
                [&](QObject*, TQueueArgument&) { addNew(); }, 1, 0, false);
        } else {
            addNew();
        }
        EXPECT_EQ(queue->PendingCount(), before + (c.accepted ? 1 : 0));
    }
}

TEST_F(AccessQueue, FlushKeepsWatchdogsAndPurgeDropsByKeyOrOwner)
{
    QObject other;
    add("MAIN", "DOWNLOADALLDAILYLOGS");
    add("MAIN", "FLOWLOGSDOWNLOADWATCHDOG");
    add("FLASH", "0");
    queue->AddToDeviceAccessQueue(&other, "MAIN", "OK", note("x"), 1, 0, false);
    add("MAIN", "AutoDownloadWatchdog");
    queue->PurgeFromQueue("FLASH", "0");
    EXPECT_EQ(queue->PendingCount(), 4);
    queue->PurgeRequestsOf(&other);
    EXPECT_EQ(queue->PendingKeys(),
              (QStringList{"MAIN;DOWNLOADALLDAILYLOGS", "MAIN;FLOWLOGSDOWNLOADWATCHDOG",
                           "MAIN;AutoDownloadWatchdog"}));
    queue->FlushQueue();
    EXPECT_EQ(queue->PendingKeys(),
              (QStringList{"MAIN;FLOWLOGSDOWNLOADWATCHDOG", "MAIN;AutoDownloadWatchdog"}));
}

TEST_F(AccessQueue, ARequestOwnsItsArgumentAndAGoneOwnerIsNotCalledBack)
{
    int freed = 0;
    auto tracked = [&] { return TQueueArgument::Owning(std::make_unique<TTracked>(&freed)); };
    int seen = 0;
    queue->AddToDeviceAccessQueue(
        &owner, "ADVANCED", "CREATEUSEREVENT",
        [&](QObject* sender, TQueueArgument& arg) {
            EXPECT_EQ(sender, &owner);
            seen += arg.Object<TTracked>() != nullptr;
            EXPECT_EQ(arg.Object<int>(), nullptr) << "the type is checked";
        },
        1, tracked(), true);
    queue->AddToDeviceAccessQueue(&owner, "MAIN", "A", note("A"), 1, tracked(), false);
    queue->AddToDeviceAccessQueue(&owner, "MAIN", "B", note("B"), 1, tracked(), false);
    add("MAIN", "FULLUPDATE");
    queue->AddToDeviceAccessQueue(&owner, "MAIN", "FULLUPDATE", note("dup"), 1, tracked(), false);
    EXPECT_EQ(freed, 1) << "a refused request frees its argument";
    queue->tmrCheckQueueTimer();
    EXPECT_EQ(seen, 1);
    EXPECT_EQ(freed, 2) << "a request that ran";
    queue->PurgeFromQueue("MAIN", "A");
    EXPECT_EQ(freed, 3) << "a purged request";
    queue->FlushQueue();
    EXPECT_EQ(freed, 4) << "a flushed request";
    queue->ShutdownQueue();
    queue->AddToDeviceAccessQueue(&owner, "MAIN", "C", note("C"), 1, tracked(), false);
    EXPECT_EQ(freed, 5) << "a request added after the shut-down";

    // The owner goes before its turn: the request runs its link steps but calls nothing back.
    queue = newQueue("MAIN");
    auto gone = std::make_unique<QObject>();
    queue->AddToDeviceAccessQueue(gone.get(), "MAIN", "LATE", note("LATE"), 1, 0, false);
    gone.reset();
    master->SetBaud(4800);
    queue->tmrCheckQueueTimer();
    EXPECT_TRUE(log.isEmpty());
    EXPECT_EQ(master->Baud(), 9600) << "the link was prepared";
}

TEST_F(AccessQueue, AFailedExchangeIsAnsweredByThePrompt)
{
    struct Case
    {
        const char* name;
        int answer;
        bool perform;
        QStringList expected; // the log
        QStringList pendingAfter;
        bool aborted; // PerformAccess raised EHMI_Abort
    } const cases[] = {
        // clang-format off
        {"Retry runs the request again", mrRetry, false,
         {"read", "WM_COMMFAILURE", "prompt", "read", "read done"},
         {"MAIN;NEXT", "MAIN;FLOWLOGSDOWNLOADWATCHDOG"}, false},
        {"Abort drops the queue but watchdogs", mrAbort, false,
         {"read", "WM_COMMFAILURE", "prompt"}, {"MAIN;FLOWLOGSDOWNLOADWATCHDOG"}, false},
        {"Abort of a performed request raises the silent abort", mrAbort, true,
         {"read", "WM_COMMFAILURE", "prompt"}, {"MAIN;FLOWLOGSDOWNLOADWATCHDOG"}, true},
        {"Quit closes the main window without asking", mrNo, false,
         {"read", "WM_COMMFAILURE", "prompt", "WM_CLOSE 1"}, {"MAIN;FLOWLOGSDOWNLOADWATCHDOG"},
         false},
        {"the close box ends the failure", mrCancel, false,
         {"read", "WM_COMMFAILURE", "prompt"}, {"MAIN;NEXT", "MAIN;FLOWLOGSDOWNLOADWATCHDOG"},
         false},
        // clang-format on
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        queue = newQueue("MAIN");
        log.clear();
        ui->shown.clear();
        ui->answers = {c.answer};
        silentDevice(1);
        add("MAIN", "NEXT");
        add("MAIN", "FLOWLOGSDOWNLOADWATCHDOG");
        bool aborted = false;
        if (c.perform) {
            try {
                queue->PerformAccess(&owner, "MAIN", "READ", readOne("read"), 1, 0, false);
            } catch (const EHMI_Abort&) {
                aborted = true;
            }
        } else {
            queue->AddToFrontOfQueue(&owner, "MAIN", "READ", readOne("read"), 1, 0, false);
            queue->tmrCheckQueueTimer();
        }
        QCoreApplication::sendPostedEvents(&mainWindow);
        EXPECT_EQ(log, c.expected);
        EXPECT_EQ(queue->PendingKeys(), c.pendingAfter);
        EXPECT_EQ(aborted, c.aborted);
        ASSERT_EQ(ui->shown.size(), 1u);
        EXPECT_EQ(ui->shown[0][0], "MAIN, READ");
        EXPECT_EQ(ui->shown[0][1], "");
        EXPECT_EQ(ui->shown[0][2], "EModbusTimeout");
        EXPECT_TRUE(ui->shown[0][3].startsWith("<TpdModbus> ReadRegisters timeout"));
        EXPECT_FALSE(queue->DeviceBusy());
    }
}

TEST_F(AccessQueue, WithoutPromptAFailureEndsSilentlyButTheMainWindowHearsOfIt)
{
    silentDevice();
    queue->AddToDeviceAccessQueue(&owner, "FLASH", "FULLUPDATE", readOne("read"), 0, 0, false);
    queue->tmrCheckQueueTimer();
    EXPECT_EQ(log, (QStringList{"read", "WM_COMMFAILURE"}));
    EXPECT_FALSE(link->IsOpen()) << "the port is closed after a failure";

    // An abort is the user's: no message at all.
    log.clear();
    queue->PerformAccess(
        &owner, "MAIN", "X", [](QObject*, TQueueArgument&) { throw EModbusAbort("stop"); }, 1, 0,
        false);
    EXPECT_TRUE(log.isEmpty());
}

TEST_F(AccessQueue, APortThatCannotBeOpenedIsReportedWithItsReason)
{
    link->OpenFailures = 100;
    master->SetOpenPortRetries(1);
    queue->PerformAccess(&owner, "STARTUP", "CONNECTDEVICEAT", readOne("read"), 1, 0, false);
    EXPECT_EQ(log, (QStringList{"read", "WM_COMMFAILURE", "prompt"}));
    ASSERT_EQ(ui->shown.size(), 1u);
    EXPECT_EQ(ui->shown[0][2], "EPortNotFound");
    EXPECT_TRUE(ui->shown[0][3].contains("scripted")) << ui->shown[0][3].toStdString();
}

TEST_F(AccessQueue, OtherFailuresLeaveTheQueueAndItGoesOn)
{
    add("MAIN", "NEXT");
    queue->AddToFrontOfQueue(
        &owner, "MAIN", "BUG", [](QObject*, TQueueArgument&) { throw Exception("bug"); }, 1, 0,
        false);
    EXPECT_THROW(queue->tmrCheckQueueTimer(), Exception);
    EXPECT_FALSE(queue->DeviceBusy());
    queue->tmrCheckQueueTimer();
    EXPECT_EQ(log, QStringList{"MAIN;NEXT"});
}

TEST_F(AccessQueue, AnAbortedRequestStaysBusyUntilItHasUnwound)
{
    add("MAIN", "FLOWLOGSDOWNLOADWATCHDOG");
    queue->AddToFrontOfQueue(
        &owner, "MAIN", "DOWNLOADALLHOURLYLOGS",
        [&](QObject*, TQueueArgument&) {
            queue->AbortAccess(); // Cancel of the download's wait box
            EXPECT_TRUE(queue->DeviceBusy());
            queue->tmrCheckQueueTimer(); // a tick while the download unwinds
            log << "unwound";
        },
        1, 0, false);
    queue->tmrCheckQueueTimer();
    EXPECT_EQ(log, QStringList{"unwound"}) << "the watchdog did not start inside the download";
    EXPECT_TRUE(master->SafeAbortRequested);
    queue->tmrCheckQueueTimer();
    EXPECT_EQ(log, (QStringList{"unwound", "MAIN;FLOWLOGSDOWNLOADWATCHDOG"}));
    EXPECT_FALSE(master->SafeAbortRequested) << "the next request starts with clear flags";
}

TEST_F(AccessQueue, AbortFlagsAreClearedOnlyWhenNoModbusWaitIsBelow)
{
    auto options = newQueue("OPTIONS");
    // A request of a private queue that runs while a request of "MAIN" waits on the device must
    // not clear the abort meant for that wait.
    device.DelayMs = 300;
    QTimer::singleShot(30, [&] {
        queue->ImmediateAbortAccess();
        options->PerformAccess(&owner, "OPTIONS", "TESTBAUDRATES", note("options"), 1, 0, false);
    });
    queue->PerformAccess(&owner, "MAIN", "PROGRAMOPTIONS", readOne("main"), 1, 0, false);
    EXPECT_EQ(log, (QStringList{"main", "options"})) << "the waiting read was aborted";

    // Outside any wait, a stale abort is cleared before the private queue's request.
    log.clear();
    device.DelayMs = 0;
    queue->PerformAccess(
        &owner, "MAIN", "PROGRAMOPTIONS",
        [&](QObject*, TQueueArgument&) {
            master->ImmediateAbort();
            options->PerformAccess(&owner, "OPTIONS", "TESTBAUDRATES", readOne("options"), 1, 0,
                                   false);
        },
        1, 0, false);
    EXPECT_EQ(log, (QStringList{"options", "options done"}));
}

TEST_F(AccessQueue, RetryOfANestedRequestDoesNotRepeatTheOuterOne)
{
    silentDevice(1);
    ui->answers = {mrRetry};
    int outer = 0;
    queue->PerformAccess(
        &owner, "MAIN", "OUTER",
        [&](QObject*, TQueueArgument&) {
            ++outer;
            queue->PerformAccess(&owner, "MAIN", "INNER", readOne("inner"), 1, 0, false);
        },
        1, 0, false);
    EXPECT_EQ(outer, 1);
    EXPECT_EQ(log, (QStringList{"inner", "WM_COMMFAILURE", "prompt", "inner", "inner done"}));
}

TEST_F(AccessQueue, TheSessionIsPingedWhileFreshAndReopenedWhenOld)
{
    struct Case
    {
        const char* name;
        qint64 clockBase;
        qint64 sinceLastFrame;
        const char* operation;
        bool needsSession;
        bool suspended;
        int negotiated;
        bool pingFails;
        QStringList frames;
    } const cases[] = {
        // clang-format off
        // name                                    clock       since  operation  session suspended rate  ping fails
        {"fresh: a ping",                          100000,     7499,  "OK",      true,  false, 57600, false,
         {"3 32800@57600", "3 100@57600"}},
        {"fresh after 58 days of uptime",          5000000000, 1000,  "OK",      true,  false, 57600, false,
         {"3 32800@57600", "3 100@57600"}},
        {"old: reopened without a ping",           100000,     7500,  "OK",      true,  false, 57600, false,
         {"16 20001@9600", "16 20001@57600", "3 100@57600"}},
        {"a failed ping reopens",                  100000,     10,    "OK",      true,  false, 57600, true,
         {"3 32800@57600", "16 20001@9600", "16 20001@57600", "3 100@57600"}},
        {"no session needed",                      100000,     60000, "HA",      false, false, 57600, false,
         {"3 100@57600"}},
        {"sessions suspended",                     100000,     60000, "OK",      true,  true,  57600, false,
         {"3 100@9600"}},
        {"a negotiated rate outside the table",    100000,     60000, "OK",      true,  false, 14400, false,
         {"3 100@9600"}},
        {"closing the session: aged, no ping",     100000,     10,    "CLOSESESSIONAUTO", true, false, 57600, false,
         {"3 100@57600"}},
        // clang-format on
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        queue = newQueue("MAIN");
        link->Writes.clear();
        BaudSessionOpen = true;
        NegotiatedBaud = c.negotiated;
        queue->SessionsSuspended = c.suspended;
        clock = c.clockBase;
        queue->StampLastAccess();
        clock += c.sinceLastFrame;
        device.Reply = nullptr;
        if (c.pingFails)
            silentDevice(1);
        queue->PerformAccess(&owner, "MAIN", c.operation, readOne("cb"), 1, 0, c.needsSession);
        EXPECT_EQ(frames(), c.frames);
        EXPECT_EQ(queue->LastAccess, clock) << "the frames stamped the session";
        EXPECT_TRUE(ui->shown.empty());
    }
}

TEST_F(AccessQueue, ClosingTheSessionAgesTheLastAccessBeforeItsCallback)
{
    queue->StampLastAccess();
    qint64 seen = 0;
    queue->PerformAccess(
        &owner, "MAINFORM", "CLOSESESSIONAUTO",
        [&](QObject*, TQueueArgument&) { seen = queue->LastAccess; }, 1, 0, false);
    EXPECT_EQ(seen, clock - TdmAccessQueue::SessionLifeMs);
}

TEST_F(AccessQueue, EachRequestSetsTheLinkRateAndTimeout)
{
    struct Case
    {
        bool optimal;
        int fixed;
        bool makeError;
        int expected;
    } const cases[] = {
        {false, 5000, false, 5000},      {false, 5000, true, 2500},
        {false, 301, true, 150},         {true, 0, false, 300 + 40}, // 9600 baud, bus delay 40 ms
        {true, 0, true, (300 + 40) / 2},
    };
    for (const Case& c : cases) {
        OptimalTimeout = c.optimal;
        FixedTimeout = c.fixed;
        BusDelay = 40;
        queue->MakeErrorTimeout = c.makeError;
        master->SetBaud(1200);
        queue->PerformAccess(&owner, "MAIN", "X", note("x"), 1, 0, false);
        EXPECT_EQ(master->Timeout(), c.expected);
        EXPECT_EQ(master->Baud(), 9600);
        EXPECT_EQ(ResponseTimeoutAt(9600, c.makeError), c.expected) << "the shared function";
    }
}

TEST_F(AccessQueue, RequestsAndFailuresGoToTheDailyLog)
{
    TAppInfo info(path("bin/rvdesk"), path("home"));
    silentDevice();
    queue->PerformAccess(&owner, "MAIN", "SYNCTIME", readOne("read"), 1, 0, false);
    QFile file(DailyLogFileName(info.LogDir, QDate::currentDate()));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(file.readAll());
    EXPECT_TRUE(text.contains(">>> Access Queue: MAIN, SYNCTIME\r\n"));
    EXPECT_TRUE(text.contains("MAIN, SYNCTIME\r\n"));
    EXPECT_TRUE(text.contains("> <TpdModbus> ReadRegisters timeout"));
}

TEST_F(AccessQueue, AfterTheShutdownNothingIsAddedStartedOrCalledBack)
{
    add("MAIN", "A");
    queue->ShutdownQueue();
    EXPECT_TRUE(queue->Closing());
    EXPECT_FALSE(queue->tmrCheckQueue.isActive());
    queue->tmrCheckQueueTimer();
    queue->PerformAccess(&owner, "MAINFORM", "CLOSEQUERY", note("query"), 1, 0, false);
    add("MAIN", "B");
    EXPECT_TRUE(log.isEmpty());
    EXPECT_EQ(queue->PendingKeys(), QStringList{"MAIN;A"});
}

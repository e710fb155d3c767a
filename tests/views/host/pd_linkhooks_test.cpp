// The main window on the real access queue and master (on a scripted link): the link hooks as
// start-up fills them, and the close that arrives while a device request waits.
#include "ScriptedUi.h"
#include "TempDir.h"
#include "Wait.h"
#include "app/ui/ModalAnswer.h"
#include "app/ui/frm_ViewPlaceholder.h"
#include "app_info.h"
#include "dlg_CloseApp.h"
#include "dm_AccessQueue.h"
#include "frm_MainForm.h"
#include "header.h"
#include "modbus/FakeMaster.h"
#include "pd_linkhooks.h"
#include "pd_modbus.h"

#include <QPushButton>
#include <QTimer>

namespace {

// Runs the main window on a real access queue and master over a scripted serial link, with a fake
// device attached; log records, in order, what the queued read and the close handlers did.
class LinkHooksTest : public TTempDirTest
{
  protected:
    TScopedScriptedUi ui;
    std::unique_ptr<TAppInfo> info;
    TFakeSerialLink* link = nullptr;
    TFakeDevice device;
    std::unique_ptr<TpdModbus> master;
    std::unique_ptr<TdmAccessQueue> queue;
    std::unique_ptr<TfrmMainForm> form;
    // Copied when the fixture is made and restored in TearDown, so the placeholder welcome class
    // set in SetUp does not outlast the test.
    TViewClasses savedClasses = ViewClasses();
    QStringList log;

    // The order matters: the master and queue are published as Modbus and AccessQueue and the
    // hooks are connected before the main form exists, so the form finds them when it is built.
    void SetUp() override
    {
        info = std::make_unique<TAppInfo>(path("bin/rvdesk"), path("home"));
        ResetSharedDeclarations();
        DeviceBaud = 9600;
        FixedTimeout = 2000;
        master = MasterOnFakeLink(link);
        master->RaiseOnTimeout = true;
        device.Attach(*link);
        queue = std::make_unique<TdmAccessQueue>(master.get());
        queue->QueueName = "MAIN";
        Modbus = master.get();
        AccessQueue = queue.get();
        ConnectLinkHooks();
        ViewClasses().Welcome = PlaceholderWelcomeClass();
        form = std::make_unique<TfrmMainForm>();
        form->show();
    }
    void TearDown() override
    {
        // The form goes first, while the master and queue it listens to still exist; the hooks and
        // globals are cleared before the objects they point to are freed.
        form.reset();
        FreeCloseAppDialog();
        LinkHooks() = TLinkHooks{};
        AccessQueue = nullptr;
        Modbus = nullptr;
        queue.reset();
        master.reset();
        ResetSharedDeclarations();
        ViewClasses() = savedClasses;
    }
    // Queues a read that the device answers after delayMs, and starts it.
    void startSlowRead(int delayMs)
    {
        // The device answers only after delayMs, which keeps the read waiting long enough for a
        // close timed at 50 ms to arrive during it.
        device.DelayMs = delayMs;
        queue->AddToDeviceAccessQueue(
            form.get(), "MAIN", "FULLUPDATE",
            [this](QObject*, TQueueArgument&) {
                log << "read";
                try {
                    master->ReadRegisters_Blocking(1, 100, 1, nullptr);
                    log << "read answered";
                } catch (const EModbusAbort&) {
                    log << "read aborted";
                    // The abort is rethrown so that the queue, not this lambda, sees the request
                    // fail.
                    throw;
                }
            },
            1, 0, false);
    }
};

} // namespace

TEST_F(LinkHooksTest, TheStatusBarFollowsTheMasterAndEveryFrameStampsTheSession)
{
    // Set to -1 so that the later check (>= 0) proves the exchange stamped the queue.
    queue->LastAccess = -1;
    TCommStatus during = TCommStatus::Idle;
    // This reply runs while the request is on the wire, so it captures the status bar in the
    // middle of the exchange.
    device.Reply = [&](const QByteArray& r) {
        during = form->CommStatus();
        return r;
    };
    EXPECT_TRUE(master->ReadRegisters_Blocking(1, 100, 1, nullptr));
    EXPECT_EQ(during, TCommStatus::Reading);
    EXPECT_EQ(form->CommStatus(), TCommStatus::Idle);
    EXPECT_GE(queue->LastAccess, 0) << "the frame stamped the queue";
    EXPECT_EQ(Link::PortNumber(), 1);
}

TEST_F(LinkHooksTest, TheStatusBarListensBesideOthersAndANewWindowReplacesOnlyItsOwn)
{
    // Someone listened before the window came, someone after.
    int before = 0, after = 0;
    // The window is removed first so that `early` subscribes to the master before any window does.
    form.reset();
    const TListener early =
        master->OnDataTransmitted.Listen([&](QObject*, const QByteArray&) { ++before; });
    form = std::make_unique<TfrmMainForm>();
    const TListener late =
        master->OnDataTransmitted.Listen([&](QObject*, const QByteArray&) { ++after; });
    queue->LastAccess = -1;
    EXPECT_TRUE(master->ReadRegisters_Blocking(1, 100, 1, nullptr));
    EXPECT_EQ(before, 1);
    EXPECT_EQ(after, 1);
    EXPECT_GE(queue->LastAccess, 0);
    // A second window takes the first one's place on the master, not the others'.
    const size_t listening = master->OnDataTransmitted.size();
    form = std::make_unique<TfrmMainForm>();
    EXPECT_EQ(master->OnDataTransmitted.size(), listening);
    EXPECT_TRUE(master->ReadRegisters_Blocking(1, 100, 1, nullptr));
    EXPECT_EQ(before, 2);
    EXPECT_EQ(after, 2);
}

TEST_F(LinkHooksTest, ACloseDuringARequestWaitsUntilTheRequestHasUnwound)
{
    // With a 1500 ms reply and the close at 50 ms, the close always lands inside the read's wait.
    startSlowRead(1500);
    bool queryInsideWait = true;
    AnswerNextModal([&](QWidget* w) {
        log << "exit dialog";
        // Records whether the master was still inside an exchange when the exit dialog appeared;
        // the test expects it had already unwound.
        queryInsideWait = master->ExchangeDepth() > 0;
        w->findChild<QPushButton*>("btnYes")->click();
    });
    QTimer::singleShot(50, form.get(), [&] {
        log << "close";
        form->ExitApplication();
    });
    bool closed = false;
    QObject::connect(form.get(), &TfrmMainForm::Closed, [&] { closed = true; });
    queue->tmrCheckQueueTimer(); // the read runs; the close comes in during its wait
    // By the time the queue tick returns, the read has been aborted after the close, while the
    // exit dialog has not been shown yet.
    EXPECT_EQ(log, (QStringList{"read", "close", "read aborted"}));
    EXPECT_EQ(Wait::WaitUntil([&] { return closed; }, 5000), Wait::TWaitResult::Done);
    EXPECT_EQ(log, (QStringList{"read", "close", "read aborted", "exit dialog"}));
    EXPECT_FALSE(queryInsideWait);
    EXPECT_TRUE(queue->Closing());
}

TEST_F(LinkHooksTest, QuitDuringARequestClosesWithoutAskingOnceItHasUnwound)
{
    startSlowRead(1500);
    // The quit asks nothing, so unlike the close above no dialog is answered, and no box may
    // appear.
    QTimer::singleShot(50, form.get(), [&] { form->QuitWithoutAsking(); });
    bool closed = false;
    QObject::connect(form.get(), &TfrmMainForm::Closed, [&] { closed = true; });
    queue->tmrCheckQueueTimer();
    EXPECT_EQ(Wait::WaitUntil([&] { return closed; }, 5000), Wait::TWaitResult::Done);
    // Only the read's own entries appear: the quit adds none to the log and shows no exit dialog.
    EXPECT_EQ(log, (QStringList{"read", "read aborted"}));
    EXPECT_TRUE(ui->boxes.empty());
}

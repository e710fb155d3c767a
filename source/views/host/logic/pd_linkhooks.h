#pragma once
// What the frame (main window, exit dialog, options) needs of the Modbus master and the global
// access queue "MAIN", as hooks that start-up fills in once the master and the queue exist. A hook
// that is not set does nothing: the frame then runs without a device link (a request that
// would go through the queue runs at once).
#include <QObject>
#include <QString>
#include <functional>

// The master's link events, as the main window's status bar answers them.
struct TLinkStatusEvents
{
    std::function<void()> BeginWrite;      // a frame is being written
    std::function<void()> BeginRead;       // a response is being read
    std::function<void()> End;             // end of reading or writing
    std::function<void()> DataTransmitted; // every frame sent on the port
};

struct TLinkHooks
{
    // The main window hands over its handlers when it is created; connect them to the master's
    // OnBeginWrite, OnBeginRead, OnEndRead/OnEndWrite and OnDataTransmitted events. The
    // handlers stay safe to call after the window is gone.
    std::function<void(const TLinkStatusEvents&)> HookStatusEvents;
    // TdmAccessQueue.ImmediateAbortAccess of the global queue: sets the master's immediate-abort
    // flag and empties the queue.
    std::function<void()> ImmediateAbortAccess;
    // TdmAccessQueue.PerformAccess of the global queue: runs the request at once and returns
    // when it is done; raises EHMI_Abort when it was aborted. Argument 0, no session.
    std::function<void(QObject* owner, const QString& source, const QString& operation,
                       const std::function<void()>& callback, bool promptOnError)>
        PerformAccess;
    // TdmAccessQueue.ShutdownQueue of the global queue.
    std::function<void()> ShutdownQueue;
    // TdmAccessQueue.StampLastAccess of the global queue.
    std::function<void()> StampLastAccess;
    // Drops every queued request whose owner is this form (a view that was replaced).
    std::function<void(QObject* owner)> PurgeRequestsOf;
    // TpdModbus.CloseSessionAuto(Node 252, Addr CommandRegister, Command 60002), blocking.
    std::function<void()> CloseSessionAuto;
    // Releases the serial port of the master.
    std::function<void()> ReleasePort;
    // The master's COM number (0 when none is set).
    std::function<int()> PortNumber;
    // A device request is running (its wait keeps the event loop turning under the caller).
    std::function<bool()> RequestRunning;
    // TdmAccessQueue.OneExchangeBoundMs of the global queue: the longest a request of one
    // exchange waits on the device.
    std::function<int()> OneExchangeBoundMs;
};

// The hooks in force.
TLinkHooks& LinkHooks();
// Fills the hooks from the program's Modbus master and global access queue (start-up, once both
// exist); each hook does nothing once they are gone.
void ConnectLinkHooks();

// The hooks called safely: an unset hook does nothing (PerformAccess runs the callback).
namespace Link {
void ImmediateAbortAccess();
void PerformAccess(QObject* owner, const QString& source, const QString& operation,
                   const std::function<void()>& callback, bool promptOnError);
void ShutdownQueue();
void StampLastAccess();
void PurgeRequestsOf(QObject* owner);
void CloseSessionAuto();
void ReleasePort();
int PortNumber();
bool RequestRunning();
// 1000 ms when no queue is there.
int OneExchangeBoundMs();
} // namespace Link

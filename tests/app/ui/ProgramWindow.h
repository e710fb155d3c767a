#pragma once
// The program's main window as tests and benchmarks run it on the simulated device.
#include "Wait.h"
#include "dlg_CloseApp.h"
#include "dlg_CommError.h"
#include "dm_AccessQueue.h"
#include "frm_MainForm.h"
#include "header.h"
#include "modbus_startup.h"
#include "pd_linkhooks.h"
#include "pd_middletier.h"

#include <QCoreApplication>
#include <QTimer>

#include <functional>
#include <memory>

// Ends what was started of the program, in the order the program keeps: the global queue
// stopped, the main window and what it left for deferred deletion gone, then the dialogs, the
// link hooks, the middle tier and the master freed.
inline void EndProgramWindow(std::unique_ptr<TfrmMainForm>& form)
{
    if (AccessQueue) {
        AccessQueue->ImmediateAbortAccess();
        AccessQueue->ShutdownQueue();
    }
    QCoreApplication::processEvents();
    form.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    FreeCloseAppDialog();
    FreeCommErrorDialog();
    LinkHooks() = TLinkHooks{};
    FreeMiddleTier();
    FreeModbus();
}

// Waits, events flowing, for a condition; the simulator runs on its own thread, so a short timer
// keeps the wait looking.
inline bool WaitWithEvents(const std::function<bool()>& done, int ms)
{
    QTimer tick;
    tick.start(5);
    return Wait::WaitUntil(done, ms) == Wait::TWaitResult::Done;
}

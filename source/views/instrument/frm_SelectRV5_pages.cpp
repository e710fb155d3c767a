// The device view's queued callbacks that the pages in its slide-in panel serve: the live
// read-back of an output under test on the view's clock, and the main screen's "HA" button,
// which opens the hourly logs.
#include "frm_SelectRV5.h"

void TfrmSelectRV5::Queued_PollAnalogLive(QObject* Sender, TQueueArgument& Arg)
{
    if (TRv5PageHooks* test = PageHooks(dpTestAnalogOutput))
        test->PollLive(Sender, Arg);
}

void TfrmSelectRV5::Queued_PollPulseLive(QObject* Sender, TQueueArgument& Arg)
{
    if (TRv5PageHooks* test = PageHooks(dpTestPulseOutput))
        test->PollLive(Sender, Arg);
}

void TfrmSelectRV5::Queued_ShowHourlyLogs(QObject*, TQueueArgument&)
{
    if (TRv5PageHooks* logs = PageHooks(dpFlowArchive))
        logs->ShowHourlyLogs();
}

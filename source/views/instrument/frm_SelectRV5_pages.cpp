// The device view's queued callbacks that the pages in its slide-in panel serve: the live
// read-back of an output under test on the view's clock, and the main screen's "HA" button,
// which opens the hourly logs.
#include "frm_SelectRV5.h"

#include "frm_LogPages.h"
#include "pd_logpagehooks.h"
#include "pd_logrequests.h"
#include "pg_KFactorPagesInstall.h"
#include "pg_OutputTest.h"

void TfrmSelectRV5::Queued_PollAnalogLive(QObject* Sender, TQueueArgument& Arg)
{
    if (TpgTestAnalogOutput* test = AnalogOutputTestOf(*this))
        test->Queued_PollLive(Sender, Arg);
}

void TfrmSelectRV5::Queued_PollPulseLive(QObject* Sender, TQueueArgument& Arg)
{
    if (TpgTestPulseOutput* test = PulseOutputTestOf(*this))
        test->Queued_PollLive(Sender, Arg);
}

void TfrmSelectRV5::Queued_ShowHourlyLogs(QObject*, TQueueArgument&)
{
    if (TLogPages* logs = LogPagesOf(*this))
        logs->Requests().Queued_ShowHourlyLogs();
}

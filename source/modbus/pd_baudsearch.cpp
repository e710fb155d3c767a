#include "pd_baudsearch.h"

#include "Trace.h"
#include "UiService.h"
#include "WaitBoxes.h"
#include "app_info.h"
#include "header.h"
#include "pd_modbus.h"
#include "pd_modbusdevice.h"
#include "pd_modbusutils.h"
#include "pd_portsettings.h"
#include "pd_utils.h"

#include <QDeadlineTimer>

namespace {

// The three test reads: 100 registers each from here on.
constexpr int kTestReadStart = 32768;
constexpr int kTestReadCount = 100;
// A session close is retried this long: the device leaves a session by itself only after
// 10 s without traffic.
constexpr int kSessionCloseMs = 11000;

enum class TRateResult { Passed, Failed, Cancelled };

class TSearch
{
  public:
    TSearch(TpdModbus& master, TWaitBox2aDialog& wait, const TBaudSearchLink& link)
        : FMaster(master), FWait(wait), FLink(link)
    {
    }

    // One rate of the table at index: test, session, reads, close.
    TRateResult TryRate(int index)
    {
        const int rate = BaudRateTable[index];
        const int t = FLink.OptimalTimeout
                          ? OptimalResponseTimeout(SlowerIndex(index), FLink.BusDelay,
                                                   FLink.PowerMode, FLink.TimeoutExtend)
                          : FLink.FixedTimeout;
        // The device answers the test at the rate under test; silence means it cannot.
        const bool answered = FMaster.TestBaudRateWithTimeout(FLink.Node, FLink.CommandRegister,
                                                              kCmdTestBaudRate, index, rate, t, 0);
        Dot();
        if (FWait.Cancelled)
            return TRateResult::Cancelled;
        if (!answered)
            return TRateResult::Failed;
        TRateResult result = TRateResult::Passed;
        try {
            if (!FMaster.OpenBaudRateSessionWithTimeout(
                    FLink.Node, FLink.CommandRegister, kCmdOpenBaudSession, index, FLink.DeviceBaud,
                    rate, t + 500, FLink.Retries))
                result = TRateResult::Failed;
            else {
                Dot();
                const int v = OptimalResponseTimeout(index, FLink.BusDelay, FLink.PowerMode,
                                                     FLink.TimeoutExtend);
                for (int read = 0; read < 3 && result == TRateResult::Passed; ++read) {
                    if (FWait.Cancelled) {
                        result = TRateResult::Cancelled;
                        break;
                    }
                    Trace::Send(QStringLiteral("> Test read 100 registers - %1").arg(read + 1));
                    if (!FMaster.ReadRegisters_BlockingWithTimeout(
                            FLink.Node, kTestReadStart + read * kTestReadCount, kTestReadCount,
                            nullptr, v, FLink.Retries))
                        result = TRateResult::Failed;
                    else
                        Dot();
                }
            }
        } catch (...) {
            CloseSession(rate, t);
            throw;
        }
        CloseSession(rate, t);
        return result;
    }

    void Dot() { FWait.SetWaitMessage2(FWait.WaitMessage2() + u'.'); }

  private:
    // The time-out follows the slower of the rate under test and the device's own.
    int SlowerIndex(int index) const
    {
        return BaudRateTable[index] < FLink.DeviceBaud ? index : BaudRateToIndex(FLink.DeviceBaud);
    }

    // Whatever happened in the session, the device is sent back to its own rate; a close that
    // fails is tried again until it succeeds or the device has surely left the session itself.
    void CloseSession(int rate, int t)
    {
        const QDeadlineTimer deadline(kSessionCloseMs);
        for (;;) {
            try {
                if (FMaster.CloseBaudRateSessionWithTimeout(FLink.Node, FLink.CommandRegister,
                                                            kCmdCloseBaudSession, FLink.DeviceBaud,
                                                            rate, t + 500, FLink.Retries)) {
                    Dot();
                    return;
                }
            } catch (const EModbusError& e) {
                Trace::Send(QStringLiteral("> Close session: ") + e.message());
            }
            if (deadline.hasExpired())
                return;
            DelayWithMessages(50);
        }
    }

    TpdModbus& FMaster;
    TWaitBox2aDialog& FWait;
    const TBaudSearchLink& FLink;
};

} // namespace

TBaudSearchLink CurrentBaudSearchLink(const TpdModbus& master)
{
    TBaudSearchLink link;
    link.Node = ConnectedSlaveAddress;
    link.CommandRegister = CommandRegister;
    link.DeviceBaud = DeviceBaud;
    link.BusDelay = BusDelay;
    link.PowerMode = PowerMode;
    link.OptimalTimeout = OptimalTimeout;
    link.FixedTimeout = FixedTimeout;
    link.TimeoutExtend = TimeoutExtend;
    link.Retries = master.Retries();
    return link;
}

int SearchBestBaudRate(TpdModbus& master, TWaitBox2aDialog& wait, const TBaudSearchLink& link,
                       const TBaudSearchOptions& options)
{
    TRACE_METHOD("SearchBestBaudRate");
    const bool dispatchLogging = AppInfo && AppInfo->HasDebugKey(kSwitchDispatchLogging);
    const auto marker = [&](const QString& text) {
        if (!dispatchLogging)
            return;
        TDispatchLog& log = master.Port()->comModbus().DispatchLog();
        if (!log.Active())
            log.SetLogging(TDispatchLogging::dlAppend);
        log.AddMarker(text);
    };
    wait.SetShowCancel(options.ShowCancel);
    wait.ShowWaitEx(QStringLiteral("Auto-Negotiate Baud Rate"), QStringLiteral("Initializing"), {});
    struct TEnd
    {
        TWaitBox2aDialog& wait;
        ~TEnd()
        {
            wait.HideWait();
            wait.SetShowCancel(false);
        }
    } end{wait};
    marker(QStringLiteral("+++ %1 +++").arg(options.Name));
    if (options.CloseSessionsFirst) {
        master.CloseSessionAuto(kExpressNode, link.CommandRegister, kCmdCloseBaudSession);
        wait.SetWaitMessage(QStringLiteral("Negotiating best baud rate"));
    }

    TSearch search(master, wait, link);
    int index = int(BaudRateTable.size()) - 1;
    bool cancelled = false;
    for (; index >= 0; --index) {
        const int rate = BaudRateTable[index];
        master.SetBaud(link.DeviceBaud);
        wait.SetWaitMessage2(QStringLiteral("%1 baud").arg(rate));
        Trace::Send(QStringLiteral("> Trying %1 baud").arg(rate));
        if (wait.Cancelled) {
            cancelled = true;
            break;
        }
        TRateResult result = TRateResult::Failed;
        try {
            result = search.TryRate(index);
        } catch (const EModbusError& e) {
            Trace::Send(QStringLiteral("> %1 baud: ").arg(rate) + e.message());
        }
        if (result == TRateResult::Cancelled) {
            cancelled = true;
            break;
        }
        if (result == TRateResult::Passed) {
            wait.SetWaitMessage2(QStringLiteral("%1 baud - OK").arg(rate));
            UI().PlaySound(QStringLiteral("wavGetData"));
            DelayWithMessages(500);
            break;
        }
        wait.SetWaitMessage2(QStringLiteral("%1 baud - fail").arg(rate));
        UI().PlaySound(QStringLiteral("wavCommFail"));
        DelayWithMessages(500);
    }
    Trace::Send(QStringLiteral("> iTestBaudCode: %1").arg(index));
    master.SetBaud(link.DeviceBaud);
    DelayWithMessages(250);
    marker(QStringLiteral("+++ End %1 +++").arg(options.Name));
    if (cancelled)
        return kBaudSearchCancelled;
    return index >= 0 ? BaudRateTable[index] : kBaudSearchFailed;
}

#include "pd_transferprogress.h"

#include "Format.h"
#include "WaitBoxes.h"
#include "header.h"
#include "pd_modbus.h"

#include <algorithm>
#include <cmath>
#include <vector>

TLinkRate CurrentLinkRate()
{
    return {BaudSessionOpen, NegotiatedBaud, DeviceBaud};
}

namespace {
// Minutes count on past the hour, so a long transfer never shows a wrapped time.
void splitMinutes(qint64 ms, qint64& minutes, qint64& seconds)
{
    const qint64 total = std::max<qint64>(ms, 0) / 1000;
    minutes = total / 60;
    seconds = total % 60;
}
} // namespace

std::optional<QString> TransferStatusLine(const TTransferProgress& progress, qint64 elapsedMs,
                                          bool showRemainingTime, const TLinkRate& link)
{
    const QString prefix = link.SessionOpen ? QStringLiteral("auto ") : QString();
    const int baud = link.SessionOpen ? link.NegotiatedBaud : link.DeviceBaud;
    qint64 minutes = 0;
    qint64 seconds = 0;
    if (showRemainingTime) {
        if (progress.Done <= 0)
            return std::nullopt;
        const double remaining =
            double(progress.Total - progress.Done) * double(elapsedMs) / double(progress.Done);
        splitMinutes(qint64(remaining), minutes, seconds);
        return Format(QStringLiteral("%s remaining (%s%d baud)"),
                      Format(QStringLiteral("%d min %2.2d sec"), minutes, seconds), prefix, baud);
    }
    splitMinutes(elapsedMs, minutes, seconds);
    return Format(QStringLiteral("Elapsed time: %s (%s%d baud)"),
                  Format(QStringLiteral("%2.2d min:%2.2d sec"), minutes, seconds), prefix, baud);
}

int TransferPercent(const TTransferProgress& progress)
{
    if (progress.Total <= 0)
        return 0;
    const double percent = std::nearbyint(100.0 * progress.Done / progress.Total);
    return int(std::clamp(percent, 0.0, 100.0));
}

void ShowTransferProgress(TWaitBoxDialog& box, const TTransferProgress& progress,
                          const QDateTime& startTime)
{
    const qint64 elapsed = startTime.msecsTo(QDateTime::currentDateTime());
    if (const auto line =
            TransferStatusLine(progress, elapsed, ShowRemainingTime, CurrentLinkRate()))
        box.SetStatusMessage2(*line);
    box.SetProgress(TransferPercent(progress));
}

namespace {
// The scopes alive now, outermost first (all masters: the program runs on one thread).
std::vector<const TProgressHandlerScope*>& scopes()
{
    static std::vector<const TProgressHandlerScope*> stack;
    return stack;
}
} // namespace

TProgressHandlerScope::TProgressHandlerScope(TpdModbusCore& master,
                                             std::function<void(const TTransferProgress&)> handler)
    : FMaster(master)
{
    scopes().push_back(this);
    FListener = FMaster.OnProgress.Listen(
        [this, handler = std::move(handler)](QObject*, int segment, int total, int done) {
            if (innermost())
                handler(TTransferProgress{segment, done, total});
        });
}

TProgressHandlerScope::~TProgressHandlerScope()
{
    auto& stack = scopes();
    stack.erase(std::remove(stack.begin(), stack.end(), this), stack.end());
}

bool TProgressHandlerScope::innermost() const
{
    const auto& stack = scopes();
    for (auto it = stack.rbegin(); it != stack.rend(); ++it)
        if (&(*it)->FMaster == &FMaster)
            return *it == this;
    return false;
}

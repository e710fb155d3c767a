/*
 * Implements the part of the serial component that does not depend on the port. Setters store the
 * line settings and pass them to the Do hooks only while the port is open. Writes pass through the
 * dispatch log to DoWrite, and received bytes collect in FInbox until ReadAll takes them. FHold
 * counts the WriteAndWait calls in progress: while it is above zero, DeliverBytes only stores
 * bytes, and the last call to finish posts the data-available notice.
 */
#include "SerialComponent.h"

#include "Guarded.h"
#include "Wait.h"
#include "app_info.h"
#include "hdr_modbus.h"
#include "pd_modbusutils.h"

#include <algorithm>
#include <cmath>

// IO, and any value outside the named kinds, falls through to EPortIOError.
std::exception_ptr MakePortError(TPortErrorKind kind, const QString& message)
{
    switch (kind) {
    case TPortErrorKind::NotFound:
        return std::make_exception_ptr(EPortNotFound(message));
    case TPortErrorKind::InUse:
        return std::make_exception_ptr(EPortInUse(message));
    case TPortErrorKind::NoPermission:
        return std::make_exception_ptr(EPortNoPermission(message));
    case TPortErrorKind::NotSerial:
        return std::make_exception_ptr(EPortNotSerial(message));
    case TPortErrorKind::IO:
        break;
    }
    return std::make_exception_ptr(EPortIOError(message));
}

void RaisePortError(TPortErrorKind kind, const QString& message)
{
    std::rethrow_exception(MakePortError(kind, message));
}

TSerialComponent::~TSerialComponent() = default;

QString TSerialComponent::DevicePath() const
{
    // An explicit map wins. Otherwise a temporary map is built from the settings file, or from an
    // empty name when AppInfo is null.
    if (FPortMap)
        return FPortMap->DevicePath(FComNumber);
    return TComPortMap(AppInfo ? AppInfo->IniFileName() : QString()).DevicePath(FComNumber);
}

void TSerialComponent::SetBaud(int baud)
{
    FSettings.Baud = baud;
    if (IsOpen())
        DoApplySettings(FSettings);
}

void TSerialComponent::SetDataBits(int bits)
{
    FSettings.DataBits = bits;
    if (IsOpen())
        DoApplySettings(FSettings);
}

void TSerialComponent::SetParity(int parity)
{
    FSettings.Parity = parity;
    if (IsOpen())
        DoApplySettings(FSettings);
}

void TSerialComponent::SetStopBits(int bits)
{
    FSettings.StopBits = bits;
    if (IsOpen())
        DoApplySettings(FSettings);
}

void TSerialComponent::SetRS485Mode(bool on)
{
    FRS485 = on;
    if (IsOpen())
        DoSetRS485Mode(on);
}

void TSerialComponent::Open()
{
    if (IsOpen())
        return;
    // This check fails with NotFound before any lookup or DoOpen runs.
    if (FComNumber < 1 || FComNumber > TComPortMap::MaxComNumber)
        RaisePortError(TPortErrorKind::NotFound,
                       QStringLiteral("COM %1: no such port").arg(FComNumber));
    const QString path = DevicePath();
    // Bytes left over from an earlier session are dropped before the port opens.
    FInbox.clear();
    DoOpen(path);
}

void TSerialComponent::Close()
{
    if (IsOpen())
        DoClose();
}

void TSerialComponent::FlushInBuffer()
{
    FInbox.clear();
    if (IsOpen())
        DoFlush(true, false);
}

void TSerialComponent::FlushOutBuffer()
{
    if (IsOpen())
        DoFlush(false, true);
}

void TSerialComponent::Write(const QByteArray& data, TWriteDone done, int delayMs)
{
    if (!IsOpen())
        Open();
    FDispatchLog.LogBytes("TX", data);
    // The pre-send delay is clamped to the range 0 to 65535 ms.
    DoWrite(data, std::clamp(delayMs, 0, 65535), std::move(done));
}

void TSerialComponent::WriteAndWait(const QByteArray& data)
{
    struct TState
    {
        bool done = false;
        std::exception_ptr error;
    };
    auto state = std::make_shared<TState>();
    ++FHold;
    // The hold is released in a destructor, so it also ends when Write or the rethrow raises. The
    // last release posts a notice for bytes that arrived during the write.
    struct TRelease
    {
        TSerialComponent* self;
        ~TRelease()
        {
            if (--self->FHold == 0 && !self->FInbox.isEmpty())
                self->notifyAvailable();
        }
    } release{this};
    Write(data, [state](std::exception_ptr error) {
        state->done = true;
        state->error = error;
    });
    // A frame needs its own time on the line; a second on top covers the thread hand-overs.
    const double frameMs = data.size() * CharTimeMs(FSettings.Baud, FSettings.BitsPerChar() + 1);
    // The budget is twice the frame time plus 2000 ms. For example, a frame time of 9.2 ms gives
    // ceil(18.4) + 2000 = 2019 ms.
    const int budget = int(std::ceil(2 * frameMs)) + 2000;
    Wait::WaitUntil([&] { return state->done; }, budget);
    if (state->error)
        std::rethrow_exception(state->error);
    // A wait that ends without done is an error, unless it ended because of a shutdown.
    if (!state->done && !Wait::ShutdownRequested())
        RaisePortError(TPortErrorKind::IO,
                       QStringLiteral("%1: the port did not finish writing").arg(DevicePath()));
}

QByteArray TSerialComponent::ReadAll()
{
    QByteArray out;
    // The swap hands over the inbox and leaves it empty.
    out.swap(FInbox);
    return out;
}

void TSerialComponent::DeliverBytes(const QByteArray& bytes)
{
    if (bytes.isEmpty())
        return;
    FDispatchLog.LogBytes("RX", bytes);
    FInbox.append(bytes);
    // During WriteAndWait the bytes only wait; the notice comes when the hold ends.
    if (FHold == 0)
        notifyAvailable();
}

void TSerialComponent::notifyAvailable()
{
    // Always from a fresh event-loop turn: the owner may be deep inside its own send.
    if (FNotifyPosted)
        return;
    // The flag is cleared only inside the queued call, so any number of deliveries leave at most
    // one call pending.
    FNotifyPosted = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            FNotifyPosted = false;
            // These are rechecked when the call runs, because a hold begun meanwhile, a ReadAll or
            // a missing handler each cancel this notice.
            if (FHold > 0 || FInbox.isEmpty() || !OnTriggerAvail)
                return;
            // The count is the inbox size at the moment the call runs, so it includes every
            // delivery coalesced into it.
            guarded([this] { OnTriggerAvail(int(FInbox.size())); });
        },
        Qt::QueuedConnection);
}

void TSerialComponent::ReportFailure(std::exception_ptr error)
{
    // Without a handler, the failure is dropped here.
    if (OnPortFailure)
        guarded([&] { OnPortFailure(error); });
}

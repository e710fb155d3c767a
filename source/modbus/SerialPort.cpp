#include "SerialPort.h"

#include "Guarded.h"
#include "Trace.h"
#include "Wait.h"
#include "pd_modbusutils.h"
#include "pd_porterrors.h"

#include <QDeadlineTimer>
#include <QFileInfo>
#include <QSerialPort>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <functional>
#include <linux/serial.h>
#include <map>
#include <mutex>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <termios.h>
#include <time.h>

namespace {
std::mutex gObserverMutex;
std::map<int, TSerialPort::TWriteObserver>& observers()
{
    static std::map<int, TSerialPort::TWriteObserver> map;
    return map;
}
int gNextObserver = 1;

QSerialPort::Parity qtParity(int parity)
{
    switch (parity) {
    case 1:
        return QSerialPort::OddParity;
    case 2:
        return QSerialPort::EvenParity;
    case 3:
        return QSerialPort::MarkParity;
    case 4:
        return QSerialPort::SpaceParity;
    default:
        return QSerialPort::NoParity;
    }
}
} // namespace

// Lives on the I/O thread; every method runs there.
class TSerialWorker : public QObject
{
  public:
    explicit TSerialWorker(TSerialPort* owner) : FOwner(owner) {}

    // Hands a piece of work back to the GUI thread.
    template <class F> void reply(F&& f)
    {
        QMetaObject::invokeMethod(FOwner, std::forward<F>(f), Qt::QueuedConnection);
    }
    void trace(const QString& line)
    {
        reply([line] { Trace::Send(line); });
    }

    // Empty on success, else the failure's kind and message.
    std::optional<std::pair<TPortErrorKind, QString>> open(const QString& path,
                                                           const TLineSettings& line, bool rs485)
    {
        FPath = path;
        FFaultRun = 0;
        FPort = std::make_unique<QSerialPort>();
        FPort->setPortName(path);
        if (!FPort->open(QIODevice::ReadWrite)) {
            const QString why = FPort->errorString();
            FPort.reset();
            return DiagnoseOpenFailure(path, why);
        }
        FPort->setFlowControl(QSerialPort::NoFlowControl);
        apply(line);
        if (FPort) {
            FPort->setRequestToSend(false); // the line starts with RTS off (refused on a pty)
            if (FPort)
                FPort->clearError();
        }
        if (!FPort)
            return std::make_pair(TPortErrorKind::IO,
                                  QStringLiteral("Cannot open %1: the port was lost").arg(path));
        setRS485(rs485);
        QObject::connect(FPort.get(), &QSerialPort::readyRead, this, [this] { readAvailable(); });
        QObject::connect(FPort.get(), &QSerialPort::errorOccurred, this,
                         [this](QSerialPort::SerialPortError e) {
                             if (e == QSerialPort::ResourceError || e == QSerialPort::ReadError)
                                 portFault();
                         });
        return std::nullopt;
    }

    void close()
    {
        if (FPort) {
            FPort->disconnect(this);
            FPort->close();
            FPort.reset();
        }
    }

    void apply(const TLineSettings& line)
    {
        FLine = line;
        if (!FPort)
            return;
        // A refused setting may be reported as a port error whose handler closes the port, so
        // the port is looked at again after every step.
        const std::pair<const char*, std::function<bool(QSerialPort&)>> steps[] = {
            {"baud rate", [&](QSerialPort& p) { return p.setBaudRate(line.Baud); }},
            {"data bits",
             [&](QSerialPort& p) { return p.setDataBits(QSerialPort::DataBits(line.DataBits)); }},
            {"parity", [&](QSerialPort& p) { return p.setParity(qtParity(line.Parity)); }},
            {"stop bits",
             [&](QSerialPort& p) {
                 return p.setStopBits(line.StopBits == 2 ? QSerialPort::TwoStop
                                                         : QSerialPort::OneStop);
             }},
        };
        for (const auto& [what, step] : steps) {
            if (!FPort)
                return;
            if (step(*FPort) || !FPort)
                continue;
            // A pseudo-terminal refuses parity and modem-line settings: not a port fault.
            trace(QStringLiteral("%1: %2 not applied: %3")
                      .arg(FPath, QLatin1String(what), FPort->errorString()));
            FPort->clearError();
        }
    }

    void setRS485(bool on)
    {
        FRtsAroundWrite = false;
        if (!FPort)
            return;
        serial_rs485 rs{};
        const int fd = int(FPort->handle());
        const bool haveKernel = ::ioctl(fd, TIOCGRS485, &rs) == 0;
        if (haveKernel) {
            if (on)
                rs.flags = (rs.flags | SER_RS485_ENABLED | SER_RS485_RTS_ON_SEND) &
                           ~std::uint32_t(SER_RS485_RTS_AFTER_SEND);
            else
                rs.flags &= ~std::uint32_t(SER_RS485_ENABLED);
            if (::ioctl(fd, TIOCSRS485, &rs) == 0)
                return;
        }
        if (!on)
            return;
        const QString kernelWhy = QString::fromLocal8Bit(std::strerror(errno));
        // As with the settings, a refusal may have closed a port that went away meanwhile.
        const bool rtsWorks = FPort->setRequestToSend(false);
        if (!FPort)
            return;
        if (rtsWorks) {
            FRtsAroundWrite = true;
            trace(QStringLiteral("%1: RS-485 mode by RTS around each write (driver: %2)")
                      .arg(FPath, kernelWhy));
            return;
        }
        trace(QStringLiteral("%1: RS-485 mode not available: %2").arg(FPath, FPort->errorString()));
        FPort->clearError();
    }

    void flush(bool input, bool output)
    {
        if (!FPort)
            return;
        if (input)
            FPort->clear(QSerialPort::Input);
        if (output && FPort)
            FPort->clear(QSerialPort::Output);
    }

    // Empty when the bytes have left the port.
    std::optional<QString> write(const QByteArray& data, int delayMs)
    {
        if (delayMs > 0) {
            // Timed here, in line with the other commands, to a fraction of a millisecond.
            timespec ts{delayMs / 1000, long(delayMs % 1000) * 1000000};
            while (::clock_nanosleep(CLOCK_MONOTONIC, 0, &ts, &ts) == EINTR) {
            }
        }
        {
            // Called under the lock, so that an observer removed is never called again.
            std::lock_guard lock(gObserverMutex);
            for (auto& [id, o] : observers())
                o(FPath, data, FLine);
        }
        if (!FPort)
            return QStringLiteral("%1: the port is not open").arg(FPath);
        if (FRtsAroundWrite)
            FPort->setRequestToSend(true);
        std::optional<QString> failure;
        if (!FPort) {
            failure = QStringLiteral("%1: the port was lost while writing").arg(FPath);
        } else if (FPort->write(data) != data.size()) {
            failure = QStringLiteral("Write error on %1: %2").arg(FPath, portError());
        } else {
            const double ms = data.size() * CharTimeMs(FLine.Baud, FLine.BitsPerChar() + 1);
            const QDeadlineTimer deadline(int(std::ceil(2 * ms)) + 1000);
            while (FPort && FPort->bytesToWrite() > 0) {
                if (!FPort->waitForBytesWritten(
                        int(std::max<qint64>(1, deadline.remainingTime())))) {
                    failure = QStringLiteral("Write error on %1: %2")
                                  .arg(FPath, deadline.hasExpired()
                                                  ? QStringLiteral("the write timed out")
                                                  : portError());
                    break;
                }
            }
            // Wait until the last byte has left the UART, so that what follows (a baud
            // change, RTS off) cannot cut the frame short.
            if (!failure && FPort)
                while (::tcdrain(int(FPort->handle())) == -1 && errno == EINTR) {
                }
        }
        if (FRtsAroundWrite && FPort)
            FPort->setRequestToSend(false);
        if (!FPort && !failure)
            failure = QStringLiteral("%1: the port was lost while writing").arg(FPath);
        return failure;
    }

    int descriptor() const { return FPort ? int(FPort->handle()) : -1; }

  private:
    // The port's error text. A failing call may have reported an error whose handler closed
    // the port meanwhile, so the port is looked at again.
    QString portError() const
    {
        return FPort ? FPort->errorString() : QStringLiteral("the port was closed");
    }

    void readAvailable()
    {
        if (!FPort)
            return;
        const QByteArray bytes = FPort->readAll();
        if (bytes.isEmpty())
            return;
        FFaultRun = 0;
        TSerialPort* owner = FOwner;
        // Bytes read before an input flush reach the GUI thread after it was asked for: they
        // belong to what the flush discards.
        reply([owner, bytes] {
            if (owner->FInputFlushes == 0)
                owner->DeliverBytes(bytes);
        });
    }

    // A read that returned nothing is reported as a read error, or as a resource error, with
    // whatever error code an earlier call on this thread left behind ("Resource temporarily
    // unavailable" is a common one). It happens on a healthy line: a write waits for its bytes
    // to leave and takes the bytes that arrive meanwhile, and the data-available notice already
    // queued then finds none. So one fault never ends the line: it is lost when its device is
    // gone or hung up, or when its reads keep failing with no byte read between them.
    void portFault()
    {
        if (!FPort)
            return;
        const QString why = FPort->errorString();
        if (lineGone()) {
            lost(QStringLiteral("the line was closed or unplugged (%1)").arg(why));
            return;
        }
        // A stale fault comes at most once per queued notice, and the bytes that the write took
        // are read before the next one, so a healthy line never strings many together. A driver
        // that fails every read (EIO) on a descriptor that stays readable and never hangs up
        // brings one on every turn of this thread's loop. The bound is a count, not a time:
        // such faults come microseconds apart, so any short time would still let thousands by,
        // and a count holds the same on a slow machine as on a fast one.
        if (++FFaultRun >= kFaultRunLimit) {
            lost(QStringLiteral("the line fails every read (%1)").arg(why));
            return;
        }
        FPort->clearError();
        trace(QStringLiteral("%1: the port reported \"%2\"; the line is still there")
                  .arg(FPath, why));
        // A resource error also stops the port's data-available notices; a read starts them
        // again, and takes anything that came meanwhile.
        readAvailable();
    }

    bool lineGone() const
    {
        if (!FPort || !QFileInfo::exists(FPath))
            return true;
        pollfd p{int(FPort->handle()), POLLIN, 0};
        int n;
        while ((n = ::poll(&p, 1, 0)) == -1 && errno == EINTR) {
        }
        return n < 0 || (p.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0;
    }

    void lost(const QString& why)
    {
        const QString message = QStringLiteral("I/O error on %1: %2").arg(FPath, why);
        if (FPort) {
            FPort->disconnect(this);
            FPort->close();
            // Deleted later: this runs inside the port's own signal.
            FPort.release()->deleteLater();
        }
        TSerialPort* owner = FOwner;
        reply([owner, message] { owner->portFailed(TPortErrorKind::IO, message); });
    }

    // Faults in a row that end the line; see portFault.
    static constexpr int kFaultRunLimit = 8;

    TSerialPort* FOwner;
    std::unique_ptr<QSerialPort> FPort;
    QString FPath;
    TLineSettings FLine;
    bool FRtsAroundWrite = false;
    int FFaultRun = 0; // port faults since a byte was last read
};

int TSerialPort::AddWriteObserver(TWriteObserver observer)
{
    std::lock_guard lock(gObserverMutex);
    const int id = gNextObserver++;
    observers()[id] = std::move(observer);
    return id;
}

void TSerialPort::RemoveWriteObserver(int id)
{
    std::lock_guard lock(gObserverMutex);
    observers().erase(id);
}

TSerialPort::TSerialPort() : FWorker(std::make_unique<TSerialWorker>(this))
{
    FThread.setObjectName(QStringLiteral("serial I/O"));
    FWorker->moveToThread(&FThread);
    FThread.start();
    // Fine timer slack on the I/O thread: pre-send delays are timed there.
    post([] { ::prctl(PR_SET_TIMERSLACK, 1UL, 0, 0, 0); });
}

TSerialPort::~TSerialPort()
{
    // The port is closed on its own thread, then the thread ends; the join is bounded by the
    // longest write, which is bounded itself.
    TSerialWorker* worker = FWorker.get();
    QMetaObject::invokeMethod(
        worker,
        [worker] {
            worker->close();
            QThread::currentThread()->quit();
        },
        Qt::QueuedConnection);
    FThread.wait();
}

template <class F> void TSerialPort::post(F&& command)
{
    QMetaObject::invokeMethod(FWorker.get(), std::forward<F>(command), Qt::QueuedConnection);
}

void TSerialPort::DoOpen(const QString& path)
{
    struct TResult
    {
        bool done = false;
        std::optional<std::pair<TPortErrorKind, QString>> failure;
    };
    auto result = std::make_shared<TResult>();
    TSerialWorker* worker = FWorker.get();
    const TLineSettings line = Settings();
    const bool rs485 = RS485Mode();
    post([worker, result, path, line, rs485] {
        auto failure = worker->open(path, line, rs485);
        worker->reply([result, failure] {
            result->failure = failure;
            result->done = true;
        });
    });
    Wait::WaitUntil([&] { return result->done; }, 10000);
    if (!result->done)
        RaisePortError(TPortErrorKind::IO, QStringLiteral("Cannot open %1: no answer").arg(path));
    if (result->failure)
        RaisePortError(result->failure->first, result->failure->second);
    FOpen = true;
    FPath = path;
}

void TSerialPort::DoClose()
{
    FOpen = false;
    auto done = std::make_shared<bool>(false);
    TSerialWorker* worker = FWorker.get();
    post([worker, done] {
        worker->close();
        worker->reply([done] { *done = true; });
    });
    Wait::WaitUntil([&] { return *done; }, 5000);
}

void TSerialPort::WithDescriptor(const std::function<void(int descriptor)>& f)
{
    auto done = std::make_shared<bool>(false);
    TSerialWorker* worker = FWorker.get();
    post([worker, done, f] {
        f(worker->descriptor());
        worker->reply([done] { *done = true; });
    });
    Wait::WaitUntil([&] { return *done; }, 5000);
}

void TSerialPort::DoApplySettings(const TLineSettings& settings)
{
    TSerialWorker* worker = FWorker.get();
    post([worker, settings] { worker->apply(settings); });
}

void TSerialPort::DoSetRS485Mode(bool on)
{
    TSerialWorker* worker = FWorker.get();
    post([worker, on] { worker->setRS485(on); });
}

void TSerialPort::DoFlush(bool input, bool output)
{
    TSerialWorker* worker = FWorker.get();
    TSerialPort* self = this;
    if (input)
        ++FInputFlushes;
    post([worker, self, input, output] {
        worker->flush(input, output);
        if (input)
            worker->reply([self] { --self->FInputFlushes; });
    });
}

void TSerialPort::DoWrite(const QByteArray& data, int delayMs, TWriteDone done)
{
    TSerialWorker* worker = FWorker.get();
    TSerialPort* self = this;
    post([worker, self, data, delayMs, done = std::move(done)] {
        const auto failure = worker->write(data, delayMs);
        worker->reply([self, failure, done] {
            std::exception_ptr error;
            if (failure)
                error = MakePortError(TPortErrorKind::IO, *failure);
            if (done)
                guarded([&] { done(error); });
            else if (error)
                self->ReportFailure(error);
        });
    });
}

void TSerialPort::portFailed(TPortErrorKind kind, const QString& message)
{
    FOpen = false;
    Trace::SendError(message);
    ReportFailure(MakePortError(kind, message));
}

#pragma once
// The serial component on a real port: our wrapper of QSerialPort. The port lives on an I/O
// thread of its own that runs the port's commands strictly in order (open, settings, RTS on,
// write, drain, RTS off, flush, close) and hands received bytes to the GUI thread; no program
// data is shared with it. The GUI thread never blocks in a system call: where it needs a
// result (open, close, a written frame) it waits through the one wait primitive, so Cancel and
// the abort flags keep working while a slow frame drains. A frame always leaves at the settings
// in force when it was written; a baud change takes effect after it has left.
//
// RS-485 mode asks the driver to raise RTS while sending (TIOCSRS485); where the driver cannot,
// RTS is raised around each write; where that fails too (a pseudo-terminal), a trace line says
// so. Parity and modem-line calls that a pseudo-terminal refuses are not port faults.
#include "SerialComponent.h"

#include <QThread>
#include <functional>
#include <memory>

class TSerialWorker;

class TSerialPort final : public TSerialComponent
{
    Q_OBJECT
  public:
    TSerialPort();
    // Closes the port and ends the I/O thread.
    ~TSerialPort() override;

    bool IsOpen() const override { return FOpen; }

    // Sees every block of bytes just before it goes out, on the I/O thread: the device path,
    // the bytes and the line settings they leave with. The simulated device learns each frame's
    // baud rate here.
    using TWriteObserver = std::function<void(const QString& path, const QByteArray& bytes,
                                              const TLineSettings& line)>;
    static int AddWriteObserver(TWriteObserver observer);
    static void RemoveWriteObserver(int id);

    // Runs f on the I/O thread, between two turns of its event loop, with the open port's
    // descriptor (-1 when the port is closed), and returns once it has run. Tests put another
    // file behind the port with it, as a failing driver would.
    void WithDescriptor(const std::function<void(int descriptor)>& f);

  protected:
    void DoOpen(const QString& path) override;
    void DoClose() override;
    void DoApplySettings(const TLineSettings& settings) override;
    void DoSetRS485Mode(bool on) override;
    void DoFlush(bool input, bool output) override;
    void DoWrite(const QByteArray& data, int delayMs, TWriteDone done) override;

  private:
    friend class TSerialWorker;
    template <class F> void post(F&& command);
    void portFailed(TPortErrorKind kind, const QString& message);

    QThread FThread;
    std::unique_ptr<TSerialWorker> FWorker;
    bool FOpen = false;
    QString FPath;
    int FInputFlushes = 0; // input flushes asked for and not yet done on the I/O thread
};

#pragma once
// The serial-port component as the port data module sees it: a COM number, the line settings,
// open and close, buffer flushes, an RS-485 mode (RTS raised while transmitting), ordered writes
// and a data-available event on the GUI thread. TSerialPort drives a real port; tests put a
// scripted link in its place.
//
// Received bytes wait in an inbox until the owner reads them. While WriteAndWait waits for its
// bytes to leave, the data-available event is held back and fires afterwards, so a quick answer
// never reaches the owner before it has finished sending.
#include "ComPortMap.h"
#include "DispatchLog.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>

struct TLineSettings
{
    int Baud = 9600;
    int DataBits = 8;
    int Parity = 0; // 0..4: none, odd, even, mark, space
    int StopBits = 1;
    // Start bit, data bits, parity bit and stop bits.
    int BitsPerChar() const { return 1 + DataBits + (Parity ? 1 : 0) + StopBits; }
    bool operator==(const TLineSettings&) const = default;
};

class TSerialComponent : public QObject
{
    Q_OBJECT
  public:
    // Runs on the GUI thread once the bytes have left the port, or with the port error.
    using TWriteDone = std::function<void(std::exception_ptr error)>;

    ~TSerialComponent() override;

    int ComNumber() const { return FComNumber; }
    // Takes effect at the next open.
    void SetComNumber(int number) { FComNumber = number; }
    // Where COM numbers are looked up; by default the program's settings file.
    void SetPortMap(std::shared_ptr<TComPortMap> map) { FPortMap = std::move(map); }
    // The device path of ComNumber (empty for none).
    QString DevicePath() const;

    const TLineSettings& Settings() const { return FSettings; }
    int Baud() const { return FSettings.Baud; }
    int DataBits() const { return FSettings.DataBits; }
    int Parity() const { return FSettings.Parity; }
    int StopBits() const { return FSettings.StopBits; }
    // An open port switches once the bytes already written have left at the old settings.
    void SetBaud(int baud);
    void SetDataBits(int bits);
    void SetParity(int parity);
    void SetStopBits(int bits);
    bool RS485Mode() const { return FRS485; }
    void SetRS485Mode(bool on);

    // Raises EPortNotFound, EPortInUse or EPortIOError naming the device path and the reason.
    void Open();
    void Close();
    virtual bool IsOpen() const = 0;
    void FlushInBuffer();
    void FlushOutBuffer();

    // Writes in order after everything written before, delayMs after the line is free (the
    // pre-send delay, timed where the port's commands run); a closed port is opened first (which
    // may raise). done, when given, runs once the bytes have left.
    void Write(const QByteArray& data, TWriteDone done = {}, int delayMs = 0);
    // Writes and waits, with events flowing, until the bytes have left; raises the port error.
    void WriteAndWait(const QByteArray& data);

    QByteArray ReadAll();

    // Bytes are waiting (their count); runs on the GUI thread.
    std::function<void(int count)> OnTriggerAvail;
    // The port failed while no call was waiting for it (unplugged, a failed background write).
    std::function<void(std::exception_ptr error)> OnPortFailure;

    TDispatchLog& DispatchLog() { return FDispatchLog; }

  protected:
    virtual void DoOpen(const QString& path) = 0;
    virtual void DoClose() = 0;
    virtual void DoApplySettings(const TLineSettings& settings) = 0;
    virtual void DoSetRS485Mode(bool on) = 0;
    virtual void DoFlush(bool input, bool output) = 0;
    virtual void DoWrite(const QByteArray& data, int delayMs, TWriteDone done) = 0;

    // Implementations hand over received bytes and background failures here (GUI thread).
    void DeliverBytes(const QByteArray& bytes);
    void ReportFailure(std::exception_ptr error);

  private:
    void notifyAvailable();

    int FComNumber = 0;
    TLineSettings FSettings;
    bool FRS485 = false;
    std::shared_ptr<TComPortMap> FPortMap;
    QByteArray FInbox;
    int FHold = 0;
    bool FNotifyPosted = false;
    TDispatchLog FDispatchLog;
};

// The exception a port error of the given device becomes.
enum class TPortErrorKind { NotFound, InUse, NoPermission, NotSerial, IO };
std::exception_ptr MakePortError(TPortErrorKind kind, const QString& message);
[[noreturn]] void RaisePortError(TPortErrorKind kind, const QString& message);

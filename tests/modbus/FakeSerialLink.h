#pragma once
// A scripted serial link for unit tests of the port data module and the master: it records
// every write with the baud rate it left at and answers through OnFrame, which may hand back
// bytes at once, later or in pieces. Port failures are scripted too.
#include "SerialComponent.h"
#include "TraceRecorder.h"
#include "pd_modbusutils.h"

#include <QStringList>
#include <QTimer>
#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

class TFakeSerialLink : public TSerialComponent
{
  public:
    struct TWrite
    {
        QByteArray Bytes;
        int Baud;
        int DelayMs;
    };
    std::vector<TWrite> Writes;
    // Called for every write (the frame with its CRC, a preamble, filler bytes).
    std::function<void(TFakeSerialLink&, const QByteArray& written)> OnWrite;

    int Opens = 0;
    int OpenFailures = 0; // the next this many opens fail
    TPortErrorKind OpenFailureKind = TPortErrorKind::NotFound;
    int WriteFailuresAfter = -1; // writes from this index on fail (-1: none)

    bool IsOpen() const override { return FOpen; }

    // Received bytes, now or after delayMs.
    void Deliver(const QByteArray& bytes) { DeliverBytes(bytes); }
    void DeliverLater(const QByteArray& bytes, int delayMs = 0)
    {
        QTimer::singleShot(delayMs, this, [this, bytes] { DeliverBytes(bytes); });
    }
    // The port disappears (an unplugged adapter).
    void Vanish()
    {
        FOpen = false;
        ReportFailure(MakePortError(TPortErrorKind::IO, QStringLiteral("I/O error on /dev/fake")));
    }
    std::vector<QByteArray> WrittenFrames() const
    {
        std::vector<QByteArray> out;
        for (const auto& w : Writes)
            out.push_back(w.Bytes);
        return out;
    }

  protected:
    void DoOpen(const QString& path) override
    {
        ++Opens;
        if (OpenFailures > 0) {
            --OpenFailures;
            RaisePortError(OpenFailureKind, QStringLiteral("Cannot open %1: scripted").arg(path));
        }
        FOpen = true;
    }
    void DoClose() override { FOpen = false; }
    void DoApplySettings(const TLineSettings&) override {}
    void DoSetRS485Mode(bool) override {}
    void DoFlush(bool, bool) override {}
    void DoWrite(const QByteArray& data, int delayMs, TWriteDone done) override
    {
        const bool fail = WriteFailuresAfter >= 0 && int(Writes.size()) >= WriteFailuresAfter;
        Writes.push_back({data, Baud(), delayMs});
        QTimer::singleShot(delayMs, this, [this, fail, done] {
            std::exception_ptr error;
            if (fail)
                error = MakePortError(TPortErrorKind::IO,
                                      QStringLiteral("Write error on /dev/fake: scripted"));
            if (done)
                done(error);
            else if (error)
                ReportFailure(error);
        });
        if (!fail && OnWrite)
            OnWrite(*this, data);
    }

  private:
    bool FOpen = false;
};

// A fake link on COM 1 that knows no ports of the machine.
inline std::unique_ptr<TFakeSerialLink> MakeFakeLink()
{
    auto link = std::make_unique<TFakeSerialLink>();
    link->SetPortMap(
        std::make_shared<TComPortMap>(QString(), [] { return std::vector<TSystemPort>{}; }));
    link->SetComNumber(1);
    return link;
}

// A frame with its CRC, from bytes.
inline QByteArray WithCrc(std::initializer_list<int> bytes)
{
    QByteArray frame;
    for (int b : bytes)
        frame.append(char(b));
    return AppendCrc16(frame);
}

// A device behind the fake link that answers $03 and $10 from its registers; Reply may alter
// (or drop) each answer before it goes back.
struct TFakeDevice
{
    std::map<int, std::uint16_t> Registers;
    bool A16 = false;
    int DelayMs = 0;
    std::function<QByteArray(const QByteArray& reply)> Reply; // empty result: silence
    std::vector<QByteArray> Requests;

    void Attach(TFakeSerialLink& link)
    {
        link.OnWrite = [this](TFakeSerialLink& l, const QByteArray& frame) { handle(l, frame); };
    }

    void handle(TFakeSerialLink& link, const QByteArray& frame)
    {
        const int header = A16 ? 2 : 1;
        if (frame.size() < header + 5 || !IsResponseCrcOK(frame))
            return; // fillers, preambles
        Requests.push_back(frame);
        auto word = [&](int at) {
            return std::uint8_t(frame[at]) << 8 | std::uint8_t(frame[at + 1]);
        };
        const int fn = std::uint8_t(frame[header]);
        const int start = word(header + 1);
        const int count = word(header + 3);
        QByteArray pdu(1, char(fn));
        if (fn == 0x03) {
            pdu.append(char(2 * count));
            for (int i = 0; i < count; ++i) {
                const std::uint16_t v = Registers[start + i];
                pdu.append(char(v >> 8));
                pdu.append(char(v & 0xFF));
            }
        } else if (fn == 0x10) {
            for (int i = 0; i < count; ++i)
                Registers[start + i] = std::uint16_t(word(header + 6 + 2 * i));
            pdu.append(frame.mid(header + 1, 4));
        } else {
            return;
        }
        QByteArray reply = AppendCrc16(frame.left(header) + pdu);
        if (Reply)
            reply = Reply(reply);
        if (!reply.isEmpty())
            link.DeliverLater(reply, DelayMs);
    }
};

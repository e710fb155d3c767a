#include "FakeSerialLink.h"
#include "Trace.h"
#include "Wait.h"
#include "dm_portbase.h"

#include <QTimer>
#include <gtest/gtest.h>

namespace {
QByteArray hex(const char* text)
{
    return QByteArray::fromHex(text);
}

class PortBase : public ::testing::Test
{
  protected:
    TFakeSerialLink* link = nullptr;
    std::unique_ptr<TdmPortBase> port;
    TTraceRecorder traces;

    void SetUp() override
    {
        auto fake = MakeFakeLink();
        link = fake.get();
        port = std::make_unique<TdmPortBase>(std::move(fake));
        // Generous, so an answer that a loaded machine delivers late still counts; the tests
        // that wait for a time-out set a short one.
        port->SetBlockingTimeout(1000);
    }

    // One awaited exchange, bounded.
    void exchange(const QByteArray& frame)
    {
        port->BeginBlocking();
        ASSERT_TRUE(port->SendModbus(frame, false));
        Wait::WaitUntil([&] { return !port->BlockingFlag(); }, 5000);
        EXPECT_FALSE(port->BlockingFlag());
        port->EndBlocking();
    }
    // Answers every frame that matches `request` (CRC included) with `response`.
    void answer(const QByteArray& response, int delayMs = 0)
    {
        link->OnWrite = [response, delayMs](TFakeSerialLink& l, const QByteArray&) {
            l.DeliverLater(response, delayMs);
        };
    }
    bool traced(const QString& text) const { return traces.Contains(text); }
};
} // namespace

TEST_F(PortBase, ReadFrameAndItsResponseCompletingAtTheLastByte)
{
    const QByteArray response = WithCrc({0x01, 0x03, 0x04, 0x00, 0x0A, 0x00, 0x0B});
    int accepted = -1;
    link->OnWrite = [&](TFakeSerialLink& l, const QByteArray&) {
        l.DeliverLater(response.left(8));
        QTimer::singleShot(5, [&] { accepted = port->ModbusPortState(); });
        l.DeliverLater(response.mid(8), 10);
    };
    QByteArray received, rxLine, txLine;
    port->OnBytesReceived = [&](QObject*, const QByteArray& b) { received = b; };
    port->OnDataReceived = [&](QObject*, const QByteArray& b) { rxLine = b; };
    port->OnDataTransmitted = [&](QObject*, const QByteArray& b) { txLine = b; };
    exchange(hex("010312340002"));
    EXPECT_EQ(link->WrittenFrames().at(0), WithCrc({0x01, 0x03, 0x12, 0x34, 0x00, 0x02}));
    EXPECT_EQ(accepted, mpReceive); // eight bytes are not yet the answer
    EXPECT_EQ(port->LastResponse, response);
    EXPECT_EQ(received, response);
    EXPECT_TRUE(rxLine.endsWith("RX> 01 03 04 00 0A 00 0B " +
                                response.right(2).toHex(' ').toUpper() + " [CRC OK]"));
    EXPECT_TRUE(txLine.endsWith("TX> 01 03 12 34 00 02 " +
                                link->WrittenFrames()[0].right(2).toHex(' ').toUpper() + ' '));
    EXPECT_EQ(port->BytesOut, 8);
    EXPECT_EQ(port->BytesIn, 9);
    EXPECT_EQ(port->ModbusPortState(), mpIdle);
    EXPECT_TRUE(traced(QStringLiteral("ReadRegisters $03 response, 9 bytes")));
    EXPECT_TRUE(traced(QStringLiteral("> SendModbus: addr $01(1), cmd $03, 8 bytes (8.336 ms)")));
}

TEST_F(PortBase, TwoByteAddress)
{
    port->UseA16 = true;
    const QByteArray response = WithCrc({0x01, 0x2C, 0x03, 0x02, 0xAB, 0xCD});
    answer(response);
    exchange(hex("012C0300000001"));
    EXPECT_EQ(port->LastResponse, response);
    EXPECT_TRUE(traced(QStringLiteral("A16 ReadRegisters $03 response, 8 bytes")));
    EXPECT_TRUE(traced(QStringLiteral("> SendModbus: addr $012C(300), cmd $03, 9 bytes")));
}

TEST_F(PortBase, BroadcastIsWrittenAndEndsTheBlockingPhase)
{
    port->BeginBlocking();
    ASSERT_TRUE(port->SendModbus(hex("0010000100010200FF"), false));
    EXPECT_EQ(link->Writes.size(), 1u);
    EXPECT_EQ(port->ModbusPortState(), mpIdle);
    EXPECT_FALSE(port->BlockingFlag()); // a blocking caller is not left waiting
    EXPECT_FALSE(port->LastSendAwaited());
    EXPECT_FALSE(port->tmrTimeout().isActive());
}

TEST_F(PortBase, SilentDeviceRetriesThenTimesOut)
{
    port->SetBlockingTimeout(20);
    port->SetBlockingRetries(2);
    int timeouts = 0;
    port->OnResponseTimeout = [&](QObject*) { ++timeouts; };
    exchange(hex("010300000001"));
    ASSERT_EQ(link->Writes.size(), 3u);
    EXPECT_EQ(link->Writes[1].Bytes, link->Writes[0].Bytes);
    EXPECT_EQ(timeouts, 1);
    EXPECT_EQ(port->RetryCount, 2);
    EXPECT_EQ(port->NoResponseCount, 3);
    EXPECT_EQ(port->PartialCount, 0);
    EXPECT_EQ(port->BytesOut, 8); // re-sends are not counted again
    EXPECT_TRUE(port->LastResponse.isEmpty());
    EXPECT_TRUE(traced(QStringLiteral("DoTimeout [retry], new retry count = 2")));
    EXPECT_TRUE(traced(QStringLiteral("DoTimeout [no response]")));
}

TEST_F(PortBase, HalfAnswerBecomesAPartialResponse)
{
    port->SetBlockingTimeout(20);
    port->SetBlockingRetries(1);
    const QByteArray half = WithCrc({0x01, 0x03, 0x04, 0, 1, 0, 2}).left(5);
    answer(half);
    QByteArray received;
    port->OnBytesReceived = [&](QObject*, const QByteArray& b) { received = b; };
    exchange(hex("010300000002"));
    EXPECT_EQ(link->Writes.size(), 2u);
    EXPECT_EQ(port->LastResponse, half);
    EXPECT_EQ(received, half);
    EXPECT_EQ(port->PartialCount, 2);
    EXPECT_EQ(port->RetryCount, 1);
    EXPECT_TRUE(traced(QStringLiteral("DoTimeout [bytes received]")));
}

TEST_F(PortBase, StrayByteIsRejectedAndTheAnswerAccepted)
{
    port->SetBlockingTimeout(20);
    const QByteArray response = WithCrc({0x01, 0x03, 0x02, 0x12, 0x34});
    answer(hex("FF") + response);
    exchange(hex("010300000001"));
    EXPECT_EQ(port->LastResponse, response);
    EXPECT_EQ(port->RejectedBytes, 1);
    EXPECT_TRUE(traced(QStringLiteral("* Reject: [$FF] <> [$01] 1st byte sent")));
}

TEST_F(PortBase, ExceptionAnswerIsDroppedWithItsFirstByte)
{
    port->SetBlockingTimeout(20);
    answer(WithCrc({0x01, 0x83, 0x02}));
    exchange(hex("010300000001"));
    EXPECT_TRUE(port->LastResponse.isEmpty());
    EXPECT_EQ(port->NoResponseCount, 1);
    // The 2nd byte took the 1st along; the exception code and CRC do not start a response.
    EXPECT_GE(port->RejectedBytes, 1);
    EXPECT_TRUE(traced(QStringLiteral("* Reject: [$83] <> [$03] 2nd byte sent")));
}

TEST_F(PortBase, ResendLeavesAtTheFirstSendsRateAndRestoresTheListeningRate)
{
    port->SetBlockingTimeout(20);
    port->SetBlockingRetries(1);
    port->FlushBeforeRetry = true;
    link->SetBaud(9600);
    port->BeginBlocking();
    ASSERT_TRUE(port->SendModbus(hex("010300000001"), false));
    link->SetBaud(19200); // the caller listens at another rate
    Wait::WaitUntil([&] { return !port->BlockingFlag(); }, 5000);
    ASSERT_EQ(link->Writes.size(), 3u);
    EXPECT_EQ(link->Writes[1].Bytes, QByteArray(8, char(0xFF))); // fillers first
    EXPECT_EQ(link->Writes[1].Baud, 9600);
    EXPECT_EQ(link->Writes[2].Bytes, link->Writes[0].Bytes);
    EXPECT_EQ(link->Writes[2].Baud, 9600);
    EXPECT_EQ(link->Writes[2].DelayMs, 20); // quiet between fillers and frame
    EXPECT_EQ(link->Baud(), 19200);
    EXPECT_EQ(port->SendBaud, 9600);
    EXPECT_TRUE(traced(QStringLiteral("*Flush before retry*")));
}

TEST_F(PortBase, RefusedSendWritesNothingAndSaysSo)
{
    port->SetBlockingTimeout(1000);
    port->BeginBlocking();
    ASSERT_TRUE(port->SendModbus(hex("010300000001"), false));
    EXPECT_FALSE(port->SendModbus(hex("020300000001"), false));
    EXPECT_EQ(link->Writes.size(), 1u);
    EXPECT_EQ(port->ModbusPortState(), mpReceive);
    EXPECT_TRUE(port->SendModbus(hex("030300000001"), true)); // forced
    EXPECT_EQ(link->Writes.size(), 2u);
    port->EndBlocking();
    EXPECT_EQ(port->ModbusPortState(), mpIdle);
}

TEST_F(PortBase, LastResponseIsClearedOnEverySend)
{
    port->LastResponse = "stale";
    port->BeginBlocking();
    port->SendModbus(hex("010300000001"), false);
    EXPECT_TRUE(port->LastResponse.isEmpty());
    port->EndBlocking();
}

TEST_F(PortBase, ChatteringLineStillEndsEachAttempt)
{
    port->SetBlockingTimeout(20);
    link->SetBaud(115200);
    port->SetBlockingRetries(1);
    // Noise every 2 ms, never a valid first byte, for as long as the test runs.
    QTimer noise;
    QObject::connect(&noise, &QTimer::timeout, [&] { link->Deliver(hex("FE")); });
    noise.start(2);
    exchange(hex("010300000001"));
    noise.stop();
    EXPECT_EQ(link->Writes.size(), 2u);
    EXPECT_TRUE(port->LastResponse.isEmpty());
    EXPECT_EQ(port->NoResponseCount, 2);
    EXPECT_GT(port->RejectedBytes, 0);
}

TEST_F(PortBase, FloodFillingTheBufferIsAPartialResponse)
{
    port->SetBlockingTimeout(20);
    QByteArray flood = hex("0103FF");
    flood.append(QByteArray(400, char(0x55)));
    answer(flood);
    exchange(hex("010300000001"));
    EXPECT_EQ(port->LastResponse.size(), 256);
    EXPECT_EQ(port->PartialCount, 1);
    EXPECT_TRUE(traced(QStringLiteral("Receive buffer full")));
}

TEST_F(PortBase, VanishedPortEndsTheExchangeWithItsError)
{
    port->SetBlockingTimeout(5000);
    link->OnWrite = [](TFakeSerialLink& l, const QByteArray&) {
        QTimer::singleShot(5, &l, [&l] { l.Vanish(); });
    };
    exchange(hex("010300000001"));
    const auto failure = port->TakePortFailure();
    ASSERT_TRUE(failure);
    EXPECT_THROW(std::rethrow_exception(failure), EPortIOError);
    EXPECT_FALSE(port->TakePortFailure()); // taken once
    EXPECT_EQ(port->NoResponseCount, 0);
}

TEST_F(PortBase, FailedResendEndsTheExchangeWithItsError)
{
    port->SetBlockingTimeout(20);
    port->SetBlockingRetries(3);
    link->WriteFailuresAfter = 1;
    exchange(hex("010300000001"));
    EXPECT_EQ(link->Writes.size(), 2u);
    const auto failure = port->TakePortFailure();
    ASSERT_TRUE(failure);
    EXPECT_THROW(std::rethrow_exception(failure), EPortIOError);
}

TEST_F(PortBase, FailedFirstWritePropagatesAndLeavesThePortIdle)
{
    link->WriteFailuresAfter = 0;
    port->BeginBlocking();
    EXPECT_THROW(port->SendModbus(hex("010300000001"), false), EPortIOError);
    EXPECT_EQ(port->ModbusPortState(), mpIdle);
    port->EndBlocking();
}

TEST_F(PortBase, BytesWhileIdleAreCountedAndIgnored)
{
    port->SetBlockingTimeout(20);
    link->Deliver(hex("010302"));
    Wait::Sleep(5);
    EXPECT_EQ(port->BytesIn, 3);
    EXPECT_TRUE(port->LastResponse.isEmpty());
    EXPECT_EQ(port->RejectedBytes, 0);
}

TEST_F(PortBase, LimitsAreClamped)
{
    port->SetPreSendDelay(100000);
    EXPECT_EQ(port->PreSendDelay(), 65535u);
    port->SetBlockingTimeout(0);
    EXPECT_EQ(port->BlockingTimeout(), 1u);
    EXPECT_EQ(port->tmrTimeout().interval(), 1);
    port->SetBlockingRetries(-3);
    EXPECT_EQ(port->BlockingRetries(), 0);
    port->RetryCount = 5;
    port->BytesIn = 7;
    port->ResetCounters();
    EXPECT_EQ(port->RetryCount + port->BytesIn, 0);
}

TEST_F(PortBase, AnswersStillOwedAreWaitedForBeforeTheNextSend)
{
    // The device answers every frame 70 ms late with a 50 ms silence limit and one retry: the
    // first send's answer ends the exchange, the re-send's answer comes after it.
    port->SetBlockingTimeout(50);
    port->SetBlockingRetries(1);
    const QByteArray readA = hex("010300000002");
    const QByteArray readB = hex("010300100002");
    const QByteArray answerA = WithCrc({0x01, 0x03, 0x04, 0x00, 0x0A, 0x00, 0x0B});
    const QByteArray answerB = WithCrc({0x01, 0x03, 0x04, 0x00, 0x1A, 0x00, 0x1B});
    link->OnWrite = [&](TFakeSerialLink& l, const QByteArray& frame) {
        l.DeliverLater(frame.startsWith(readA) ? answerA : answerB, 70);
    };
    exchange(readA);
    EXPECT_EQ(port->LastResponse, answerA);
    exchange(readB);
    EXPECT_EQ(port->LastResponse, answerB);
    EXPECT_TRUE(traced(QStringLiteral("Late answer discarded")));
    EXPECT_EQ(link->Writes.size(), 4u); // A twice, B twice: B's late answer is owed in turn
}

TEST_F(PortBase, ALookAlikeOfAnAnswerStillOwedIsRefused)
{
    // A request the device never answered in time; its answer may still come during the next.
    port->SetBlockingTimeout(30);
    const QByteArray readA = hex("010300000002");
    const QByteArray readB = hex("010300100002");
    const QByteArray answerA = WithCrc({0x01, 0x03, 0x04, 0x00, 0x0A, 0x00, 0x0B});
    const QByteArray answerB = WithCrc({0x01, 0x03, 0x04, 0x00, 0x1A, 0x00, 0x1B});
    exchange(readA);
    EXPECT_TRUE(port->LastResponse.isEmpty());
    struct Case
    {
        const char* name;
        QByteArray next;
        QByteArray expected;
    };
    // A different request takes only the second reply; the same request may take the first
    // (its registers are the same).
    for (const Case& c :
         {Case{"another request", readB, answerB}, Case{"the same", readA, answerA}}) {
        SCOPED_TRACE(c.name);
        link->OnWrite = [&](TFakeSerialLink& l, const QByteArray&) {
            l.DeliverLater(answerA, 5);
            l.DeliverLater(answerB, 15);
        };
        port->SetBlockingTimeout(1000);
        exchange(c.next);
        EXPECT_EQ(port->LastResponse, c.expected);
        // Leave an unanswered request behind again.
        link->OnWrite = nullptr;
        port->SetBlockingTimeout(30);
        exchange(readA);
    }
    EXPECT_TRUE(traced(QStringLiteral("* Refused: may be a late answer to an earlier request")));
}

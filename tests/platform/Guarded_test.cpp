#include "Guarded.h"
#include "Trace.h"

#include <gtest/gtest.h>
#include <memory>

TEST(Guarded, SilentAbortsNeverReachTheHandlerOthersDo)
{
    QStringList seen;
    auto previous = SetApplicationExceptionHandler(
        [&](const std::exception& e) { seen << ApplicationErrorText(e); });
    guarded([] { throw EAbort(); });
    guarded([] { throw Exception("boom"); });
    guarded([] { throw std::runtime_error("std"); });
    guarded([] { throw 42; });
    SetApplicationExceptionHandler(previous);
    EXPECT_EQ(seen, QStringList({"Application Error: boom", "Application Error: std",
                                 "Application Error: Unknown exception"}));
}

TEST(Guarded, ConnectedSlotsTakeTheArgumentsOrNoneAndNeverLetAnExceptionOut)
{
    QStringList seen;
    auto previous = SetApplicationExceptionHandler(
        [&](const std::exception& e) { seen << ApplicationErrorText(e); });
    QObject sender;
    auto context = std::make_unique<QObject>();
    connectGuarded(&sender, &QObject::objectNameChanged, context.get(), [&](const QString& name) {
        seen << name;
        throw Exception("slot");
    });
    connectGuarded(&sender, &QObject::objectNameChanged, context.get(), [&] { seen << "bare"; });
    sender.setObjectName("one");
    context.reset(); // the connections go with their context
    sender.setObjectName("two");
    SetApplicationExceptionHandler(previous);
    EXPECT_EQ(seen, QStringList({"one", "Application Error: slot", "bare"}));
}

TEST(Trace, SinksSeeMethodsAndMessagesOnlyWhileInstalled)
{
    QStringList lines;
    const int id = Trace::AddSink([&](const QString& l) { lines << l; });
    {
        TRACE_METHOD("TFoo.Bar");
        Trace::Send("inside");
    }
    Trace::RemoveSink(id);
    Trace::Send("after");
    ASSERT_EQ(lines.size(), 3);
    EXPECT_TRUE(lines[0].endsWith("> TFoo.Bar"));
    EXPECT_TRUE(lines[1].endsWith("  inside")) << "indented inside the method";
    EXPECT_TRUE(lines[2].endsWith("< TFoo.Bar"));
}

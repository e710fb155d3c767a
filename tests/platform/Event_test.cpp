// Events with several listeners and scoped registration.
#include "Event.h"

#include <gtest/gtest.h>
#include <optional>
#include <string>

TEST(Event, ListenersHearEachCallInOrderUntilTheyGo)
{
    TEvent<int> event;
    std::string heard;
    EXPECT_TRUE(event == nullptr);
    event(1); // nobody listens: nothing happens
    std::optional<TListener> a = event.Listen([&](int v) { heard += "a" + std::to_string(v); });
    TListener b = event.Listen([&](int v) { heard += "b" + std::to_string(v); });
    EXPECT_EQ(event.size(), 2u);
    event(1);
    a.reset();
    event(2);
    TListener moved = std::move(b);
    event(3);
    moved.Reset();
    event(4);
    EXPECT_EQ(heard, "a1b1b2b3");
    EXPECT_FALSE(event);
}

TEST(Event, ChangesDuringACallApplyFromTheNextCall)
{
    TEvent<> event;
    std::string heard;
    TListener second;
    TListener added;
    TListener first = event.Listen([&] {
        heard += "1";
        second.Reset(); // removed before its turn: not called
        if (!added)
            added = event.Listen([&] { heard += "+"; });
    });
    second = event.Listen([&] { heard += "2"; });
    event();
    event();
    EXPECT_EQ(heard, "11+");
    // A listener that ends its own registration while it runs.
    TListener self;
    self = event.Listen([&] {
        heard += "s";
        self.Reset();
    });
    event();
    event();
    EXPECT_EQ(heard, "11+1+s1+");
}

TEST(Event, ListenersAndHandlersOutliveTheirEventSafely)
{
    int calls = 0;
    TListener listener;
    TEvent<int>::THandler handler;
    {
        TEvent<int> event;
        EXPECT_EQ(event.AsHandler(), nullptr) << "nobody listens: no handler";
        listener = event.Listen([&](int) { ++calls; });
        handler = event.AsHandler();
        handler(1);
        // The handler calls whoever listens when it is called.
        TListener late = event.Listen([&](int) { calls += 10; });
        handler(2);
    }
    handler(3); // the event is gone: nothing happens
    EXPECT_FALSE(listener);
    listener.Reset();
    EXPECT_EQ(calls, 1 + 11);
}

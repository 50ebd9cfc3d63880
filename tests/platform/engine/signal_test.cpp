// Signals: every connected listener hears each call, in the order they connected, for as long as
// its connection lives.
#include "platform/engine/signal.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

using engine::Connection;
using engine::Signal;

TEST(Signal, EveryListenerHearsEachCallInTheOrderTheyConnected) {
    Signal<int> shot;
    std::vector<std::string> heard;
    // The connection has to be held in a variable, since a listener is dropped as soon as its
    // connection is destroyed.
    const Connection first =
        shot.Connect([&](int n) { heard.push_back("first " + std::to_string(n)); });
    const Connection second =
        shot.Connect([&](int n) { heard.push_back("second " + std::to_string(n)); });
    shot.Emit(1);
    shot.Emit(2);
    EXPECT_EQ(heard, (std::vector<std::string>{"first 1", "second 1", "first 2", "second 2"}));
    EXPECT_EQ(shot.listenerCount(), 2u);
}

TEST(Signal, AListenerStaysAsLongAsItsConnection) {
    Signal<> ping;
    int a = 0, b = 0;
    // Wrapped in an optional so that the test can destroy it in the middle of the scope.
    std::optional<Connection> first(ping.Connect([&] { ++a; }));
    Connection second = ping.Connect([&] { ++b; });
    ping.Emit();
    first.reset();  // destroyed
    ping.Emit();
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 2);

    // The listener now belongs to the new object, so the end of the old one no longer affects it.
    Connection moved = std::move(second);
    EXPECT_FALSE(second.connected()) << "the one moved from is off";
    EXPECT_TRUE(moved.connected());
    ping.Emit();
    EXPECT_EQ(b, 3) << "a moved connection keeps its listener";
    moved.Disconnect();
    moved.Disconnect();  // twice is harmless
    ping.Emit();
    EXPECT_EQ(b, 3);
    EXPECT_EQ(ping.listenerCount(), 0u);
}

TEST(Signal, ListenersMayConnectAndDisconnectWhileCalled) {
    Signal<> ping;
    std::vector<std::string> heard;
    // Both are declared before the listener that captures them by reference, and after the signal,
    // so they are destroyed before it.
    Connection late;
    Connection second;
    const Connection first = ping.Connect([&] {
        heard.push_back("first");
        second.Disconnect();  // taken off before its turn: not called
        // The check keeps it to one late listener. In the second call it is already connected, so
        // that round hears "first" and then "late".
        if (!late.connected()) late = ping.Connect([&] { heard.push_back("late"); });
    });
    second = ping.Connect([&] { heard.push_back("second"); });
    ping.Emit();
    EXPECT_EQ(heard, (std::vector<std::string>{"first"}))
        << "a new listener waits for the next call";
    ping.Emit();
    EXPECT_EQ(heard, (std::vector<std::string>{"first", "first", "late"}));
}

TEST(Signal, AConnectionMayOutliveItsSignal) {
    Connection kept;
    {
        // The inner scope destroys the signal while the connection lives on outside it.
        Signal<> gone;
        kept = gone.Connect([] {});
    }
    kept.Disconnect();  // nothing left to take it off from
    EXPECT_FALSE(kept.connected());
}

}  // namespace

// Keys after the typed-ahead ones: held for the show's waits in a headless run (so the same
// input gives the same run), passed on at once in a window, and an end when none can come.
#include "host/console/key_feed.h"

#include <gtest/gtest.h>

#include <thread>

namespace host {
namespace {

TEST(KeyFeed, HeadlessHoldsKeysUntilTheShowWaits) {
    pc::Keyboard keyboard;
    KeyFeed feed(keyboard, /*live=*/false);
    feed.Add(0x1E61);
    feed.Add(0x3062);
    EXPECT_FALSE(keyboard.Available());  // a poll of the keyboard sees nothing yet
    ASSERT_TRUE(feed.WaitForKey());
    EXPECT_EQ(keyboard.Pop(), 0x1E61);
    EXPECT_FALSE(keyboard.Available());  // one key a wait
    ASSERT_TRUE(feed.WaitForKey());
    EXPECT_EQ(keyboard.Pop(), 0x3062);
    feed.EndOfInput();
    EXPECT_FALSE(feed.WaitForKey());
}

TEST(KeyFeed, AWaitEndsWhenAKeyComesFromAnotherThread) {
    pc::Keyboard keyboard;
    KeyFeed feed(keyboard, /*live=*/false);
    std::thread typist([&] { feed.Add(0x1C0D); });
    EXPECT_TRUE(feed.WaitForKey());
    typist.join();
    EXPECT_EQ(keyboard.Pop(), 0x1C0D);
}

TEST(KeyFeed, AWindowPassesKeysOnAndOutlivesTheTerminal) {
    pc::Keyboard keyboard;
    KeyFeed feed(keyboard, /*live=*/true);
    feed.Add(0x011B);
    EXPECT_EQ(keyboard.Pop(), 0x011B);
    // The terminal's input ends, but the window can still give keys: the wait goes on until
    // a key or a stop.
    feed.EndOfInput();
    std::thread stopper([&] { feed.Stop(); });
    EXPECT_TRUE(feed.WaitForKey());
    stopper.join();
    EXPECT_FALSE(keyboard.Available());
}

}  // namespace
}  // namespace host

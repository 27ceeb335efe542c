// The bounded queue: items in order and never more than it holds, what closing keeps for the
// takers, and a stop that ends every wait.
#include "host/shared/bounded_queue.h"

#include <gtest/gtest.h>

#include <memory>
#include <thread>
#include <vector>

namespace host {
namespace {

// A giver faster than the taker: every item arrives, in order, and no take finds more than
// the queue holds.
TEST(BoundedQueue, HandsOverEveryItemInOrderWithinItsSize) {
    BoundedQueue<std::unique_ptr<int>> queue(3);
    std::thread giver([&] {
        for (int i = 0; i < 1000; ++i)
            EXPECT_TRUE(queue.Push(std::make_unique<int>(i)));
        queue.Close();
    });
    std::vector<int> taken;
    for (;;) {
        std::vector<std::unique_ptr<int>> items = queue.TakeAll();
        if (items.empty()) break;
        EXPECT_LE(items.size(), 3u);
        for (const auto& item : items)
            taken.push_back(*item);
        if (std::optional<std::unique_ptr<int>> one = queue.Take()) taken.push_back(**one);
    }
    giver.join();
    ASSERT_EQ(taken.size(), 1000u);
    for (int i = 0; i < 1000; ++i)
        ASSERT_EQ(taken[i], i);
}

TEST(BoundedQueue, ClosedItKeepsWhatIsQueuedForTheTakers) {
    BoundedQueue<int> queue(4);
    EXPECT_TRUE(queue.Push(1));
    EXPECT_TRUE(queue.Push(2));
    queue.Close();
    EXPECT_FALSE(queue.Push(3));
    EXPECT_EQ(queue.Take(), 1);
    EXPECT_EQ(queue.TakeAll(), std::vector<int>{2});
    EXPECT_EQ(queue.Take(), std::nullopt);
    EXPECT_TRUE(queue.TakeAll().empty());
}

// A giver waiting for room and a taker waiting for an item both come back at a stop, and
// what was queued is left.
TEST(BoundedQueue, AStopEndsEveryWait) {
    BoundedQueue<int> full(1);
    ASSERT_TRUE(full.Push(1));
    BoundedQueue<int> empty(1);
    bool pushed = true;
    std::optional<int> taken = 0;
    std::thread giver([&] { pushed = full.Push(2); });
    std::thread taker([&] { taken = empty.Take(); });
    full.Stop();
    empty.Stop();
    giver.join();
    taker.join();
    EXPECT_FALSE(pushed);
    EXPECT_EQ(taken, std::nullopt);
    EXPECT_EQ(full.Take(), std::nullopt);
}

}  // namespace
}  // namespace host

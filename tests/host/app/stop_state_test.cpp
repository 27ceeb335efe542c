// The run's stop: the first reason given is kept with its signal or failure, whichever
// thread gives it, and no later one replaces it.
#include "host/app/stop_state.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace host {
namespace {

TEST(StopState, TheFirstReasonIsKept) {
    StopState state;
    EXPECT_FALSE(state.Stopped());
    EXPECT_EQ(state.Get().reason, StopReason::None);

    const auto before = StopState::Clock::now();
    EXPECT_TRUE(state.Set(StopReason::Failed, 0, "cannot write a.wav: No space left on device"));
    EXPECT_FALSE(state.Set(StopReason::Signal, 2));
    EXPECT_FALSE(state.Set(StopReason::Failed, 0, "a later failure"));
    const StopState::Stop stop = state.Get();
    EXPECT_TRUE(state.Stopped());
    EXPECT_EQ(stop.reason, StopReason::Failed);
    EXPECT_EQ(stop.signal, 0);
    EXPECT_EQ(stop.failure, "cannot write a.wav: No space left on device");
    EXPECT_GE(stop.time, before);
}

// Threads that stop the run at once: one of them wins, and what is kept is all its own.
TEST(StopState, OneOfManyThreadsWinsWhole) {
    StopState state;
    std::vector<std::thread> threads;
    int wins[8] = {};
    for (int i = 0; i < 8; ++i) {
        threads.emplace_back([&state, &wins, i] {
            wins[i] = state.Set(StopReason::Signal, i + 1, "from " + std::to_string(i + 1));
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    int winners = 0;
    for (const int win : wins)
        winners += win;
    EXPECT_EQ(winners, 1);
    const StopState::Stop stop = state.Get();
    EXPECT_EQ(stop.failure, "from " + std::to_string(stop.signal));
    EXPECT_TRUE(wins[stop.signal - 1]);
}

}  // namespace
}  // namespace host

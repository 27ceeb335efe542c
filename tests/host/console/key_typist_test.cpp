// --type-interval: each key of --keys at its own moment of the show's time, none early,
// none lost when a moment is passed over.
#include "host/console/key_typist.h"

#include <gtest/gtest.h>

#include <string>

#include "support/intro_process.h"

namespace host {
namespace {

constexpr pc::Time kMs = 1'000'000;

std::string Typed(pc::Keyboard& keyboard) {
    std::string text;
    while (keyboard.Available())
        text += static_cast<char>(keyboard.Pop() & 0xFF);
    return text;
}

TEST(KeyTypist, TypesEachKeyAtItsMomentAndCatchesUpOnALateOne) {
    pc::Keyboard keyboard;
    KeyTypist typist("y25", 600 * kMs);
    typist.TypeDue(599 * kMs, keyboard);
    EXPECT_EQ(Typed(keyboard), "");
    typist.TypeDue(600 * kMs, keyboard);
    EXPECT_EQ(Typed(keyboard), "y");
    typist.TypeDue(1199 * kMs, keyboard);
    EXPECT_EQ(Typed(keyboard), "");
    EXPECT_TRUE(typist.Pending());
    // A moment passed over: both keys that fell due, in order.
    typist.TypeDue(5000 * kMs, keyboard);
    EXPECT_EQ(Typed(keyboard), "25");
    EXPECT_FALSE(typist.Pending());
}

// The program as a user runs it: the first question stays on screen until the first key's
// moment, and each answer then changes the screen; without the interval every answer is in
// before the first frames.
TEST(KeyTypist, TheQuestionsStayOnScreenUntilTheirAnswers) {
    // Each frame's picture digest (a --hash line without its frame number).
    auto pictures = [](const std::string& interval) {
        const auto run = testing_support::RunProgram({"--headless", "--keys", "y25", "--seed", "1",
                                                      "--type-interval", interval, "--hash",
                                                      "--frames", "0-100"});
        EXPECT_EQ(run.exit_code, 0) << run.err;
        std::vector<std::string> digests;
        size_t at = 0;
        for (size_t end; (end = run.out.find('\n', at)) != std::string::npos; at = end + 1)
            digests.push_back(run.out.substr(run.out.find(' ', at), end - run.out.find(' ', at)));
        return digests;
    };
    const auto typed = pictures("600");
    ASSERT_EQ(typed.size(), 101u);
    // Frames are 14.27 ms apart: key n's answer shows from about frame 42 n on.
    EXPECT_EQ(typed[40], typed[2]);
    EXPECT_NE(typed[44], typed[40]);
    EXPECT_EQ(typed[82], typed[44]);
    EXPECT_NE(typed[86], typed[82]);
    const auto at_once = pictures("0");
    EXPECT_NE(at_once[40], typed[40]);
}

}  // namespace
}  // namespace host

// HintTest.cpp: hints and the "no way to win" notice against the solver, on states a random tapper reaches.
#include "tests/support/HintStates.h"

#include <gtest/gtest.h>

#include <chrono>

using testing_support::TappedState;

// Levels across 1-200, each played to its end by a random tapper: every
// settled state met is checked (the notice shows exactly in those the solver
// calls unwinnable, from the first on), and from every state it calls winnable
// the hints alone, followed in a fresh game, win the level. The full 10,000
// states run in scripts/reliability's long form.
TEST(HintStates, FromRandomTapperStatesTheHintsAloneWinAndTheNoticeShowsExactlyWhereNothingWins) {
    const auto began = std::chrono::steady_clock::now();
    int states = 0, unwinnable = 0, followed = 0;
    for (std::int32_t level = 3; level <= 200; level += 11) {
        const std::int32_t seed = level * 31;
        const std::vector<TappedState> played = testing_support::statesOfRandomPlay(level, seed, 7);
        for (const TappedState& s : played) {
            SCOPED_TRACE(::testing::Message() << "level " << level << ", tapper seed " << seed << ", after " << s.taps << " taps");
            ASSERT_TRUE(s.known);
            if (s.lost) continue;
            ++states;
            EXPECT_EQ(s.noticeShown, !s.winnable);
            if (!s.winnable) {
                ++unwinnable;
                continue;
            }
            std::string why;
            EXPECT_TRUE(testing_support::hintsAloneWinFrom(level, seed, 7, s.taps, why)) << why;
            ++followed;
        }
    }
    std::printf("%d states, %d unwinnable, %d followed by hints to a win, %.1f s\n", states, unwinnable, followed,
                std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count());
    EXPECT_GT(unwinnable, 0);
    EXPECT_GT(followed, 0);
}

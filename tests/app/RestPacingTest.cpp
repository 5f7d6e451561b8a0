// RestPacingTest.cpp: which frames are drawn while the game moves and while it waits for a tap.
#include "app/common/RestPacing.h"
#include "engine/core/FrameStep.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

using raftline::RestPacing;

// A display refreshing at the game's fixed step, sixty times a second.
constexpr double kTick = engine::kFixedStep;

// Runs `frames` ticks of a 60 Hz display from `start`, the world's motion and
// the input at each tick given by the callbacks; returns the ticks drawn.
struct Ticks {
    RestPacing pacing;
    double now = 0.0;
    int run(
        int frames, const std::function<RestPacing::Motion(int)>& motion,
        const std::function<bool(int)>& input = [](int) { return false; }) {
        int drawn = 0;
        for (int i = 0; i < frames; ++i) {
            now += kTick;
            if (pacing.shouldDraw(now, input(i), motion(i))) ++drawn;
        }
        return drawn;
    }
};

RestPacing::Motion still(int) { return {}; }

TEST(RestPacing, EveryFrameIsDrawnWhileAnythingButTheAmbientMotionMoves) {
    struct Case {
        std::string what;
        std::function<RestPacing::Motion(int)> motion;
        std::function<bool(int)> input;
    };
    const Case cases[] = {
        {"a tween or timed call",
         [](int) {
             return RestPacing::Motion{1, 0, 0, 0};
         },
         [](int) { return false; }},
        {"a routine",
         [](int) {
             return RestPacing::Motion{0, 2, 0, 0};
         },
         [](int) { return false; }},
        {"a scene loaded every few frames",
         [](int i) {
             return RestPacing::Motion{0, 0, i / 20, 0};
         },
         [](int) { return false; }},
        {"objects coming and going",
         [](int i) {
             return RestPacing::Motion{0, 0, 0, static_cast<std::uint64_t>(i / 25)};
         },
         [](int) { return false; }},
        {"the pointer moving", still, [](int i) { return i % 10 == 0; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Ticks ticks;
        EXPECT_EQ(ticks.run(180, c.motion, c.input), 180);
        EXPECT_FALSE(ticks.pacing.resting());
    }
}

TEST(RestPacing, AtRestAFewEvenlySpacedFramesASecondAreDrawn) {
    Ticks ticks;
    const int settle = static_cast<int>(RestPacing::kSettleSeconds / kTick);
    // The first frame, and every frame while the world settles, is drawn.
    EXPECT_EQ(ticks.run(settle, still), settle);
    EXPECT_FALSE(ticks.pacing.resting());
    ticks.run(2, still);
    EXPECT_TRUE(ticks.pacing.resting());

    // Two seconds at rest: the rest rate, one frame every five ticks.
    std::vector<int> drawnAt;
    for (int i = 0; i < 120; ++i) {
        ticks.now += kTick;
        if (ticks.pacing.shouldDraw(ticks.now, false, {})) drawnAt.push_back(i);
    }
    EXPECT_NEAR(static_cast<double>(drawnAt.size()), 2.0 * RestPacing::kRestFramesPerSecond, 1.0);
    for (std::size_t k = 1; k < drawnAt.size(); ++k) EXPECT_EQ(drawnAt[k] - drawnAt[k - 1], 5) << "gap " << k;
}

TEST(RestPacing, LeavingRestDrawsTheVeryFrameOfTheChange) {
    struct Case {
        std::string what;
        RestPacing::Motion motion;
        bool input;
        bool forced;
    };
    const Case cases[] = {
        {"a tap", {}, true, false},
        {"a tween starting", {1, 0, 0, 0}, false, false},
        {"a routine starting", {0, 1, 0, 0}, false, false},
        {"a new scene", {0, 0, 1, 0}, false, false},
        {"an object shown", {0, 0, 0, 1}, false, false},
        {"the front end asking (a resize)", {}, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Ticks ticks;
        ticks.run(120, still);
        ASSERT_TRUE(ticks.pacing.resting());
        // Just after a rest frame, so only the change can make this one drawn.
        while (!ticks.pacing.shouldDraw(ticks.now += kTick, false, {})) {
        }
        if (c.forced) ticks.pacing.drawNext();
        EXPECT_TRUE(ticks.pacing.shouldDraw(ticks.now += kTick, c.input, c.motion));
        EXPECT_FALSE(ticks.pacing.resting());
        // A change that lasts a frame (a tap) keeps every frame drawn until the world settles again.
        const RestPacing::Motion after = c.motion.tweens > 0 || c.motion.routines > 0 ? RestPacing::Motion{} : c.motion;
        const int settle = static_cast<int>(RestPacing::kSettleSeconds / kTick);
        EXPECT_EQ(ticks.run(settle - 2, [&](int) { return after; }), settle - 2);
    }
}

}  // namespace

// ServicesTest.cpp: analytics reports (the platform's log and the trace) and haptics counting.
#include "engine/core/FrameStep.h"
#include "engine/core/Trace.h"
#include "engine/world/RunningWorld.h"
#include "engine/core/Scene.h"
#include "engine/core/GameObject.h"
#include "engine/platform/MemoryPlatform.h"
#include "engine/services/Analytics.h"
#include "engine/services/Haptics.h"
#include "engine/services/AnalyticsStartup.h"

#include <gtest/gtest.h>

#include <chrono>

// Runs the analytics and haptics services against an in-memory platform that records what it is
// handed. A report goes out as soon as it is made, with no frame run: to the platform as a line
// stamped with wall-clock time, and to the world's trace stamped with the world's own time. Both
// services must also work with no platform set, still tracing or counting. One test goes through a
// scene list instead, where a startup component leads on to the next scene.
TEST(Analytics, HandsOneStampedJsonLinePerReportToThePlatformAndEchoesItToTheTrace) {
    using namespace std::chrono;
    engine::MemoryPlatform platform;
    platform.setWallStart(sys_days{year{2026} / 12 / 23} + hours{5});
    engine::RunningWorld world;
    std::vector<std::string> trace;
    world.trace().setLevel(engine::TraceLevel::Events);
    world.trace().setSink([&](const std::string& line) { trace.push_back(line); });
    world.analytics().setPlatform(&platform);

    world.analytics().reportLevelStart("7");
    // Only the platform's clock moves here: 05:00:00 plus 61 s gives the 05:01:01 of the second
    // line, while both trace lines keep t at 0.0 because the world runs no frame.
    platform.advance(61.0);
    world.analytics().reportLevelFinish(true, 0.0f, "7");

    // Exactly these fields: a time stamp and the report, nothing that identifies the player.
    ASSERT_EQ(platform.analyticsLines().size(), 2u);
    EXPECT_EQ(platform.analyticsLines()[0], R"({"time":"2026-12-23T05:00:00Z","kind":"level_start","level":"7"})");
    EXPECT_EQ(platform.analyticsLines()[1],
              R"({"time":"2026-12-23T05:01:01Z","kind":"level_finish","complete":true,"score":0.0,"level":"7"})");
    ASSERT_EQ(trace.size(), 2u);
    EXPECT_EQ(trace[0], R"({"t":0.0,"event":"analytics","kind":"level_start","level":"7"})");
    EXPECT_EQ(trace[1], R"({"t":0.0,"event":"analytics","kind":"level_finish","complete":true,"score":0.0,"level":"7"})");
}

TEST(Analytics, WithoutAPlatformReportsStillReachTheTrace) {
    engine::RunningWorld world;
    std::vector<std::string> trace;
    world.trace().setLevel(engine::TraceLevel::Events);
    world.trace().setSink([&](const std::string& line) { trace.push_back(line); });
    world.analytics().reportLevelStart("3");
    EXPECT_EQ(trace.size(), 1u);
    EXPECT_EQ(world.analytics().reportCount(), 1);
}

TEST(Analytics, StartupSceneOpensTheBootSceneOnceReady) {
    engine::RunningWorld world;
    std::vector<engine::SceneListEntry> scenes;
    scenes.push_back({"Startup", [](engine::World& w, engine::Scene& s, std::string&) {
                          w.createObjectIn(s, "Analytics", nullptr).addComponent<engine::AnalyticsStartup>();
                          return true;
                      }});
    scenes.push_back({"Boot", [](engine::World&, engine::Scene&, std::string&) { return true; }});
    world.setSceneList(std::move(scenes));
    ASSERT_TRUE(world.loadSceneNow(0));
    EXPECT_TRUE(world.analytics().isReady());
    // Analytics is ready as soon as the load returns, but the change of scene needs a frame: a
    // single fixed step must be enough to leave Startup for Boot.
    world.frame(engine::kFixedStep);
    EXPECT_EQ(world.activeScene()->name(), "Boot");
}

TEST(Haptics, CountsEveryRequestAndForwardsToThePlatform) {
    engine::MemoryPlatform platform;
    engine::Haptics haptics;
    haptics.play(engine::HapticPreset::SoftImpact);
    haptics.setPlatform(&platform);
    haptics.play(engine::HapticPreset::SoftImpact);
    haptics.setPlatform(nullptr);
    haptics.play(engine::HapticPreset::SoftImpact);
    EXPECT_EQ(haptics.playCount(engine::HapticPreset::SoftImpact), 3);
    // Three requests were made, but only the middle one while a platform was set, so the service
    // counts 3 and the platform 1.
    EXPECT_EQ(platform.hapticCount(engine::HapticPreset::SoftImpact), 1);
}

// ServicesTest.cpp: analytics reports (log file and trace) and haptics counting.
#include "engine/core/World.h"
#include "engine/services/AnalyticsStartup.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

TEST(Analytics, WritesOneStampedJsonLinePerReportAndEchoesItToTheTrace) {
    const fs::path folder = fs::temp_directory_path() / "raftline-analytics-test";
    fs::remove_all(folder);
    engine::World world;
    std::vector<std::string> trace;
    world.trace().setLevel(engine::TraceLevel::Events);
    world.trace().setSink([&](const std::string& line) { trace.push_back(line); });
    world.analytics().setLogFile(folder / "analytics.jsonl");
    world.analytics().setTimestampSource([] { return "2026-12-23T05:00:00Z"; });

    world.analytics().reportLevelStart("7");
    world.analytics().reportLevelFinish(true, 0.0f, "7");

    std::ifstream in(folder / "analytics.jsonl");
    std::string first, second;
    std::getline(in, first);
    std::getline(in, second);
    EXPECT_EQ(first, R"({"time":"2026-12-23T05:00:00Z","kind":"level_start","level":"7"})");
    EXPECT_EQ(second, R"({"time":"2026-12-23T05:00:00Z","kind":"level_finish","complete":true,"score":0.0,"level":"7"})");
    ASSERT_EQ(trace.size(), 2u);
    EXPECT_EQ(trace[0], R"({"t":0.0,"event":"analytics","kind":"level_start","level":"7"})");
    EXPECT_EQ(trace[1], R"({"t":0.0,"event":"analytics","kind":"level_finish","complete":true,"score":0.0,"level":"7"})");
    fs::remove_all(folder);
}

TEST(Analytics, StartupSceneOpensTheBootSceneOnceReady) {
    engine::World world;
    std::vector<engine::SceneListEntry> scenes;
    scenes.push_back({"Startup", [](engine::World& w, engine::Scene& s, std::string&) {
                          w.createObjectIn(s, "Analytics", nullptr).addComponent<engine::AnalyticsStartup>();
                          return true;
                      }});
    scenes.push_back({"Boot", [](engine::World&, engine::Scene&, std::string&) { return true; }});
    world.setSceneList(std::move(scenes));
    ASSERT_TRUE(world.loadSceneNow(0));
    EXPECT_TRUE(world.analytics().isReady());
    world.frame(1.0f / 60.0f);
    EXPECT_EQ(world.activeScene()->name(), "Boot");
}

TEST(Haptics, CountsEveryRequestAndForwardsToTheBackend) {
    struct Recorder : engine::HapticsBackend {
        int played = 0;
        void play(engine::HapticPreset) override { ++played; }
    } backend;
    engine::Haptics haptics;
    haptics.play(engine::HapticPreset::SoftImpact);
    haptics.setBackend(&backend);
    haptics.play(engine::HapticPreset::SoftImpact);
    EXPECT_EQ(haptics.playCount(engine::HapticPreset::SoftImpact), 2);
    EXPECT_EQ(backend.played, 1);
}

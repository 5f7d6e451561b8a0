// GameAppTest.cpp: the app's frame (a stalled one is capped) and its wiring to the platform it is given.
#include "app/common/GameApp.h"
#include "app/common/CheckedScenes.h"
#include "engine/platform/MemoryPlatform.h"
#include "engine/services/Haptics.h"
#include "engine/world/RunningWorld.h"
#include "tests/support/GameRun.h"
#include "tests/support/TempFolder.h"
#include "engine/core/Settings.h"
#include "engine/services/Analytics.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

using raftline::GameApp;

TEST(GameAppFrame, AStalledFrameCountsAsAtMostALongestFrameOfGameTime) {
    struct Case {
        float frame;     // real time that passed
        double advance;  // game time it counts as
    };
    const Case cases[] = {
        {5.0f, GameApp::kLongestFrame},
        {0.5f, GameApp::kLongestFrame},
        {GameApp::kLongestFrame, GameApp::kLongestFrame},
        {0.05f, 0.05f},
        {GameApp::kFixedStep, GameApp::kFixedStep},
    };
    // The rows rest on this value: with a cap below 0.05 the fourth row would be cut as well, and
    // above 0.5 the second would no longer be. The check stops the test before they run.
    ASSERT_FLOAT_EQ(GameApp::kLongestFrame, 0.1f);
    testing_support::GameRun run(1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.frame);
        // World time adds up across the rows because the run is shared, so each row measures the
        // difference and not the clock itself.
        const double before = run.world().time();
        run.app().frame(c.frame);
        EXPECT_NEAR(run.world().time() - before, c.advance, 1e-6);
        EXPECT_FLOAT_EQ(run.world().deltaTime(), static_cast<float>(c.advance));
    }
}

// A platform that remembers what the app sent it, over the memory platform's storage.
class RecordingPlatform final : public engine::Platform {
public:
    // Public so that a test can put settings in before the app starts and read back what the app
    // stored, reported or played.
    engine::MemoryPlatform memory;
    // Holds copies, since a string_view passed to log need not outlive the call.
    std::vector<std::string> logged;

    double monotonicSeconds() override { return memory.monotonicSeconds(); }
    std::string utcTimestamp() override { return memory.utcTimestamp(); }
    std::optional<std::string> readSettingsText() override { return memory.readSettingsText(); }
    bool writeSettingsText(std::string_view text, std::string& error) override { return memory.writeSettingsText(text, error); }
    std::string settingsLocation() const override { return memory.settingsLocation(); }
    void appendAnalyticsLine(std::string_view line) override { memory.appendAnalyticsLine(line); }
    void playHaptic(engine::HapticPreset preset) override { memory.playHaptic(preset); }
    // Unlike the other overrides this one does not pass the call on to memory. The level is
    // dropped, so a message of any severity counts as one entry.
    void log(engine::LogLevel, std::string_view message) override { logged.emplace_back(message); }
};

TEST(GameAppPlatform, SettingsAnalyticsHapticsAndMessagesAllGoThroughThePlatform) {
    // Declared outside the block below so that it outlives the app, which is given it by
    // reference; the last check also reads it after the app is gone.
    RecordingPlatform platform;
    // Stored before the app is made, for its init to find. One line is good and one has no value:
    // the first must come back as level 4, the second as a single logged message.
    platform.memory.setSettingsText("Level=4\nbroken\n");
    {
        raftline::Options options;
        options.headless = true;
        GameApp app(options, platform);
        std::string error;
        ASSERT_TRUE(app.init(error)) << error;
        app.world().analytics().initialise();
        // The report comes from a level starting, which takes some frames. The loop ends at the
        // first report or after 120 steps, so a game that never reports fails the size check below
        // instead of hanging.
        for (int i = 0; i < 120 && platform.memory.analyticsLines().empty(); ++i) app.frame(GameApp::kFixedStep);

        // The fallback is 1, so a 4 can only come from the stored text.
        EXPECT_EQ(app.world().settings().getInt("Level", 1), 4);
        ASSERT_EQ(platform.logged.size(), 1u) << "the skipped settings line, told to the platform";
        EXPECT_NE(platform.logged[0].find("broken"), std::string::npos) << platform.logged[0];

        ASSERT_EQ(platform.memory.analyticsLines().size(), 1u);
        const auto report = nlohmann::json::parse(platform.memory.analyticsLines()[0]);
        EXPECT_EQ(report["kind"], "level_start");
        EXPECT_EQ(report["level"], "4");
        // The stamp is a fixed one from the memory platform's clock, which shows the report took
        // its time from the platform and not from the machine.
        EXPECT_EQ(report["time"], "2026-01-01T00:00:00Z");

        app.world().haptics().play(engine::HapticPreset::SoftImpact);
        EXPECT_EQ(platform.memory.hapticCount(engine::HapticPreset::SoftImpact), 1);

        app.world().settings().setInt("Level", 5);
        // Read with no frame in between: the new value is in storage as soon as setInt returns,
        // and the skipped line is not written back.
        EXPECT_EQ(platform.memory.settingsText(), "Level=5\n");
    }
    // Once the app is gone, messages no longer reach its platform.
    engine::logWarning("after the app");
    // Still the one message about the skipped line; a second would mean the log kept sending to
    // the platform after the app was destroyed.
    EXPECT_EQ(platform.logged.size(), 1u);
}

// The start reads the built-in scenes from the bytes compiled when the game
// was built, never from their JSON (parsing it was most of a start); JSON is
// read only where it is asked for: a folder named by --scenes, or files handed
// over whole.
TEST(GameAppScenes, TheBuiltInScenesAreReadFromTheirCompiledFormAndJsonOnlyWhenAskedFor) {
    // The same embedded files serve the folder row and the handed-over row, so the rows differ in
    // where the scenes come from, not in what they hold.
    const testing_support::TempFolder folder("app-scenes");
    for (const engine::DataFile& f : raftline::embeddedSceneFiles()) {
        // A scene's path may include folders, and ofstream does not create them.
        std::filesystem::create_directories((folder / f.path).parent_path());
        std::ofstream(folder / f.path, std::ios::binary) << f.text;
    }
    using Source = raftline::CheckedScenes::Source;
    struct Case {
        const char* name;
        std::string scenesDir;
        bool handedOver;
        Source source;
    };
    const Case cases[] = {
        {"built in", "", false, Source::Compiled},
        {"--scenes DIR", folder.string(), false, Source::Json},
        {"files handed over", "", true, Source::Json},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine::MemoryPlatform platform;
        raftline::Options options;
        options.headless = true;
        options.scenesDir = c.scenesDir;
        GameApp app(options, platform);
        // Has to come before init, which settles the source checked below.
        if (c.handedOver) app.setSceneFiles(raftline::embeddedSceneFiles());
        std::string error;
        ASSERT_TRUE(app.init(error)) << error;
        ASSERT_NE(app.ownScenes(), nullptr);
        EXPECT_EQ(app.ownScenes()->source(), c.source);
        // Reading the scenes is not enough: the game must also run on them, whichever form they
        // came from.
        for (int i = 0; i < 60; ++i) app.frame(GameApp::kFixedStep);
        EXPECT_GE(app.world().sceneCount(), 1);
    }
}

}  // namespace

// GameRun.h: the real game, headless on the fixed step, with its trace captured (tests).
#pragma once

#include "app/common/GameApp.h"
#include "app/desktop/DesktopPlatform.h"
#include "engine/platform/MemoryPlatform.h"
#include "engine/services/Analytics.h"
#include "Scripts/Core/LevelInvariants.h"
#include "Scripts/Managers/GameManager.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <memory>
#include <string>
#include <vector>

namespace testing_support {

class GameRun {
public:

    // Starts the whole game (start-up, boot, level) with `level` stored, unless
    // `level` is empty. Settings and analytics live in memory (memoryPlatform()),
    // unless options.dataDir names a folder: then they go to its files, as on the
    // desktop (settings stored in the background, as the game stores them).
    explicit GameRun(std::optional<int> level = std::nullopt, raftline::Options options = {})
        : platform_(platformFor(options)), app_(withLevel(options, level), *platform_) {
        app_.world().trace().setSink([this](const std::string& line) { trace.push_back(nlohmann::json::parse(line)); });
        // step() checks the level's rules itself and reports a break as a failure, naming the rule.
        app_.setStopsAtBrokenRules(false);
        std::string error;
        ok_ = app_.init(error);
        EXPECT_TRUE(ok_) << error;
        app_.world().trace().setLevel(engine::TraceLevel::Debug);
        app_.world().analytics().initialise();
    }

    engine::World& world() { return app_.world(); }
    raftline::GameApp& app() { return app_; }
    // Null when the run uses a data folder.
    engine::MemoryPlatform* memoryPlatform() { return dynamic_cast<engine::MemoryPlatform*>(platform_.get()); }

    // Runs frames until the level scene is live (or a second has passed).
    void untilLevelLoaded() {
        for (int i = 0; i < 60 && !levelLive(); ++i) step();
    }
    bool levelLive() { return world().activeScene() && world().activeScene()->name() == "Level"; }
    void step(int frames = 1) {
        for (int i = 0; i < frames; ++i) {
            app_.frame(raftline::GameApp::kFixedStep);
            for (const std::string& broken : raftline::FindLevelInvariantBreaks(world())) {
                ADD_FAILURE() << "at t=" << world().time() << ": " << broken;
            }
        }
    }
    void runFor(double seconds) {
        const double end = world().time() + seconds - 1e-9;
        while (world().time() < end) step();
    }

    // A finger's tap as a front end pushes it: down in one frame, up in the next.
    void tapAt(const engine::Vec2& point) {
        world().input().pushPointerDown(point);
        step();
        world().input().pushPointerUp(point);
        step();
    }

    template <class Predicate>
    bool runUntil(Predicate done, double maxSeconds) {
        const double end = world().time() + maxSeconds;
        while (!done() && world().time() < end) step();
        return done();
    }

    raftline::GameManager& gameManager() { return *world().mainCameraObject()->getComponent<raftline::GameManager>(); }

    // Trace lines of one event, in order.
    std::vector<nlohmann::json> events(const std::string& name) const {
        std::vector<nlohmann::json> out;
        for (const auto& line : trace) {
            if (line.value("event", "") == name) out.push_back(line);
        }
        return out;
    }

    std::vector<nlohmann::json> trace;

private:
    static std::unique_ptr<engine::Platform> platformFor(const raftline::Options& options) {
        if (options.dataDir.empty()) return std::make_unique<engine::MemoryPlatform>();
        return std::make_unique<raftline::desktop::DesktopPlatform>(
            options.dataDir, raftline::desktop::DesktopPlatform::SettingsStoring::InTheBackground);
    }

    static raftline::Options withLevel(raftline::Options options, std::optional<int> level) {
        options.headless = true;
        options.trace = engine::TraceLevel::Debug;
        if (level) options.level = *level;
        return options;
    }

    std::unique_ptr<engine::Platform> platform_;  // declared first: the app uses it until it is gone
    raftline::GameApp app_;
    bool ok_ = false;
};

}  // namespace testing_support

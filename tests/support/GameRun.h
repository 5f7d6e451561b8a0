// GameRun.h: the real game, headless on a 1/60 s clock, with its trace captured (tests).
#pragma once

#include "app/common/GameApp.h"
#include "Scripts/Core/LevelInvariants.h"
#include "Scripts/Managers/GameManager.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace testing_support {

class GameRun {
public:
    static constexpr float kStep = 1.0f / 60.0f;

    // Starts the whole game (start-up, boot, level) with `level` stored, unless
    // `level` is empty; the settings live in memory.
    explicit GameRun(std::optional<int> level = std::nullopt, raftline::Options options = {}) : app_(withLevel(options, level)) {
        app_.world().trace().setSink([this](const std::string& line) { trace.push_back(nlohmann::json::parse(line)); });
        std::string error;
        ok_ = app_.init(error);
        EXPECT_TRUE(ok_) << error;
        app_.world().trace().setLevel(engine::TraceLevel::Debug);
        app_.world().analytics().initialise();
    }

    engine::World& world() { return app_.world(); }
    raftline::GameApp& app() { return app_; }

    // Runs frames until the level scene is live (or a second has passed).
    void untilLevelLoaded() {
        for (int i = 0; i < 60 && !levelLive(); ++i) step();
    }
    bool levelLive() { return world().activeScene() && world().activeScene()->name() == "Level"; }
    void step(int frames = 1) {
        for (int i = 0; i < frames; ++i) {
            app_.frame(kStep);
            for (const std::string& broken : raftline::FindLevelInvariantBreaks(world())) {
                ADD_FAILURE() << "at t=" << world().time() << ": " << broken;
            }
        }
    }
    void runFor(double seconds) {
        const double end = world().time() + seconds - 1e-9;
        while (world().time() < end) step();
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
    static raftline::Options withLevel(raftline::Options options, std::optional<int> level) {
        options.headless = true;
        options.trace = engine::TraceLevel::Debug;
        if (level) options.level = *level;
        return options;
    }

    raftline::GameApp app_;
    bool ok_ = false;
};

}  // namespace testing_support

// HintSurvey.cpp: the two runs through the levels, and the timing of each settled state's hint.
#include "app/common/HintSurvey.h"
#include "engine/core/Scene.h"
#include "engine/core/Settings.h"

#include "app/common/GameApp.h"
#include "app/common/RandomTapper.h"
#include "Scripts/Core/GameEvents.h"
#include "Scripts/Core/Solver/LevelOutlook.h"
#include "engine/core/Trace.h"
#include "engine/platform/MemoryPlatform.h"
#include "engine/world/RunningWorld.h"

#include <chrono>
#include <optional>

namespace raftline {

namespace {

// Longer than any level takes when each tap waits for play to settle.
constexpr double kLongestLevelSeconds = 600.0;

// After each frame: a settled state not met before is timed afresh.
class Sampler {
public:
    // Samples go to the end of the caller's vector, held by reference, so both runs fill one list
    // and the vector must outlive the sampler.
    Sampler(engine::World& world, bool byPlanner, std::vector<HintSample>& samples)
        : world_(world), byPlanner_(byPlanner), samples_(samples) {}

    void afterFrame(std::int32_t level) {
        LevelOutlook* outlook = LevelOutlook::Of(world_);
        if (!outlook) return;
        const LevelOutlook::Outlook* now = outlook->current();
        // The count of solves tells one settled state from the next: while it stays the same,
        // later frames add no second sample.
        if (!now || outlook->solves() == seen_) return;
        seen_ = outlook->solves();
        const auto began = std::chrono::steady_clock::now();
        // Solved anew because the outlook already holds its answer, and reading that would time
        // nothing. The clock stops before the sample is stored, so a growing vector is not
        // measured.
        const LevelOutlook::Outlook fresh = outlook->solveAsItStands();
        const double us = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - began).count();
        samples_.push_back({level, byPlanner_, us, fresh.known, fresh.winnable, fresh.statesSearched});
    }
    // A new level scene has a new outlook, whose count starts again.
    void newScene() { seen_ = 0; }

private:
    engine::World& world_;
    bool byPlanner_;
    std::vector<HintSample>& samples_;
    std::size_t seen_ = 0;
};

// Both runs start from the same options, so they share the first level and the seed.
Options headlessFrom(std::int32_t level, std::uint64_t seed) {
    Options options;
    options.headless = true;
    options.level = level;
    options.seed = seed;
    return options;
}

bool plannerRun(std::int32_t first, std::int32_t last, std::uint64_t seed, std::vector<HintSample>& samples, std::string& error) {
    Options options = headlessFrom(first, seed);
    options.autoplay = true;
    // A loss also moves on to the next level, so the count below covers the range once: first 3
    // and last 5 give 3 levels.
    options.autoplayOnward = true;
    options.levels = last - first + 1;
    engine::MemoryPlatform platform;
    GameApp app(options, platform);
    // Set before init() so that lines traced while starting are dropped too.
    app.world().trace().setSink([](const std::string&) {});
    if (!app.init(error)) return false;
    Sampler sampler(app.world(), true, samples);
    // Holds until the first LevelStarted heard here names the level.
    std::int32_t level = first;
    app.world().events().subscribe<LevelStarted>([&](const LevelStarted& e) {
        level = e.level;
        sampler.newScene();
    });
    while (!app.finished()) {
        app.frame(GameApp::kFixedStep);
        sampler.afterFrame(level);
    }
    return true;
}

bool tapperRun(std::int32_t first, std::int32_t last, std::uint64_t seed, std::vector<HintSample>& samples, std::string& error) {
    engine::MemoryPlatform platform;
    GameApp app(headlessFrom(first, seed), platform);
    app.world().trace().setSink([](const std::string&) {});
    if (!app.init(error)) return false;
    engine::RunningWorld& world = app.world();
    Sampler sampler(world, false, samples);
    std::optional<bool> won;
    world.events().subscribe<LevelFinished>([&](const LevelFinished& e) { won = e.won; });
    // Negative until the first level's scene is known; that level is reached through the start-up
    // scene, later ones by loading this index directly.
    int levelScene = -1;
    for (std::int32_t level = first; level <= last; ++level) {
        // Each level gets its own repeatable tapper seed: seed 2 and level 5 give 15843.
        RandomTapper tapper(world, static_cast<std::int32_t>(seed) * 7919 + level);
        world.input().setSource(&tapper);
        if (levelScene >= 0) {
            // Stored before the load, so the scene starts with the new number in place.
            world.settings().setInt("Level", level);
            world.loadSceneNow(levelScene);
        }
        // Cleared after the load; the last level's result would otherwise end the loop below
        // before a frame ran.
        won.reset();
        sampler.newScene();
        const double end = world.time() + kLongestLevelSeconds;
        while (!won && world.time() < end) {
            app.frame(GameApp::kFixedStep);
            // The first scene found to have an outlook is taken as the level scene.
            if (levelScene < 0 && LevelOutlook::Of(world)) levelScene = world.activeScene()->buildIndex();
            sampler.afterFrame(level);
        }
        // The tapper dies with this pass of the loop, so the input lets go of it first, on the
        // failing path as well.
        world.input().setSource(nullptr);
        if (!won) {
            error = "level " + std::to_string(level) + ": the random tapper's game did not end within 600 s of game time";
            return false;
        }
    }
    return true;
}

}  // namespace

bool surveyHints(std::int32_t first, std::int32_t last, std::uint64_t seed, std::vector<HintSample>& samples,
                 std::string& error) {
    // The tapper's run starts only if the planner's succeeded; on failure, samples already taken
    // stay in the vector.
    return plannerRun(first, last, seed, samples, error) && tapperRun(first, last, seed, samples, error);
}

}  // namespace raftline

// HintStates.cpp: the random tapper's game state by state, and the hand-over from it to the player who follows the hints.
#include "tests/support/HintStates.h"

#include "Scripts/Core/LevelComponents.h"
#include "tests/support/BuiltInScenes.h"

#include "Scripts/Core/GameEvents.h"
#include "Scripts/Core/Solver/LevelOutlook.h"
#include "Scripts/Core/Solver/LevelReader.h"
#include "Scripts/UI/UnwinnableNotice.h"
#include "app/common/Autoplay.h"
#include "app/common/GameApp.h"
#include "app/common/RandomTapper.h"
#include "engine/platform/MemoryPlatform.h"

#include <memory>

namespace testing_support {

namespace {

// Plays whole games headless and in memory, and reports how they went. Both entry points start a
// GameApp, put an input source on its world and step fixed frames until LevelFinished arrives or
// the world clock reaches 600 seconds. statesOfRandomPlay records the solver's outlook between
// frames; hintsAloneWinFrom plays the built-in scenes through a HandOver. Given the same level and
// seeds, a tap count recorded by the first tells the second where to change players.
constexpr double kLongestLevelSeconds = 600.0;

raftline::Options headlessAt(std::int32_t level, std::uint64_t shuffleSeed) {
    raftline::Options options;
    options.headless = true;
    options.level = level;
    options.seed = shuffleSeed;
    return options;
}

// The random tapper until it has tapped `taps` times, then the player after it.
class HandOver final : public engine::InputSource {
public:
    HandOver(raftline::RandomTapper& first, engine::InputSource& then, int taps) : first_(first), then_(then), taps_(taps) {}
    void feed(std::int64_t frame, engine::Input& input) override {
        // The tapper keeps the input while it is still pressing, even once its count is reached,
        // so the second source never takes over in the middle of a press. With taps_ at 0 and no
        // press under way, the first frame already goes to then_.
        if (first_.taps() < taps_ || first_.pressing()) {
            first_.feed(frame, input);
        } else {
            then_.feed(frame, input);
        }
    }

private:
    raftline::RandomTapper& first_;
    engine::InputSource& then_;
    int taps_;
};

}  // namespace

std::vector<TappedState> statesOfRandomPlay(std::int32_t level, std::int32_t tapperSeed, std::uint64_t shuffleSeed,
                                            const std::string& scenesDir) {
    engine::MemoryPlatform platform;
    raftline::Options options = headlessAt(level, shuffleSeed);
    options.scenesDir = scenesDir;
    raftline::GameApp app(options, platform);
    if (scenesDir.empty()) app.setSceneLibrary(builtInScenes());
    std::string error;
    std::vector<TappedState> states;
    // A game that fails to start gives an empty list and its error text goes no further, so a
    // caller should check that the list holds something.
    if (!app.init(error)) return states;
    engine::World& world = app.world();
    raftline::RandomTapper tapper(world, tapperSeed);
    world.input().setSource(&tapper);
    bool over = false;
    engine::EventSubscriptions subscriptions(world.events());
    subscriptions.add<raftline::LevelFinished>([&](const raftline::LevelFinished&) { over = true; });

    std::size_t seen = 0;
    bool checkNotice = false;
    while (!over && world.time() < kLongestLevelSeconds) {
        app.frame(raftline::GameApp::kFixedStep);
        raftline::LevelOutlook* outlook = raftline::LevelOutlook::Of(world);
        if (!outlook) continue;
        // This stands before the recording below, so a state is paired with the notice of a later
        // frame and not of its own.
        if (checkNotice) {
            // The frame after the state settled: the notice has looked.
            const auto* notice = raftline::levelComponent<raftline::UnwinnableNotice>(world);
            // checkNotice is set only right after a push_back, so back() exists here. A level
            // without the notice component counts as not showing it.
            states.back().noticeShown = notice && notice->shown();
            checkNotice = false;
        }
        // A state is recorded once, when the outlook is current and the solve count has moved.
        // With seen at 3, frames that still read 3 are passed over and the one that reads 4 is
        // recorded.
        if (!outlook->current() || outlook->solves() == seen) continue;
        seen = outlook->solves();
        const raftline::LevelOutlook::Outlook fresh = outlook->solveAsItStands();
        states.push_back({tapper.taps(), fresh.known, fresh.winnable, fresh.lost, false});
        checkNotice = true;
    }
    if (checkNotice) states.pop_back();  // the level ended before the notice could look
    return states;
}

bool hintsAloneWinFrom(std::int32_t level, std::int32_t tapperSeed, std::uint64_t shuffleSeed, int taps, std::string& why) {
    engine::MemoryPlatform platform;
    raftline::GameApp app(headlessAt(level, shuffleSeed), platform);
    app.setSceneLibrary(builtInScenes());
    if (!app.init(why)) return false;
    engine::World& world = app.world();
    raftline::RandomTapper tapper(world, tapperSeed);
    raftline::Autoplay follower(world, 1, platform, raftline::Autoplay::Style::Hints);
    HandOver source(tapper, follower, taps);
    world.input().setSource(&source);
    // Empty while the level runs, then true or false, so a level that never ended can be told from
    // a lost one.
    std::optional<bool> won;
    bool noWay = false;
    engine::EventSubscriptions subscriptions(world.events());
    subscriptions.add<raftline::LevelFinished>([&](const raftline::LevelFinished& e) { won = e.won; });
    // One hint without a raft is remembered to the end: the game plays on, but even a win then
    // returns false.
    subscriptions.add<raftline::HintShown>([&](const raftline::HintShown& e) { noWay = noWay || !e.raft; });
    while (!won && world.time() < kLongestLevelSeconds) app.frame(raftline::GameApp::kFixedStep);
    // The sources are destroyed before app, which was declared first, so the world lets go of them
    // here.
    world.input().setSource(nullptr);
    const std::string from = "level " + std::to_string(level) + ", tapper seed " + std::to_string(tapperSeed) + ", after " +
                             std::to_string(taps) + " random taps: ";
    if (noWay) {
        why = from + "a hint found no way to win";
    } else if (!won) {
        why = from + "the level did not end";
    } else if (!*won) {
        why = from + "the level was lost";
    }
    return won.value_or(false) && !noWay;
}

}  // namespace testing_support

// LevelLoader.h: plays a level headless through the real game to read its rafts, covers, docks and queue.
#pragma once

#include "app/common/GameApp.h"
#include "engine/platform/MemoryPlatform.h"
#include "Scripts/Core/Play/LevelModel.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace raftline::levels {

// One game, headless, with settings in memory, reused level after level: each
// load stores the level and the shuffle seed and reloads the level scene, as a
// replay does. Make loaders on one thread, before the workers start, and end them
// in the opposite order (every GameApp points the process's log at its platform
// while it lives); from init() on, each belongs to the one thread that plays it,
// since a game reaches its boot object through a per-thread instance.
class LevelLoader {
public:
    // An empty folder reads the game's built-in scenes.
    explicit LevelLoader(std::string scenesDir);
    ~LevelLoader();
    LevelLoader(const LevelLoader&) = delete;
    LevelLoader& operator=(const LevelLoader&) = delete;

    // Reads the scene data and plays into the first level scene, on the thread
    // that will play this loader's levels.
    bool init(std::string& error);

    // Plays `level` until taps open (the rafts have grown and the cover tests
    // have run) and reads the model from the live components.
    bool load(std::int32_t level, LevelModel& model, std::string& error);
    // Plays `level` until its taps open and makes the game's own start check
    // of it (FindRaftOutOfReach): none when every raft is within a tap's reach,
    // else the check's line, the level named. False (with `error`) when the
    // level never opens its taps.
    bool reach(std::int32_t level, std::optional<std::string>& outOfReach, std::string& error);
    // The queue the real game builds for a shuffle seed, head first, read from
    // the customers once the queue exists.
    bool playedQueue(std::int32_t level, std::uint64_t seed, std::vector<engine::Color>& queue, std::string& error);
    // The same, with whether each customer hides its colour until it reaches the head.
    bool playedQueue(std::int32_t level, std::uint64_t seed, std::vector<engine::Color>& queue, std::vector<bool>& hidden,
                     std::string& error);
    // Whether the built-in player wins the level with a shuffle seed; none when
    // the level neither ends nor stands still in `maxSeconds` of game time.
    std::optional<bool> autoplayWins(std::int32_t level, std::uint64_t seed, double maxSeconds = 600.0);

    engine::RunningWorld& world() { return app_->world(); }
    // Frames until `done`, at most `maxSeconds` of game time.
    template <class Predicate>
    bool runUntil(Predicate done, double maxSeconds) {
        const double end = world().time() + maxSeconds;
        while (!done() && world().time() < end) app_->frame(GameApp::kFixedStep);
        return done();
    }
    // The level scene live and its taps open.
    bool tapsOpen();

private:
    bool start(std::int32_t level, std::uint64_t seed, std::string& error);

    std::string scenesDir_;
    engine::MemoryPlatform platform_;  // declared before the app, which uses it until it is gone
    std::unique_ptr<GameApp> app_;
    int levelScene_ = -1;
    // What the game announced since the current load began.
    bool queueBuilt_ = false;
    std::optional<bool> won_;  // the level's result, once it has one
    std::string stage_;
};

}  // namespace raftline::levels

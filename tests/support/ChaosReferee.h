// ChaosReferee.h: what must hold while random taps play: each level's taps, dockings and ending, as the game announces them (tests).
#pragma once

#include "Scripts/Core/DockManager.h"
#include "Scripts/Core/GameEvents.h"
#include "engine/core/World.h"

#include <functional>
#include <string>

namespace testing_support {

// No tap is acted on twice (a raft never docks without a tap, and no more
// jumps are in flight than there are docks), and every level ends in a win or
// a loss, or is replayed or left for the level map, within 150 s. Each break
// goes to `onBreak` once.
class ChaosReferee {
public:
    using BreakSink = std::function<void(double now, const std::string& what)>;
    // Hears the game's events in `world` while it lives.
    ChaosReferee(engine::World& world, BreakSink onBreak)
        : world_(world), onBreak_(std::move(onBreak)), subscriptions_(world.events()) {
        subscriptions_.add<raftline::LevelStarted>([this](const raftline::LevelStarted&) {
            ++starts_;
            taps_ = docked_ = 0;
            began_ = world_.time();
            ended_ = false;
        });
        subscriptions_.add<raftline::LevelFinished>([this](const raftline::LevelFinished&) {
            ++endings_;
            ended_ = true;
        });
        // Leaving for the level map gives the level up: its jumps in flight end with its scene.
        subscriptions_.add<raftline::LevelMapShown>([this](const raftline::LevelMapShown&) {
            taps_ = docked_ = 0;
            ended_ = true;
        });
        subscriptions_.add<raftline::RaftTapped>([this](const raftline::RaftTapped&) { ++taps_; });
        subscriptions_.add<raftline::RaftDocked>([this](const raftline::RaftDocked&) {
            ++docked_;
            if (docked_ > taps_) onBreak_(world_.time(), "a raft docked without a tap");
        });
    }

    // After each frame.
    void afterFrame(engine::World& world) {
        const double now = world.time();
        // Outside a level (the map) no jump is in flight, whatever was tapped before it.
        const std::size_t docks = dockCount(world);
        if (docks > 0 && taps_ - docked_ > static_cast<int>(docks)) onBreak_(now, "more jumps in flight than docks");
        if (!ended_ && starts_ > 0 && now - began_ > kLongestLevel) {
            onBreak_(now, "a level that neither ends nor is replayed");
            began_ = now;  // once per level, not once per frame
        }
    }

    int starts() const { return starts_; }
    int endings() const { return endings_; }

private:
    static constexpr double kLongestLevel = 150.0;

    static std::size_t dockCount(engine::World& world) {
        engine::GameObject* camera = world.mainCameraObject();
        const raftline::DockManager* docks = camera ? camera->getComponent<raftline::DockManager>() : nullptr;
        return docks ? docks->Docks.size() : 0;
    }

    engine::World& world_;
    BreakSink onBreak_;
    int starts_ = 0, endings_ = 0, taps_ = 0, docked_ = 0;
    double began_ = 0.0;
    bool ended_ = false;
    engine::EventSubscriptions subscriptions_;  // last: its listeners use the members above
};

}  // namespace testing_support

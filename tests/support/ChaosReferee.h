// ChaosReferee.h: what must hold while random taps play: each level's taps, dockings and ending, as the game announces them (tests).
#pragma once

#include "engine/core/EventHub.h"

#include <functional>
#include <set>
#include <string>

namespace engine {
class GameObject;
class World;
}  // namespace engine

namespace testing_support {

// No tap is acted on twice, raft by raft: a raft docks only once it has been
// tapped, is not tapped again while its jump is in flight or it lies in a dock,
// and no more jumps are in flight than there are docks. Every level ends in a
// win or a loss, or is replayed or left for the level map, within 150 s. Each
// break goes to `onBreak` once.
class ChaosReferee {
public:
    using BreakSink = std::function<void(double now, const std::string& what)>;
    // Hears the game's events in `world` while it lives.
    ChaosReferee(engine::World& world, BreakSink onBreak);

    // After each frame.
    void afterFrame(engine::World& world);

    int starts() const { return starts_; }
    int endings() const { return endings_; }

private:
    static constexpr double kLongestLevel = 150.0;

    engine::World& world_;
    BreakSink onBreak_;
    void forgetTheLevel();

    int starts_ = 0, endings_ = 0;
    // The level's rafts tapped whose jump has not landed, and those landed.
    std::set<const engine::GameObject*> inFlight_, docked_;
    double began_ = 0.0;
    bool ended_ = false;
    engine::EventSubscriptions subscriptions_;  // last: its listeners use the members above
};

}  // namespace testing_support

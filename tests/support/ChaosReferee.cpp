// ChaosReferee.cpp: following each raft from its tap to its dock, counting endings as they are announced, and judging them after each frame.
#include "tests/support/ChaosReferee.h"

#include "Scripts/Core/DockManager.h"
#include "Scripts/Core/GameEvents.h"
#include "Scripts/Core/LevelComponents.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"

namespace testing_support {

namespace {

std::size_t dockCount(engine::World& world) {
    const raftline::DockManager* docks = raftline::levelComponent<raftline::DockManager>(world);
    return docks ? docks->Docks.size() : 0;
}

}  // namespace

ChaosReferee::ChaosReferee(engine::World& world, BreakSink onBreak)
    : world_(world), onBreak_(std::move(onBreak)), subscriptions_(world.events()) {
    subscriptions_.add<raftline::LevelStarted>([this](const raftline::LevelStarted&) {
        ++starts_;
        forgetTheLevel();
        began_ = world_.time();
        ended_ = false;
    });
    subscriptions_.add<raftline::LevelFinished>([this](const raftline::LevelFinished&) {
        ++endings_;
        ended_ = true;
    });
    // Leaving for the level map gives the level up: its jumps in flight end with its scene.
    subscriptions_.add<raftline::LevelMapShown>([this](const raftline::LevelMapShown&) {
        forgetTheLevel();
        ended_ = true;
    });
    subscriptions_.add<raftline::RaftTapped>([this](const raftline::RaftTapped& e) {
        if (inFlight_.count(&e.raft) || docked_.count(&e.raft)) {
            onBreak_(world_.time(), "raft \"" + e.raft.name() + "\" was tapped again after its tap was acted on");
        }
        inFlight_.insert(&e.raft);
    });
    subscriptions_.add<raftline::RaftDocked>([this](const raftline::RaftDocked& e) {
        if (inFlight_.erase(&e.raft) == 0) onBreak_(world_.time(), "raft \"" + e.raft.name() + "\" docked without a tap");
        docked_.insert(&e.raft);
    });
}

void ChaosReferee::forgetTheLevel() {
    inFlight_.clear();
    docked_.clear();
}

void ChaosReferee::afterFrame(engine::World& world) {
    const double now = world.time();
    // Outside a level (the map) no jump is in flight, whatever was tapped before it.
    const std::size_t docks = dockCount(world);
    if (docks > 0 && inFlight_.size() > docks) onBreak_(now, "more jumps in flight than docks");
    if (!ended_ && starts_ > 0 && now - began_ > kLongestLevel) {
        onBreak_(now, "a level that neither ends nor is replayed");
        began_ = now;  // once per level, not once per frame
    }
}

}  // namespace testing_support

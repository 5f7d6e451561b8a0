// LevelReader.h: a level as the checker and the planning player see it, read from the live game once taps open.
#pragma once

#include "Scripts/Core/Play/LevelModel.h"
#include "Scripts/Core/Play/SettledPlay.h"
#include "engine/core/Math.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace engine {
class GameObject;
class World;
}  // namespace engine

namespace raftline {

class DockManager;
class Raft;

// Nothing moves and nothing waits: taps open, the queue there, no boarding run,
// nothing in flight, and no full raft still waiting to leave its dock. The
// moment at which settled play (the level checker's, the planning player's and
// the hint's) taps.
bool levelSettled(engine::World& world);

namespace levels {

// The colours of a parent's children, in sibling order (the queue, head first).
std::vector<engine::Color> colorsUnder(const engine::GameObject* parent);

// Each raft's rotation as the level was built: some rafts sway about it, and the
// game's cover test, cast once before any frame has turned them, sees them
// there for the whole level. Take it when the level starts.
std::map<const Raft*, engine::Quat> placedRotations(engine::World& world);

// The rafts of the cluster (names, colours, seats, which rafts cover which, from
// the rafts' own casts at their placed rotation), the docks in play and the queue
// (the customers of a fixed queue, or the builder's input for any shuffle). Call
// it once taps are open and before any raft has left the cluster. False with
// `error` when the level is beyond what the model holds or its casts disagree
// with the rafts' own state.
bool readLevelModel(engine::World& world, std::int32_t level, const std::string& stage,
                    const std::map<const Raft*, engine::Quat>& placed, LevelModel& model, std::string& error);

// The level as it stands at a settled moment (levelSettled): the rafts still in
// the cluster and which of them wait for which, then the rafts in the docks
// with their loads (`model.docked`), and the queue from its head, hidden
// colours included. `rafts` names the object of each of the model's rafts. A
// raft the game shows selectable waits for none; one it shows covered waits
// for the rafts over it that its first cover test met and that are still in
// the cluster, as the game's own test reads them. False with `error` when the
// level is beyond what the model holds.
struct LiveLevel {
    LevelModel model;
    std::vector<engine::Color> queue;
    std::vector<const engine::GameObject*> rafts;
};
bool readLiveLevel(engine::World& world, LiveLevel& live, std::string& error);

// Where the game, at a settled moment, stands apart from the model's state
// `expected` of the level whose raft objects `rafts` names (by the model's
// indices): a raft in the cluster that the model has sent, or the other way
// round; a raft the game shows covered that the model lets a player tap, or
// the other way round; a dock's raft or load; the customers still queued.
// Empty when they agree.
std::string disagreement(engine::World& world, const SettledPlay& play, const SettledPlay::State& expected,
                         const std::vector<const engine::GameObject*>& rafts);

}  // namespace levels
}  // namespace raftline

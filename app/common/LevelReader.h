// LevelReader.h: a level as the checker and the planning player see it, read from the live game once taps open.
#pragma once

#include "app/common/LevelModel.h"
#include "engine/core/Math.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace engine {
class GameObject;
class World;
}

namespace raftline {

class DockManager;
class Raft;

namespace levels {

// The level's dock manager, on the main camera's object; none before the level scene.
DockManager* dockManagerOf(engine::World& world);
// The colours of a parent's children, in sibling order (the queue, head first).
std::vector<engine::Color> coloursUnder(const engine::GameObject* parent);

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

}  // namespace levels
}  // namespace raftline

// TapPoint.h: where on the screen a finger would tap a raft.
#pragma once

#include "engine/core/Math.h"

#include <optional>

namespace engine {
class World;
}

namespace raftline {

class Raft;

// A screen point over the raft's top face whose ray from the main camera meets
// this raft before anything else, or none when no part of its top is in reach.
// The built-in players, the hint's hand and tests tap or point through it.
std::optional<engine::Vec2> tapPointOn(engine::World& world, const Raft& raft);

}  // namespace raftline

// TapPoint.h: where on the screen a finger would tap a raft, found with the cast a tap makes; and the level's start check built on it.
#pragma once

#include "engine/core/Math.h"

#include <optional>
#include <string>

namespace engine {
class World;
}

namespace raftline {

class Raft;

// A point a finger can tap to send this raft (the built-in players, the hint's
// hand and tests tap or point through it): on the screen, over no element of
// the interface (a tap there belongs to the interface), with Player's ray
// through it meeting this raft before anything else. The points tried are over
// the raft's top: the middle of its main mesh's top face first, then towards
// its corners. With OtherRafts::Gone the other rafts of the level count as
// sailed away already (the ray passes through them), which is how every raft
// must be reachable at the start: once those above it have left, nothing else
// may stand between it and the finger.
// With TheInterface::LeftOut the interface is not asked (a report of where
// the rafts lie, as the page's state hook gives it, whatever panel is open).
enum class OtherRafts { InTheWay, Gone };
enum class TheInterface { TakesItsTaps, LeftOut };
std::optional<engine::Vec2> tapPointOn(engine::World& world, const Raft& raft, OtherRafts others = OtherRafts::InTheWay,
                                       TheInterface interface = TheInterface::TakesItsTaps);

// The check a level makes when its taps open: every raft of the cluster has a
// tapPointOn with the other rafts gone. A raft far away, outside the camera's
// view, behind a collider that is no raft, off the tap layers or without a
// collider can never be sent, and the level could never end. Empty when every
// raft can be reached; otherwise one line naming the first that cannot and why.
std::optional<std::string> FindRaftOutOfReach(engine::World& world);

}  // namespace raftline

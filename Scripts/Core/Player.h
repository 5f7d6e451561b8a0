// Player.h: turns a tap on a raft that nothing covers into a docking request.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/LayerMask.h"
#include "engine/core/Math.h"

namespace raftline {

class DockManager;
class Raft;

// The game's only reader of the pointer. Disabled in the scene; the dock manager
// enables it when the intro ends and disables it after a loss.
class Player final : public engine::Component {
public:
    // The layers the tap ray can hit: the rafts' colliders.
    engine::LayerMask playerLayer = engine::LayerMask::everything();

    bool IsUIClicked() const;
    // The raft the tap ray through the pointer meets first (a hit on one of its
    // children counts as the raft), or none: nothing hit, or something that is no raft.
    Raft* RaftUnderPointer() const;
    // The same through any screen point: the one cast of a tap, which the
    // built-in players and the level's reach check aim with too.
    Raft* RaftHitAt(const engine::Vec2& screenPoint) const;

protected:
    void start() override;
    void update() override;

private:
    void DetectPlayerClick();

    DockManager* dockManager = nullptr;
};

}  // namespace raftline

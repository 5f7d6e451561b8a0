// Raft.h: one raft of the cluster: its seats, its covered or selectable state, and its effects.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Math.h"

namespace engine {
class MeshRenderer;
}

namespace raftline {

// A raft with another raft above it is covered: it shows a dimmed colour (up to
// level 18) or grey (from level 19) and cannot be chosen. A raft with nothing
// above is selectable: its own colour, outline scale 1.035. Covering is found by
// box casts straight up and straight down from the raft's main mesh. The seat
// count and the load are never stored: they are the child counts of
// ReferenceCxPositionParent and CxPositionParent.
class Raft final : public engine::Component {
public:
    engine::GameObject* ReferenceCxPositionParent = nullptr;
    engine::GameObject* CxPositionParent = nullptr;
    engine::GameObject* SplashVFX = nullptr;
    engine::GameObject* FinishVFX = nullptr;
    engine::GameObject* SelectionVFX = nullptr;
    engine::GameObject* FloatingVFX = nullptr;
    bool isDocked = false;
    engine::MeshRenderer* primaryMesh = nullptr;
    engine::Vec3 defaultRotationEuler{0.0f};
    // The local scale at creation; the intro grows the raft from zero to it.
    engine::Vec3 tempScale{1.0f};

    void InitialiseMeshCollider();
    void Initialise();
    bool IsPartiallyHidden(bool checkUnder);
    // The other raft that the cover cast meets first (up, or down with
    // checkUnder), or none: nothing hit, something that is no raft, or this raft.
    const Raft* CoveringRaft(bool checkUnder);
    void CheckIfBlocked();
    bool isSpaceAvilable();
    bool isEnabledToBeSelected() const { return isEnabledFloater; }
    void InitialiseCustomer();

    static constexpr float kSelectableOutlineScale = 1.035f;
    static constexpr float kCoverCastShrink = 0.9f;
    static constexpr float kCoverCastDistance = 10.0f;
    static constexpr int kGreyFromLevel = 19;

protected:
    void awake() override;

private:
    void BecomeSelectable();

    // True once nothing covers the raft and it may be tapped; never false again.
    // Read it through isEnabledToBeSelected().
    bool isEnabledFloater = false;
    bool isHiddenWhenDisabled = true;
};

}  // namespace raftline

// Raft.h: one raft of the cluster: its seats, its covered or selectable state, and its effects.
#pragma once

#include "Scripts/Core/Play/RaftFacts.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Math.h"

#include <vector>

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
//
// Which rafts lie over this one is cast once, by Initialise, while every raft
// of the cluster lies as the level placed it: some rafts sway, and a cast
// repeated at a later tap would meet them wherever the sway had turned them,
// so a raft with nothing visibly on it could stay covered. From then on the
// raft is covered while any raft that cast met is still in the cluster (its
// collider on, as a cast would find it); when the last of them leaves, the raft
// becomes selectable. Every tap thus uncovers exactly what the level checker
// expects of it, whatever the sway. And since nothing else moves a raft's
// cover, the rafts a tap can uncover are those its raft lay over: each raft
// keeps the rafts whose first test met it (raftsBelow), and only those are
// tested again when it leaves, however large the cluster.
class Raft final : public engine::Component, public levels::RaftFacts {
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

    // The dock manager's start takes each raft of the cluster out of its wait
    // (see awake): at its size for the cover test, and then into the intro.
    void TakeForIntro();
    void InitialiseMeshCollider();
    void Initialise();
    bool IsPartiallyHidden(bool checkUnder);
    // The other raft that the cover cast meets first (up, or down with
    // checkUnder), or none: nothing hit, something that is no raft, or this raft.
    const Raft* CoveringRaft(bool checkUnder);
    // Casts up again and again, past each raft met, until the cast meets nothing,
    // something that is no raft, or this raft: the object of each raft's
    // collider met, nearest first. Changes nothing; the first cover test and
    // the level checker's reading both cast this way.
    std::vector<const engine::GameObject*> CastRaftsAbove();
    // Selectable once no raft of those the first cover test met above it is
    // left in the cluster; casts nothing.
    void CheckIfBlocked();
    // What the first cover test met over this one, nearest first (those sent
    // since among them): the object of each raft's collider. The level's
    // outlook counts the rafts still in the cluster, as CheckIfBlocked does.
    const std::vector<const engine::GameObject*>& RaftsAbove() const { return raftsAbove; }
    // Whether any raft of those is still in the cluster: the raft's cover as the
    // rules read it (the level's invariants hold the raft's shown state to it).
    bool AnyRaftAboveStillInTheCluster() const;
    bool isSpaceAvilable();
    bool isEnabledToBeSelected() const { return isEnabledFloater; }
    // The seats and the load, counted from the raft's seat objects every time:
    // the only place either is derived.
    int seatCount() const;
    int load() const;
    // Where the customer who takes seat `seat` lands (seats count from 0); none past the last.
    engine::GameObject* seatMarker(int seat) const;
    // For the model of settled play: the stored colour that boarding compares, and the seats.
    void describe(levels::RaftModel& raft, const IndexOf& indexOf) const override;
    void InitialiseCustomer();
    // The rafts whose first cover test met this one above them, each once:
    // the only ones this raft's leaving can uncover.
    const std::vector<Raft*>& raftsBelow() const { return raftsBelowThis; }
    // Where the raft stood among the cluster's rafts when the dock manager's
    // start tested the covers; rafts leaving keep the others in that order.
    int placeInCluster = 0;

    static constexpr float kSelectableOutlineScale = 1.035f;
    static constexpr float kCoverCastShrink = 0.9f;
    static constexpr float kCoverCastDistance = 10.0f;
    static constexpr int kGreyFromLevel = 19;

protected:
    void awake() override;
    // A raft that waited for an intro that never took it (one outside the
    // cluster) shows at its size.
    void start() override;

private:
    void BecomeSelectable();
    // The rafts over this one, as CastRaftsAbove meets them, into raftsAbove, and
    // this raft into the raftsBelow of each.
    void ReadRaftsAbove();
    // The objects whose colliders the upward casts met, one per raft over this
    // one (read by ReadRaftsAbove; scene objects outlive the level's rafts).
    std::vector<const engine::GameObject*> raftsAbove;
    std::vector<Raft*> raftsBelowThis;

    // True once nothing covers the raft and it may be tapped; never false again.
    // Read it through isEnabledToBeSelected().
    bool isEnabledFloater = false;
    bool isHiddenWhenDisabled = true;
    // Built with the level and kept at scale 0 until the dock manager's start.
    bool waitingForIntro = false;
};

}  // namespace raftline

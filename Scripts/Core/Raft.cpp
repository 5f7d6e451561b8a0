// Raft.cpp: registration with the dock manager, the cover test and the covered looks.
#include "Scripts/Core/Raft.h"

#include "Scripts/ColorChanger.h"
#include "Scripts/Core/Play/LevelModel.h"
#include "Scripts/Core/DockManager.h"
#include "Scripts/Core/GameEvents.h"
#include "Scripts/Core/LevelComponents.h"
#include "Scripts/Core/Rules.h"
#include "Scripts/Core/Spawner/CustomerPredefinedSpawner.h"
#include "Scripts/Core/Spawner/CustomerSpawner.h"
#include "Scripts/Core/Spawner/RaftSpawnerRandom.h"
#include "Scripts/Managers/GameManager.h"
#include "engine/core/World.h"
#include "engine/core/EventHub.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/MaterialProperties.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/Renderer.h"

#include <algorithm>

namespace raftline {

void Raft::awake() {
    // Every raft registers its parent; all rafts of a level share one. A raft made
    // at the scene root (the random stage makes them there) registers none.
    DockManager* docks = levelComponent<DockManager>(world());
    if (docks) docks->raftParentObject = gameObject().parent();
    tempScale = transform().localScale();
    // A raft built with the level waits unseen until the intro grows it: the
    // scene is built at the end of a frame that is drawn, and the dock manager
    // only starts (and shrinks the rafts for the intro) in the next one.
    if (docks && !docks->hasStarted()) {
        transform().setLocalScale(engine::Vec3(0.0f));
        waitingForIntro = true;
    }
}

void Raft::TakeForIntro() {
    waitingForIntro = false;
    transform().setLocalScale(tempScale);
}

void Raft::start() {
    if (waitingForIntro) TakeForIntro();
}

// Gives the first active collider the mesh of the filter on that same object. If either is
// missing, the collider is left as it was.
void Raft::InitialiseMeshCollider() {
    engine::MeshCollider* collider = gameObject().findInSelfOrActiveDescendants<engine::MeshCollider>();
    if (!collider) return;
    if (const engine::MeshFilter* filter = collider->gameObject().getComponent<engine::MeshFilter>()) {
        collider->setMeshFrom(*filter);
    }
}

const Raft* Raft::CoveringRaft(bool checkUnder) {
    const engine::Renderer* renderer = primaryMesh ? primaryMesh->gameObject().getComponent<engine::Renderer>() : nullptr;
    if (!renderer) return nullptr;
    const engine::Bounds bounds = renderer->bounds();
    const engine::Vec3 direction = checkUnder ? engine::Vec3(0.0f, -1.0f, 0.0f) : engine::Vec3(0.0f, 1.0f, 0.0f);
    // The box starts inside this raft's own mesh, which it can only leave
    // through back faces or touch where it starts: it never answers, so the
    // cast passes it by rather than walk its triangles.
    const auto hit = world().physics().boxCast(bounds.center, bounds.extents * kCoverCastShrink, direction, kCoverCastDistance,
                                               engine::LayerMask::defaultCasts(),
                                               primaryMesh->gameObject().getComponent<engine::MeshCollider>());
    if (!hit) return nullptr;
    const Raft* other = hit->object->findInSelfOrAncestors<Raft>();
    return other != this ? other : nullptr;
}

bool Raft::IsPartiallyHidden(bool checkUnder) { return CoveringRaft(checkUnder) != nullptr; }

std::vector<const engine::GameObject*> Raft::CastRaftsAbove() {
    std::vector<const engine::GameObject*> met;
    const engine::Renderer* renderer = primaryMesh ? primaryMesh->gameObject().getComponent<engine::Renderer>() : nullptr;
    if (!renderer) return met;
    const engine::Bounds bounds = renderer->bounds();
    // The first cast is CoveringRaft(false)'s: passing by this raft's own mesh.
    std::vector<const engine::Collider*> passed{primaryMesh->gameObject().getComponent<engine::MeshCollider>()};
    // Each pass adds a collider met, so the list ends within the cluster's colliders.
    for (;;) {
        const auto hit = world().physics().boxCastPast(bounds.center, bounds.extents * kCoverCastShrink,
                                                       engine::Vec3(0.0f, 1.0f, 0.0f), kCoverCastDistance,
                                                       engine::LayerMask::defaultCasts(), passed);
        if (!hit) return met;
        const Raft* other = hit->object->findInSelfOrAncestors<Raft>();
        if (!other || other == this) return met;
        met.push_back(hit->object);
        passed.push_back(hit->collider);
    }
}

void Raft::ReadRaftsAbove() {
    raftsAbove = CastRaftsAbove();
    for (const engine::GameObject* above : raftsAbove) {
        auto& below = above->findInSelfOrAncestors<Raft>()->raftsBelowThis;
        if (std::find(below.begin(), below.end(), this) == below.end()) below.push_back(this);
    }
}

bool Raft::AnyRaftAboveStillInTheCluster() const {
    for (const engine::GameObject* above : raftsAbove) {
        // A raft sent to a dock has its collider switched off (and a departed
        // one is out of the cluster for good); a cast would pass it by.
        const engine::Collider* collider = above->getComponent<engine::Collider>();
        if (collider && collider->isActiveAndEnabled()) return true;
    }
    return false;
}

void Raft::BecomeSelectable() {
    isEnabledFloater = true;
    if (primaryMesh) primaryMesh->material().setFloat(engine::property::kOutlineScale, kSelectableOutlineScale);
}

void Raft::Initialise() {
    GameManager* game = levelComponent<GameManager>(world());
    const std::int32_t level = game ? game->GetCurrentLevel() : 1;
    isHiddenWhenDisabled = level > kGreyFromLevel - 1;
    // The dock manager's start runs this before any frame has swayed a raft:
    // every raft lies as placed. The nearest raft met is IsPartiallyHidden(false)'s.
    ReadRaftsAbove();
    if (!raftsAbove.empty()) {
        if (ColorChanger* changer = gameObject().getComponent<ColorChanger>()) {
            if (isHiddenWhenDisabled) {
                changer->ForceColorToDisabled();
            } else {
                changer->MakeItDullForDisabled();
            }
        }
    } else {
        BecomeSelectable();
    }
    if (IsPartiallyHidden(true) && FloatingVFX) FloatingVFX->setActive(false);
    const engine::Color shown = primaryMesh ? primaryMesh->material().color() : engine::Color{};
    world().events().publish(RaftLookChanged{gameObject(), isEnabledFloater,
                                             isEnabledFloater ? "own" : (isHiddenWhenDisabled ? "grey" : "dimmed"), shown});
}

void Raft::CheckIfBlocked() {
    if (isEnabledFloater) return;
    // Only the sent raft has left since the last test: the raft is in the cluster.
    if (!rules::tappable(true, AnyRaftAboveStillInTheCluster())) return;
    BecomeSelectable();
    if (ColorChanger* changer = gameObject().getComponent<ColorChanger>()) changer->ChangeColor(true);
}

int Raft::seatCount() const { return ReferenceCxPositionParent ? ReferenceCxPositionParent->childCount() : 0; }

int Raft::load() const { return CxPositionParent ? CxPositionParent->childCount() : 0; }

engine::GameObject* Raft::seatMarker(int seat) const {
    return ReferenceCxPositionParent ? ReferenceCxPositionParent->child(seat) : nullptr;
}

void Raft::describe(levels::RaftModel& raft, const IndexOf&) const {
    if (const ColorChanger* changer = gameObject().getComponent<ColorChanger>()) raft.color = changer->color;
    raft.seats = seatCount();
}

bool Raft::isSpaceAvilable() { return rules::hasSpace(isDocked, load(), seatCount()); }

void Raft::InitialiseCustomer() {
    if (gameObject().findInSelfOrAncestors<CustomerPredefinedSpawner>() ||
        gameObject().findInSelfOrAncestors<RaftSpawnerRandom>()) {
        return;
    }
    CustomerSpawner* spawner = levelComponent<CustomerSpawner>(world());
    const ColorChanger* changer = gameObject().getComponent<ColorChanger>();
    if (!spawner || !changer) return;
    spawner->InitialiseCxForRaft(seatCount(), changer->color);
}

}  // namespace raftline

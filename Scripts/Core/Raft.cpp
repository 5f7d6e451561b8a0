// Raft.cpp: registration with the dock manager, the cover test and the covered looks.
#include "Scripts/Core/Raft.h"

#include "Scripts/ColorChanger.h"
#include "Scripts/Core/DockManager.h"
#include "Scripts/Core/Spawner/CustomerPredefinedSpawner.h"
#include "Scripts/Core/Spawner/CustomerSpawner.h"
#include "Scripts/Core/Spawner/RaftSpawnerRandom.h"
#include "Scripts/Managers/GameManager.h"
#include "engine/core/Trace.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/Renderer.h"

namespace raftline {

namespace {

// Null when the scene has no main camera or the camera lacks a T, so every caller has to test the
// result before using it.
template <class T>
T* onMainCamera(engine::World& world) {
    engine::GameObject* camera = world.mainCameraObject();
    return camera ? camera->getComponent<T>() : nullptr;
}

}  // namespace

void Raft::awake() {
    // Every raft registers its parent; all rafts of a level share one. A raft made
    // at the scene root (the random stage makes them there) registers none.
    if (DockManager* docks = onMainCamera<DockManager>(world())) docks->raftParentObject = gameObject().parent();
    tempScale = transform().localScale();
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

// Only the first hit counts. With half extents of 1.0 the swept box measures 0.9, so a neighbour
// lying flush alongside stays out of its path, and anything beyond 10 units is not seen.
const Raft* Raft::CoveringRaft(bool checkUnder) {
    const engine::Renderer* renderer = primaryMesh ? primaryMesh->gameObject().getComponent<engine::Renderer>() : nullptr;
    // This also covers a null primaryMesh, which the cast below dereferences.
    if (!renderer) return nullptr;
    const engine::Bounds bounds = renderer->bounds();
    const engine::Vec3 direction = checkUnder ? engine::Vec3(0.0f, -1.0f, 0.0f) : engine::Vec3(0.0f, 1.0f, 0.0f);
    // The box starts inside this raft's own mesh, which it can only leave
    // through back faces or touch where it starts: it never answers, so the
    // cast passes it by rather than walk its triangles.
    const auto hit = world().physics().boxCast(bounds.center, bounds.extents * kCoverCastShrink, direction,
                                               kCoverCastDistance, engine::LayerMask::defaultCasts(),
                                               primaryMesh->gameObject().getComponent<engine::MeshCollider>());
    if (!hit) return nullptr;
    // The collider may sit on a child, so the raft is looked for upwards from it. A nearer object
    // that is no raft ends the search with null, even if a raft lies behind it.
    const Raft* other = hit->object->findInSelfOrAncestors<Raft>();
    return other != this ? other : nullptr;
}

bool Raft::IsPartiallyHidden(bool checkUnder) { return CoveringRaft(checkUnder) != nullptr; }

// The flag is set even without a mesh; only the outline is then left out. Colour is the caller's
// concern.
void Raft::BecomeSelectable() {
    isEnabledFloater = true;
    if (primaryMesh) primaryMesh->material().setFloat("_OutlineScale", kSelectableOutlineScale);
}

// The cover test sees only what the physics world holds at this moment, so the cluster has to be
// in place before this runs.
void Raft::Initialise() {
    GameManager* game = onMainCamera<GameManager>(world());
    const std::int32_t level = game ? game->GetCurrentLevel() : 1;
    // Level 18 gives 18 > 18, false, so covered rafts are dimmed; level 19 gives true, so they
    // turn grey. Without a game manager the level counts as 1.
    isHiddenWhenDisabled = level > kGreyFromLevel - 1;
    if (IsPartiallyHidden(false)) {
        if (ColorChanger* colour = gameObject().getComponent<ColorChanger>()) {
            if (isHiddenWhenDisabled) {
                colour->ForceColorToDisabled();
            } else {
                colour->MakeItDullForDisabled();
            }
        }
    } else {
        BecomeSelectable();
    }
    // A raft lying on top of another loses this effect, and no method of this class switches it on
    // again.
    if (IsPartiallyHidden(true) && FloatingVFX) FloatingVFX->setActive(false);
    if (world().trace().enabled()) {
        const engine::Color shown = primaryMesh ? primaryMesh->material().color() : engine::Color{};
        world().trace().emit("raft", {{"raft", gameObject().name()},
                                      {"state", isEnabledFloater ? "selectable" : "covered"},
                                      {"look", isEnabledFloater ? "own" : (isHiddenWhenDisabled ? "grey" : "dimmed")},
                                      {"color", {shown.r, shown.g, shown.b, shown.a}}});
    }
}

// Meant to be repeated as rafts leave: a raft already free returns before any cast, and one still
// covered is left unchanged. The first call that finds nothing above unlocks it and restores its
// colour.
void Raft::CheckIfBlocked() {
    if (isEnabledFloater) return;
    if (IsPartiallyHidden(false)) return;
    BecomeSelectable();
    if (ColorChanger* colour = gameObject().getComponent<ColorChanger>()) colour->ChangeColor(true);
}

// With four seats, a load of three answers true and a load of four false. A missing seat parent
// counts as no seats, so such a raft never has space.
bool Raft::isSpaceAvilable() {
    const int capacity = ReferenceCxPositionParent ? ReferenceCxPositionParent->childCount() : 0;
    const int load = CxPositionParent ? CxPositionParent->childCount() : 0;
    return load < capacity && isDocked;
}

void Raft::InitialiseCustomer() {
    // A hand-built stage's spawner makes its own fixed queue, so adding customers per raft here
    // would count those seats twice.
    if (gameObject().findInSelfOrAncestors<CustomerPredefinedSpawner>() ||
        gameObject().findInSelfOrAncestors<RaftSpawnerRandom>()) {
        return;
    }
    CustomerSpawner* spawner = onMainCamera<CustomerSpawner>(world());
    const ColorChanger* colour = gameObject().getComponent<ColorChanger>();
    if (!spawner || !colour) return;
    spawner->InitialiseCxForRaft(ReferenceCxPositionParent ? ReferenceCxPositionParent->childCount() : 0, colour->color);
}

}  // namespace raftline

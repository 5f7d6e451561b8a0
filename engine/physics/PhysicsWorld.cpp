// PhysicsWorld.cpp: collider bookkeeping, the flush, and the two casts.
#include "engine/physics/PhysicsWorld.h"

#include "engine/core/GameObject.h"
#include "engine/physics/Collider.h"

#include <algorithm>
#include <cmath>

namespace engine {

// Keeps one slot per enabled collider, caches its world-space pose there, and answers ray and box
// casts from those copies. A collider's body_ is its slot index, or -1 while it is out of the
// world, and each live slot is entered in both the tree and the grid under that same index. Poses
// are refreshed by syncTransforms() for moved transforms or by repose() for one collider. Both
// casts go through nearestAlong(), which walks a broad phase and runs the exact shape test on the
// candidates.
void PhysicsWorld::add(Collider& collider) {
    if (collider.body_ >= 0) return;
    int index = 0;
    if (freeBodies_.empty()) {
        index = static_cast<int>(bodies_.size());
        bodies_.emplace_back();
    } else {
        index = freeBodies_.back();
        freeBodies_.pop_back();
    }
    Body& body = bodies_[index];
    body = Body{};
    body.collider = &collider;
    body.transform = &collider.transform();
    // Told apart once: a collider is a box or a mesh for its whole life.
    body.isMesh = dynamic_cast<MeshCollider*>(&collider) != nullptr;
    place(body);
    body.proxy = tree_.insert(body.bounds, index);
    body.gridProxy = grid_.insert(body.bounds, index);
    collider.body_ = index;
}

// Both proxies are taken out before the slot is reset, since the reset wipes the handles. The slot
// stays in the vector, so the indices of other colliders remain valid.
void PhysicsWorld::remove(Collider& collider) {
    if (collider.body_ < 0) return;
    Body& body = bodies_[collider.body_];
    tree_.remove(body.proxy);
    grid_.remove(body.gridProxy);
    freeBodies_.push_back(collider.body_);
    body = Body{};
    collider.body_ = -1;
}

// Unlike the flush, this places the body without comparing stamps, so it also picks up changes
// that the transform's stamp does not show.
void PhysicsWorld::repose(Collider& collider) {
    if (collider.body_ < 0) return;
    Body& body = bodies_[collider.body_];
    place(body);
    tree_.move(body.proxy, body.bounds);
    grid_.move(body.gridProxy, body.bounds);
}

// Copies the collider's current placement into the query world.
void PhysicsWorld::place(Body& body) {
    body.stamp = body.transform->changeStamp();
    if (!body.isMesh) {
        const auto* box = static_cast<const BoxCollider*>(body.collider);
        body.box = box->placedBox();
        body.axes = boxAxes(body.box);
        body.bounds = body.box.bounds();
        return;
    }
    auto* mesh = static_cast<MeshCollider*>(body.collider);
    // The placement is written into the collider's own shape_, and the body keeps only a pointer
    // to it, so the collider must leave the world before it is destroyed.
    mesh->shape_.place(body.transform->localToWorldMatrix());
    body.mesh = &mesh->shape_;
    body.bounds = mesh->shape_.bounds();
}

void PhysicsWorld::syncTransforms() {
    for (Body& body : bodies_) {
        // Free slots have a null transform as well, so the collider check has to come first.
        if (!body.collider || body.transform->changeStamp() == body.stamp) continue;
        const Vec3 before = body.bounds.center();
        place(body);
        // The tree also receives the shift of the centre: a box going from x = 2 to x = 5 passes
        // 3.
        tree_.move(body.proxy, body.bounds, body.bounds.center() - before);
        grid_.move(body.gridProxy, body.bounds);
    }
}

void PhysicsWorld::stopScene(const Scene& scene) {
    for (Body& body : bodies_) {
        // Removing inside the loop is sound because remove() clears the slot in place and never
        // resizes bodies_.
        if (body.collider && &body.collider->gameObject().scene() == &scene) remove(*body.collider);
    }
}

bool PhysicsWorld::accepts(const Body& body, LayerMask mask) const {
    if (!queriesHitTriggers_ && body.collider->isTrigger()) return false;
    return mask.contains(body.collider->gameObject().layer());
}

template <class ShapeTest>
const PhysicsWorld::Body* PhysicsWorld::nearestAlong(const RaySegment& path, const Vec3& grow, float maxDistance, LayerMask mask,
                                                     bool gridFirst, ShapeTest&& test, CastContact& best) const {
    const Body* nearest = nullptr;
    auto visit = [&](int index, float bestSoFar) {
        const Body& body = bodies_[index];
        // A box is cheaper to test than its object's layer is to fetch, and only a
        // hit needs the filter; a mesh is the other way round.
        if (body.isMesh && !accepts(body, mask)) return bestSoFar;
        CastContact contact;
        // A cast that starts inside a body is not a Hit, so that body is skipped. The returned
        // distance becomes the new limit: after a hit at 6, another at 6 is refused and the first
        // one stays.
        if (test(body, bestSoFar, contact) != CastOutcome::Hit || contact.distance >= bestSoFar) return bestSoFar;
        if (!body.isMesh && !accepts(body, mask)) return bestSoFar;
        nearest = &body;
        best = contact;
        return contact.distance;
    };
    // The tree is walked when the grid was not asked for, or when its cast returns false.
    if (!gridFirst || !grid_.cast(path, grow, maxDistance, visit)) tree_.cast(path, grow, maxDistance, visit);
    return nearest;
}

std::optional<RaycastHit> PhysicsWorld::rayCast(const Vec3& origin, const Vec3& direction, float maxDistance,
                                                LayerMask mask) const {
    const float length = glm::length(direction);
    // Written as negated comparisons so that NaN is refused along with zero and negative values.
    if (!(length > 1e-12f) || !(maxDistance > 0.0f)) return std::nullopt;
    // Dividing by the length keeps distances in world units: (0, 0, 4) becomes (0, 0, 1), and a
    // limit of 10 still means 10.
    const RaySegment ray(origin, direction / length);
    CastContact best;
    const Body* nearest = nearestAlong(
        ray, Vec3(0.0f), maxDistance, mask, false,
        [&](const Body& body, float bestSoFar, CastContact& contact) {
            return body.isMesh ? body.mesh->rayCast(ray, bestSoFar, queriesHitBackfaces_, contact)
                               : rayCastBox(ray, bestSoFar, body.box, contact);
        },
        best);
    if (!nearest) return std::nullopt;
    return RaycastHit{nearest->collider, &nearest->collider->gameObject(), best.point, best.normal, best.distance};
}

std::optional<RaycastHit> PhysicsWorld::boxCastPast(const Vec3& center, const Vec3& halfExtents, const Vec3& direction,
                                                    float maxDistance, LayerMask mask,
                                                    std::span<const Collider* const> passedBy) const {
    const float length = glm::length(direction);
    if (!(length > 1e-12f) || !(maxDistance > 0.0f)) return std::nullopt;
    const SweptBox sweep{center, glm::abs(halfExtents), direction / length};
    const RaySegment path(center, sweep.direction);
    CastContact best;
    // Growing the bounds by the half extents lets the box's centre stand in for the box: with a
    // half extent of 1, bounds from x = 5 to 7 are tested as 4 to 8.
    const Body* nearest = nearestAlong(
        path, sweep.halfExtents, maxDistance, mask, gridCasts_,
        [&](const Body& body, float bestSoFar, CastContact& contact) {
            // Passed-by colliders drop out before the exact test, so they never shorten the
            // search. Null entries match nothing, as a visited body has a collider.
            if (std::find(passedBy.begin(), passedBy.end(), body.collider) != passedBy.end()) return CastOutcome::Miss;
            return body.isMesh ? body.mesh->sweepBox(sweep, bestSoFar, queriesHitBackfaces_, contact)
                               : sweepBoxAgainstBox(sweep, bestSoFar, body.box, body.axes, contact);
        },
        best);
    if (!nearest) return std::nullopt;
    // Meshes place their point themselves; a box's is worked out for the one kept.
    if (!nearest->isMesh) best.point = sweptBoxContactPoint(sweep, best, nearest->box);
    return RaycastHit{nearest->collider, &nearest->collider->gameObject(), best.point, best.normal, best.distance};
}

}  // namespace engine

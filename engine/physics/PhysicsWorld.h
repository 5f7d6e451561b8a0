// PhysicsWorld.h: the query world of colliders: ray casts and box casts with layer masks.
#pragma once

#include "engine/core/LayerMask.h"
#include "engine/physics/AabbTree.h"
#include "engine/physics/ColliderGrid.h"
#include "engine/physics/Geometry.h"
#include "engine/core/Ray.h"

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace engine {

class Collider;
class GameObject;
class Scene;
class Transform;
class TriangleMesh;

struct RaycastHit {
    Collider* collider = nullptr;
    GameObject* object = nullptr;
    Vec3 point{0.0f};
    Vec3 normal{0.0f};      // the surface normal where the cast met the collider
    float distance = 0.0f;  // along the cast's direction, from its start
};

// Colliders join when enabled on an active object and leave when disabled,
// deactivated or destroyed. Their poses are copies: queries see the transforms
// as they were at the last flush (syncTransforms(), which the world also runs at
// the start of every frame), so code that moves colliders and queries at once
// must flush in between.
//
// A flush copies a box collider's world box, and a mesh collider's placement
// (its triangles stay in the mesh's coordinates, shared by every collider of
// that mesh), so it costs the same for any collider; casts carry out to the
// world only the parts of a mesh they come near.
//
// Casts report the first collider met, on a layer of the mask, never one that
// the ray or box already touches where the cast starts. A hit on a trigger
// collider counts when queriesHitTriggers() is on (the default). Mesh colliders
// are met from the front of their triangles only, unless queriesHitBackfaces().
// Two broad phases keep each cast to the colliders near its path: a grid over
// the ground for casts that stay over a few of its cells (a cover cast, the
// game's busiest, costs the same however big the cluster), a tree for the
// rest (a ray from the camera).
class PhysicsWorld {
public:
    PhysicsWorld() = default;
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    // Brings collider poses in line with their transforms (only those that moved).
    void syncTransforms();
    // Drops every collider of a scene that is going away.
    void stopScene(const Scene& scene);

    // The nearest collider along a ray. The direction need not be unit length;
    // distances are in world units. No hit for a zero direction.
    std::optional<RaycastHit> rayCast(const Vec3& origin, const Vec3& direction, float maxDistance = kInfinity,
                                      LayerMask mask = LayerMask::defaultCasts()) const;
    std::optional<RaycastHit> rayCast(const Ray& ray, float maxDistance = kInfinity,
                                      LayerMask mask = LayerMask::defaultCasts()) const {
        return rayCast(ray.origin, ray.direction, maxDistance, mask);
    }
    // The first collider that a world-axis-aligned box meets when swept along a
    // direction; the distance is how far the box travelled to touch it. The
    // `ignored` collider, when given, is passed by.
    std::optional<RaycastHit> boxCast(const Vec3& center, const Vec3& halfExtents, const Vec3& direction,
                                      float maxDistance = kInfinity, LayerMask mask = LayerMask::defaultCasts(),
                                      const Collider* ignored = nullptr) const {
        return boxCastPast(center, halfExtents, direction, maxDistance, mask, std::span<const Collider* const>(&ignored, 1));
    }
    // The same cast passing by every collider in `passedBy` (null entries stand
    // for none), as if they were switched off: casting again past each collider
    // met lists, nearest first, everything the box meets on its way.
    std::optional<RaycastHit> boxCastPast(const Vec3& center, const Vec3& halfExtents, const Vec3& direction, float maxDistance,
                                          LayerMask mask, std::span<const Collider* const> passedBy) const;

    bool queriesHitTriggers() const { return queriesHitTriggers_; }
    void setQueriesHitTriggers(bool hit) { queriesHitTriggers_ = hit; }
    bool queriesHitBackfaces() const { return queriesHitBackfaces_; }
    void setQueriesHitBackfaces(bool hit) { queriesHitBackfaces_ = hit; }

    // Whether box casts that stay over a few cells ask the grid (the default);
    // off, every cast walks the tree, which answers the same, only slower in a
    // big cluster.
    bool gridCasts() const { return gridCasts_; }
    void setGridCasts(bool on) { gridCasts_ = on; }

    int colliderCount() const { return tree_.leafCount(); }
    const AabbTree& broadPhase() const { return tree_; }
    const ColliderGrid& grid() const { return grid_; }

private:
    friend class Collider;

    struct Body {
        Collider* collider = nullptr;  // nullptr while the slot is free
        const Transform* transform = nullptr;
        std::uint64_t stamp = 0;
        int proxy = -1;
        int gridProxy = -1;
        bool isMesh = false;
        Obb box;                             // boxes, in world space
        BoxAxes axes;                        // boxes: what sweeps against them need
        const TriangleMesh* mesh = nullptr;  // meshes: the shape and its placement
        Aabb bounds;
    };

    void add(Collider& collider);
    void remove(Collider& collider);
    void repose(Collider& collider);
    void place(Body& body);
    bool accepts(const Body& body, LayerMask mask) const;
    // The body whose shape test reports the nearest hit along `path` (the tree
    // grown by `grow`), with that hit in `best`; nullptr when none is hit.
    // `test(body, bestSoFar, contact)` runs the exact cast for one body. With
    // `gridFirst`, the grid is asked before the tree.
    template <class ShapeTest>
    const Body* nearestAlong(const RaySegment& path, const Vec3& grow, float maxDistance, LayerMask mask, bool gridFirst,
                             ShapeTest&& test, CastContact& best) const;

    std::vector<Body> bodies_;
    std::vector<int> freeBodies_;
    AabbTree tree_;
    ColliderGrid grid_;
    bool queriesHitTriggers_ = true;
    bool queriesHitBackfaces_ = false;
    bool gridCasts_ = true;
};

}  // namespace engine

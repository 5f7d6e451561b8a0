// Geometry.h: boxes, rays and the exact ray and swept-box tests the physics queries are built on.
#pragma once

#include "engine/core/Math.h"

#include <limits>

namespace engine {

constexpr float kInfinity = std::numeric_limits<float>::infinity();

// An axis-aligned box by its corners.
struct Aabb {
    Vec3 min{0.0f};
    Vec3 max{0.0f};

    static Aabb empty() { return {Vec3(kInfinity), Vec3(-kInfinity)}; }
    Vec3 center() const { return (min + max) * 0.5f; }
    Vec3 extents() const { return (max - min) * 0.5f; }
    Aabb expanded(const Vec3& by) const { return {min - by, max + by}; }
    void include(const Vec3& p) {
        min = glm::min(min, p);
        max = glm::max(max, p);
    }
    void include(const Aabb& b) {
        min = glm::min(min, b.min);
        max = glm::max(max, b.max);
    }
    bool contains(const Aabb& b) const {
        return min.x <= b.min.x && min.y <= b.min.y && min.z <= b.min.z && b.max.x <= max.x &&
               b.max.y <= max.y && b.max.z <= max.z;
    }
    bool overlaps(const Aabb& b) const {
        return min.x <= b.max.x && b.min.x <= max.x && min.y <= b.max.y && b.min.y <= max.y &&
               min.z <= b.max.z && b.min.z <= max.z;
    }
    // Half the surface area: the cost measure of the trees.
    float halfArea() const {
        const Vec3 d = max - min;
        return d.x * d.y + d.y * d.z + d.z * d.x;
    }
};

inline Aabb merged(const Aabb& a, const Aabb& b) { return {glm::min(a.min, b.min), glm::max(a.max, b.max)}; }

// An oriented box: a box collider in world space.
struct Obb {
    Vec3 center{0.0f};
    Vec3 axis[3] = {{1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 1.0f}};
    Vec3 halfExtents{0.5f};

    Aabb bounds() const;
};

// A ray prepared for slab tests against many boxes: the reciprocal direction is
// finite even along an axis the ray does not move on, so no slab test divides
// by zero or multiplies zero by infinity.
struct RaySegment {
    Vec3 origin{0.0f};
    Vec3 direction{0.0f, 0.0f, 1.0f};  // unit length
    Vec3 inverse{0.0f};

    RaySegment(const Vec3& o, const Vec3& unitDirection);
    // The parameter at which the ray enters the box, or +infinity when it misses
    // it within [0, maxT]. A ray that starts inside the box enters at 0.
    float enter(const Aabb& box, float maxT) const;
};

enum class CastOutcome {
    Miss,
    Hit,
    // The ray or box already touches the shape where the cast starts. Casts
    // leave such a shape out, as if it were not there.
    StartsInside,
};

struct CastContact {
    float distance = 0.0f;
    Vec3 point{0.0f};
    Vec3 normal{0.0f};  // the shape's surface normal at the contact, facing the cast
};

// Ray against an oriented box, the box counting as solid: a ray that starts
// inside or on the box starts inside it.
CastOutcome rayCastBox(const RaySegment& ray, float maxDistance, const Obb& box, CastContact& out);

// Ray against one triangle, front face only unless twoSided. The front face is
// the one the vertices run anticlockwise around, seen from outside. A ray that
// starts on the triangle starts inside it.
CastOutcome rayCastTriangle(const RaySegment& ray, float maxDistance, const Vec3& a, const Vec3& b, const Vec3& c,
                            bool twoSided, CastContact& out);

// An axis-aligned box swept by translation along a unit direction. Both tests
// are exact: the separating-axis test of two convex shapes under translation,
// where each candidate axis gives the interval of travel over which the
// projections overlap, and the shapes touch over the intersection of those
// intervals (15 axes for two boxes, 13 for a box and a triangle).
struct SweptBox {
    Vec3 center{0.0f};
    Vec3 halfExtents{0.5f};
    Vec3 direction{0.0f, 0.0f, 1.0f};  // unit length
};

CastOutcome sweepBoxAgainstBox(const SweptBox& sweep, float maxDistance, const Obb& box, CastContact& out);
// A triangle is hit from its front only unless twoSided; an overlap at the start
// counts from either side.
CastOutcome sweepBoxAgainstTriangle(const SweptBox& sweep, float maxDistance, const Vec3& a, const Vec3& b,
                                    const Vec3& c, bool twoSided, CastContact& out);

}  // namespace engine

// Geometry.h: boxes, rays and the exact ray and swept-box tests the physics queries are built on.
#pragma once

#include "engine/core/Math.h"

#include <algorithm>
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
        return min.x <= b.min.x && min.y <= b.min.y && min.z <= b.min.z && b.max.x <= max.x && b.max.y <= max.y &&
               b.max.z <= max.z;
    }
    bool overlaps(const Aabb& b) const {
        return min.x <= b.max.x && b.min.x <= max.x && min.y <= b.max.y && b.min.y <= max.y && min.z <= b.max.z &&
               b.min.z <= max.z;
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
    // The parameter at which the ray enters the box grown by `grow` on every
    // side, or +infinity when it misses it within [0, maxT]. A ray that starts
    // inside the box enters at 0. Only this test takes a direction of any
    // length (a cast carried into a mesh's coordinates), counting in lengths of it.
    float enter(const Aabb& box, const Vec3& grow, float maxT) const {
        const Vec3 t1 = (box.min - grow - origin) * inverse;
        const Vec3 t2 = (box.max + grow - origin) * inverse;
        const Vec3 lo = glm::min(t1, t2);
        const Vec3 hi = glm::max(t1, t2);
        const float tEnter = std::max(std::max(lo.x, lo.y), std::max(lo.z, 0.0f));
        const float tExit = std::min(std::min(hi.x, hi.y), std::min(hi.z, maxT));
        return tEnter <= tExit ? tEnter : kInfinity;
    }
    float enter(const Aabb& box, float maxT) const { return enter(box, Vec3(0.0f), maxT); }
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
CastOutcome rayCastTriangle(const RaySegment& ray, float maxDistance, const Vec3& a, const Vec3& b, const Vec3& c, bool twoSided,
                            CastContact& out);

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

// Four floats that the compiler keeps in one SIMD register: GCC's and Clang's
// vector extension, which becomes SSE, NEON or WebAssembly SIMD, or plain code
// on a target without any.
using Lanes4 = float __attribute__((vector_size(16)));

// A box's 15 separating axes against boxes aligned with the world (the world's
// three, the box's three, and their nine cross products), unit length, with
// what depends on the box alone worked out once per pose. Sixteen lanes: the
// last, and any cross product of parallel axes, never separate anything.
struct BoxAxes {
    Lanes4 x[4], y[4], z[4];  // the axes
    Lanes4 centre[4];         // the box's centre projected on each axis
    Lanes4 radius[4];         // the box's half width along each axis
};
BoxAxes boxAxes(const Obb& box);

// These give the distance and normal; the contact's point is left at the
// swept box's centre where it stops, since a cast keeps only one hit: ask
// sweptBoxContactPoint for that one.
CastOutcome sweepBoxAgainstBox(const SweptBox& sweep, float maxDistance, const Obb& box, const BoxAxes& axes, CastContact& out);
inline CastOutcome sweepBoxAgainstBox(const SweptBox& sweep, float maxDistance, const Obb& box, CastContact& out) {
    return sweepBoxAgainstBox(sweep, maxDistance, box, boxAxes(box), out);
}
// A triangle is hit from its front only unless twoSided; an overlap at the start
// counts from either side.
CastOutcome sweepBoxAgainstTriangle(const SweptBox& sweep, float maxDistance, const Vec3& a, const Vec3& b, const Vec3& c,
                                    bool twoSided, CastContact& out);

// Where the swept box, stopped at a contact, touches the shape: the middle of
// the overlap of the two features that face each other (a face clipped by a
// face, or where an edge meets an edge or a vertex meets a face).
Vec3 sweptBoxContactPoint(const SweptBox& sweep, const CastContact& contact, const Obb& box);
Vec3 sweptBoxContactPoint(const SweptBox& sweep, const CastContact& contact, const Vec3& a, const Vec3& b, const Vec3& c);

}  // namespace engine

// TriangleMesh.cpp: placing a shared triangle shape, and nearest-first casts through its tree.
#include "engine/physics/TriangleMesh.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

float largestMagnitude(const Vec3& v) { return std::max({std::abs(v.x), std::abs(v.y), std::abs(v.z)}); }

// Rounding in the carried boxes must never cut off a triangle that the exact
// test would meet; this slack, relative to the placed mesh's distance from the
// origin and far below any distance the game tells apart, keeps the culling on
// the safe side.
constexpr float kCullSlack = 1e-5f;
// In the mesh's coordinates rounding grows with how far the placement is from
// a rotation and scale (a shear); placements far enough from that to need more
// than this slack skip that test, and the world test alone culls.
constexpr float kLocalCullSlack = 1e-4f;
constexpr float kLeastSquareness = 1e-2f;  // |det| over the product of the axes' lengths

}  // namespace

void TriangleMesh::build(std::vector<Vec3> positions, const std::vector<std::uint32_t>& indices) {
    setShape(std::make_shared<const TriangleMeshShape>(positions, indices));
}

void TriangleMesh::setShape(std::shared_ptr<const TriangleMeshShape> shape) {
    shape_ = std::move(shape);
    place(localToWorld_);
}

void TriangleMesh::place(const Mat4& localToWorld) {
    localToWorld_ = localToWorld;
    mirrored_ = glm::determinant(glm::mat3(localToWorld)) < 0.0f;
    if (empty()) {
        bounds_ = Aabb{};
        return;
    }
    bounds_ = placedBox(shape_->nodes().front());
    const Vec3 slack(kCullSlack * std::max(largestMagnitude(bounds_.min), largestMagnitude(bounds_.max)));
    bounds_ = bounds_.expanded(slack);
}

// The world box around a node's box carried by the placement: it holds the
// node's triangles as placed, whatever the placement (a shear, a zero scale).
Aabb TriangleMesh::placedBox(const TriangleMeshShape::Node& node) const {
    const Vec3 centre(localToWorld_ * Vec4(node.centre, 1.0f));
    const Vec3 extents = glm::abs(Vec3(localToWorld_[0])) * node.extents.x + glm::abs(Vec3(localToWorld_[1])) * node.extents.y +
                         glm::abs(Vec3(localToWorld_[2])) * node.extents.z;
    return {centre - extents, centre + extents};
}

void TriangleMesh::triangle(int t, Vec3& a, Vec3& b, Vec3& c) const {
    const Vec3* corners = shape_->corners(t);
    a = Vec3(localToWorld_ * Vec4(corners[0], 1.0f));
    b = Vec3(localToWorld_ * Vec4(corners[1], 1.0f));
    c = Vec3(localToWorld_ * Vec4(corners[2], 1.0f));
    if (mirrored_) std::swap(b, c);
}

template <class Test>
CastOutcome TriangleMesh::cast(const RaySegment& ray, const Vec3& halfExtents, float maxDistance, Test test, CastContact& out,
                               int& bestTriangle) const {
    if (empty()) return CastOutcome::Miss;
    const std::vector<TriangleMeshShape::Node>& nodes = shape_->nodes();
    // Two tests that each keep every node the cast may meet, and each lets
    // through nodes the other does not. Carried to the world, a node's box
    // grows with its own size when turned, which stays small near the leaves.
    // Carried into the mesh's coordinates by the inverse placement (keeping
    // its parameter: the direction is not renormalised), the cast is grown to
    // the box around its turned box, which is big for a big box, but the test
    // is a bare slab test per node.
    const Vec3 x(localToWorld_[0]), y(localToWorld_[1]), z(localToWorld_[2]), translation(localToWorld_[3]);
    const Vec3 reachX = glm::abs(x), reachY = glm::abs(y), reachZ = glm::abs(z);
    const Vec3 grow = halfExtents + Vec3(kCullSlack * std::max(largestMagnitude(bounds_.min), largestMagnitude(bounds_.max)));
    const glm::mat3 linear(x, y, z);
    const glm::mat3 inverse = glm::inverse(linear);
    const Vec3 localOrigin = inverse * (ray.origin - translation);
    const RaySegment local(localOrigin, inverse * ray.direction);
    const Vec3 localGrow = (glm::abs(inverse[0]) * halfExtents.x + glm::abs(inverse[1]) * halfExtents.y +
                            glm::abs(inverse[2]) * halfExtents.z) *
                               (1.0f + kLocalCullSlack) +
                           Vec3(kLocalCullSlack * (largestMagnitude(localOrigin) + largestMagnitude(nodes.front().centre) +
                                                   largestMagnitude(nodes.front().extents)));
    // Not for a placement too flat (a raft growing from scale 0) or too sheared
    // for the inverse to be trusted.
    const float volume = glm::length(x) * glm::length(y) * glm::length(z);
    const bool inMeshCoordinates = std::abs(glm::determinant(linear)) > kLeastSquareness * volume &&
                                   std::isfinite(localGrow.x + localGrow.y + localGrow.z + localOrigin.x + localOrigin.y +
                                                 localOrigin.z);
    auto enter = [&](int node, float maxT) {
        const TriangleMeshShape::Node& n = nodes[node];
        if (inMeshCoordinates && local.enter({n.centre - n.extents, n.centre + n.extents}, localGrow, maxT) == kInfinity) {
            return kInfinity;
        }
        const Vec3 centre = x * n.centre.x + y * n.centre.y + z * n.centre.z + translation;
        const Vec3 extents = reachX * n.extents.x + reachY * n.extents.y + reachZ * n.extents.z + grow;
        return ray.enter({centre - extents, centre + extents}, maxT);
    };

    struct Entry {
        int node = 0;
        float enter = 0.0f;
    };
    Entry stack[64];  // the median split keeps the depth near log2(triangles / 4)
    int top = 0;
    float best = maxDistance;
    bool found = false;
    const float rootEnter = enter(0, best);
    if (rootEnter == kInfinity) return CastOutcome::Miss;
    stack[top++] = {0, rootEnter};
    // Pruning by the best hit never skips a triangle that touches the start: its
    // boxes are entered at distance 0, and every hit lies beyond 0.
    while (top > 0) {
        const Entry e = stack[--top];
        if (e.enter > best) continue;
        const TriangleMeshShape::Node& n = nodes[e.node];
        if (n.count > 0) {
            for (int t = n.first; t < n.first + n.count; ++t) {
                Vec3 a, b, c;
                triangle(t, a, b, c);
                CastContact contact;
                const CastOutcome outcome = test(a, b, c, best, contact);
                if (outcome == CastOutcome::StartsInside) return CastOutcome::StartsInside;
                if (outcome == CastOutcome::Hit && contact.distance < best) {
                    best = contact.distance;
                    out = contact;
                    bestTriangle = t;
                    found = true;
                }
            }
            continue;
        }
        const int c1 = e.node + 1;
        const int c2 = n.right;
        const float t1 = enter(c1, best);
        const float t2 = enter(c2, best);
        if (top + 2 > 64) return found ? CastOutcome::Hit : CastOutcome::Miss;  // cannot happen with a median split
        if (t1 <= t2) {
            if (t2 != kInfinity) stack[top++] = {c2, t2};
            if (t1 != kInfinity) stack[top++] = {c1, t1};
        } else {
            if (t1 != kInfinity) stack[top++] = {c1, t1};
            stack[top++] = {c2, t2};
        }
    }
    return found ? CastOutcome::Hit : CastOutcome::Miss;
}

CastOutcome TriangleMesh::rayCast(const RaySegment& ray, float maxDistance, bool twoSided, CastContact& out) const {
    int triangle = -1;
    return cast(
        ray, Vec3(0.0f), maxDistance,
        [&](const Vec3& a, const Vec3& b, const Vec3& c, float best, CastContact& contact) {
            return rayCastTriangle(ray, best, a, b, c, twoSided, contact);
        },
        out, triangle);
}

CastOutcome TriangleMesh::sweepBox(const SweptBox& sweep, float maxDistance, bool twoSided, CastContact& out) const {
    const RaySegment path(sweep.center, sweep.direction);
    int triangle = -1;
    const CastOutcome outcome = cast(
        path, sweep.halfExtents, maxDistance,
        [&](const Vec3& a, const Vec3& b, const Vec3& c, float best, CastContact& contact) {
            return sweepBoxAgainstTriangle(sweep, best, a, b, c, twoSided, contact);
        },
        out, triangle);
    if (outcome == CastOutcome::Hit) {
        Vec3 a, b, c;
        this->triangle(triangle, a, b, c);
        out.point = sweptBoxContactPoint(sweep, out, a, b, c);
    }
    return outcome;
}

}  // namespace engine

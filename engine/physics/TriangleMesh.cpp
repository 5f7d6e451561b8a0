// TriangleMesh.cpp: placing a shared triangle shape, and nearest-first casts through its tree.
#include "engine/physics/TriangleMesh.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

float largestMagnitude(const Vec3& v) { return std::max({std::abs(v.x), std::abs(v.y), std::abs(v.z)}); }

// |m| * v: how far a box of half size v reaches along each axis once carried by m.
Vec3 reach(const glm::mat3& m, const Vec3& v) {
    return glm::abs(m[0]) * v.x + glm::abs(m[1]) * v.y + glm::abs(m[2]) * v.z;
}

// Rounding in the carried cast and in the placed box must never cut off a
// triangle the exact world-space test would meet; this slack, far below any
// distance the game tells apart, keeps the culling on the safe side.
constexpr float kCullSlack = 1e-5f;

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
    const glm::mat3 linear(localToWorld);
    const float determinant = glm::determinant(linear);
    mirrored_ = determinant < 0.0f;
    worldToLocal_ = glm::inverse(linear);
    const float volume = glm::length(linear[0]) * glm::length(linear[1]) * glm::length(linear[2]);
    const bool finite = std::isfinite(worldToLocal_[0][0] + worldToLocal_[0][1] + worldToLocal_[0][2] +
                                      worldToLocal_[1][0] + worldToLocal_[1][1] + worldToLocal_[1][2] +
                                      worldToLocal_[2][0] + worldToLocal_[2][1] + worldToLocal_[2][2]);
    singular_ = !finite || !(std::abs(determinant) > 1e-6f * volume);
    if (empty()) {
        bounds_ = Aabb{};
        return;
    }
    const Aabb& local = shape_->nodes().front().box;
    const Vec3 centre(localToWorld * Vec4(local.center(), 1.0f));
    const Vec3 extents = reach(linear, local.extents());
    const Vec3 slack(kCullSlack * (largestMagnitude(centre) + largestMagnitude(extents)));
    bounds_ = {centre - extents - slack, centre + extents + slack};
}

void TriangleMesh::triangle(int t, Vec3& a, Vec3& b, Vec3& c) const {
    const Vec3* corners = shape_->corners(t);
    a = Vec3(localToWorld_ * Vec4(corners[0], 1.0f));
    b = Vec3(localToWorld_ * Vec4(corners[1], 1.0f));
    c = Vec3(localToWorld_ * Vec4(corners[2], 1.0f));
    if (mirrored_) std::swap(b, c);
}

template <class Test>
CastOutcome TriangleMesh::cast(const RaySegment& ray, const Vec3& halfExtents, float maxDistance, Test test,
                               CastContact& out, int& bestTriangle) const {
    if (empty()) return CastOutcome::Miss;
    float best = maxDistance;
    bool found = false;
    // False when the cast starts touching triangle t: the mesh is then left out.
    auto testTriangle = [&](int t) {
        Vec3 a, b, c;
        triangle(t, a, b, c);
        CastContact contact;
        const CastOutcome outcome = test(a, b, c, best, contact);
        if (outcome == CastOutcome::StartsInside) return false;
        if (outcome == CastOutcome::Hit && contact.distance < best) {
            best = contact.distance;
            out = contact;
            bestTriangle = t;
            found = true;
        }
        return true;
    };
    if (singular_) {
        // A flattened placement has no trustworthy inverse; so rare that every
        // triangle may as well be tried.
        if (ray.enter(bounds_, halfExtents, best) == kInfinity) return CastOutcome::Miss;
        for (int t = 0; t < shape_->triangleCount(); ++t) {
            if (!testTriangle(t)) return CastOutcome::StartsInside;
        }
        return found ? CastOutcome::Hit : CastOutcome::Miss;
    }

    // The cast in the shape's coordinates. The direction keeps the length the
    // inverse gives it, so a point at parameter t here is the world point at
    // distance t; the box, turned into the shape's frame, lies within the box
    // of half size |inverse| * halfExtents.
    const std::vector<TriangleMeshShape::Node>& nodes = shape_->nodes();
    const Vec3 translation(localToWorld_[3]);
    const Vec3 origin = worldToLocal_ * (ray.origin - translation);
    const RaySegment local(origin, worldToLocal_ * ray.direction);
    const Aabb& root = nodes.front().box;
    const float scale = std::max({largestMagnitude(origin), largestMagnitude(root.min), largestMagnitude(root.max)});
    const Vec3 grow = reach(worldToLocal_, halfExtents) * (1.0f + kCullSlack) + Vec3(kCullSlack * scale);

    struct Entry {
        int node;
        float enter;
    };
    Entry stack[64];  // the median split keeps the depth near log2(triangles / 4)
    int top = 0;
    const float rootEnter = local.enter(root, grow, best);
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
                if (!testTriangle(t)) return CastOutcome::StartsInside;
            }
            continue;
        }
        const int c1 = e.node + 1;
        const int c2 = n.right;
        const float t1 = local.enter(nodes[c1].box, grow, best);
        const float t2 = local.enter(nodes[c2].box, grow, best);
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

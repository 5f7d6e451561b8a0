// TriangleMesh.cpp: the triangle tree, its refit, and nearest-first casts through it.
#include "engine/physics/TriangleMesh.h"

#include <algorithm>
#include <numeric>

namespace engine {

namespace {
constexpr int kLeafTriangles = 4;
}

void TriangleMesh::build(std::vector<Vec3> positions, const std::vector<std::uint32_t>& indices) {
    local_ = std::move(positions);
    world_ = local_;
    triangles_.clear();
    nodes_.clear();
    mirrored_ = false;
    const int count = static_cast<int>(indices.size() / 3);
    std::vector<Vec3> centroids;
    std::vector<std::uint32_t> source;
    for (int t = 0; t < count; ++t) {
        const std::uint32_t i0 = indices[3 * t], i1 = indices[3 * t + 1], i2 = indices[3 * t + 2];
        if (i0 >= local_.size() || i1 >= local_.size() || i2 >= local_.size()) continue;
        source.insert(source.end(), {i0, i1, i2});
        centroids.push_back((local_[i0] + local_[i1] + local_[i2]) / 3.0f);
    }
    if (centroids.empty()) return;
    std::vector<int> order(centroids.size());
    std::iota(order.begin(), order.end(), 0);
    nodes_.reserve(2 * centroids.size() / kLeafTriangles + 1);
    buildNode(order, centroids, 0, static_cast<int>(order.size()));
    triangles_.reserve(source.size());
    for (int t : order) triangles_.insert(triangles_.end(), {source[3 * t], source[3 * t + 1], source[3 * t + 2]});
    place(Mat4(1.0f));
}

// Splits at the median of the centroids along their widest axis.
int TriangleMesh::buildNode(std::vector<int>& order, const std::vector<Vec3>& centroids, int first, int count) {
    const int index = static_cast<int>(nodes_.size());
    nodes_.emplace_back();
    if (count <= kLeafTriangles) {
        nodes_[index].first = first;
        nodes_[index].count = count;
        return index;
    }
    Aabb spread = Aabb::empty();
    for (int i = first; i < first + count; ++i) spread.include(centroids[order[i]]);
    const Vec3 size = spread.max - spread.min;
    const int axis = size.x >= size.y && size.x >= size.z ? 0 : (size.y >= size.z ? 1 : 2);
    const int half = count / 2;
    std::nth_element(order.begin() + first, order.begin() + first + half, order.begin() + first + count,
                     [&](int a, int b) { return centroids[a][axis] < centroids[b][axis]; });
    buildNode(order, centroids, first, half);
    const int right = buildNode(order, centroids, first + half, count - half);
    nodes_[index].right = right;
    return index;
}

void TriangleMesh::place(const Mat4& localToWorld) {
    for (std::size_t i = 0; i < local_.size(); ++i) world_[i] = Vec3(localToWorld * Vec4(local_[i], 1.0f));
    mirrored_ = glm::determinant(glm::mat3(localToWorld)) < 0.0f;
    // Children come after their parent, so a backward pass sees children first.
    for (int i = static_cast<int>(nodes_.size()) - 1; i >= 0; --i) {
        Node& n = nodes_[i];
        if (n.count > 0) {
            n.box = Aabb::empty();
            for (int t = n.first; t < n.first + n.count; ++t) {
                for (int k = 0; k < 3; ++k) n.box.include(world_[triangles_[3 * t + k]]);
            }
        } else {
            n.box = merged(nodes_[i + 1].box, nodes_[n.right].box);
        }
    }
}

void TriangleMesh::triangle(int t, Vec3& a, Vec3& b, Vec3& c) const {
    a = world_[triangles_[3 * t]];
    b = world_[triangles_[3 * t + 1]];
    c = world_[triangles_[3 * t + 2]];
    if (mirrored_) std::swap(b, c);
}

template <class Test>
CastOutcome TriangleMesh::cast(const RaySegment& ray, const Vec3& grow, float maxDistance, Test test,
                               CastContact& out, int& bestTriangle) const {
    if (nodes_.empty()) return CastOutcome::Miss;
    struct Entry {
        int node;
        float enter;
    };
    Entry stack[64];  // the median split keeps the depth near log2(triangles / 4)
    int top = 0;
    float best = maxDistance;
    bool found = false;
    const float rootEnter = ray.enter(nodes_[0].box, grow, best);
    if (rootEnter == kInfinity) return CastOutcome::Miss;
    stack[top++] = {0, rootEnter};
    // Pruning by the best hit never skips a triangle that touches the start: its
    // boxes are entered at distance 0, and every hit lies beyond 0.
    while (top > 0) {
        const Entry e = stack[--top];
        if (e.enter > best) continue;
        const Node& n = nodes_[e.node];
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
        const float t1 = ray.enter(nodes_[c1].box, grow, best);
        const float t2 = ray.enter(nodes_[c2].box, grow, best);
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

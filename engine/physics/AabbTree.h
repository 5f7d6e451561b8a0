// AabbTree.h: the broad phase: padded boxes, one per collider, in a four-wide bounding-volume tree.
#pragma once

#include "engine/physics/Geometry.h"

#include <bit>
#include <cstdint>
#include <vector>

namespace engine {

// Each collider has a padded box; it changes only when the collider leaves it,
// so a raft that bobs in place costs no broad-phase work. Casts walk a tree of
// four children per node, whose boxes sit side by side so that one pass of
// four-lane arithmetic (Lanes4, see Geometry.h) tests all four; a cast touches
// O(log4 n) nodes plus the leaves it meets.
//
// The tree is built top down by surface-area cost (binned, O(n log n)) at the
// first cast after colliders joined. Moves only refit the boxes above the
// moved leaf, and a collider that leaves only takes its leaf out, until so many
// have moved or left since the build (rafts far from where the tree grouped
// them) that building afresh pays.
class AabbTree {
public:
    static constexpr float kPadding = 0.05f;
    static constexpr float kLookAhead = 4.0f;  // displacements of padding ahead

    int insert(const Aabb& bounds, int userData);
    void remove(int proxy);
    // Returns true when the padded box had to change. A new padded box reaches
    // further ahead along the displacement since the last move, so that a
    // collider on its way (a raft jumping to its dock) changes it every few
    // frames rather than every frame; one grown far too large for a collider at
    // rest is trimmed again.
    bool move(int proxy, const Aabb& bounds, const Vec3& displacement = Vec3(0.0f));

    int userData(int proxy) const { return proxies_[proxy].userData; }
    const Aabb& paddedBounds(int proxy) const { return proxies_[proxy].box; }
    int leafCount() const { return leafCount_; }
    // Levels of the cast tree (as of the last cast).
    int height() const;

    // Visits the leaves that a ray (or, with `grow`, a box of those half extents
    // swept along it) meets within maxT, nearest entry first. visit(userData,
    // maxT) returns the new maxT: the distance of the best hit found so far, which
    // prunes every subtree entered beyond it.
    template <class Visit>
    void cast(const RaySegment& ray, const Vec3& grow, float maxT, Visit&& visit) const;

    // Checks the cast tree's invariants after bringing it up to date (every box
    // encloses what lies below it, every live leaf appears once); for tests.
    bool isValid() const;

private:
    struct Proxy {
        Aabb box;
        int userData = -1;
        int nextFree = -1;
        bool live = false;
    };

    using Lanes = Lanes4;
    struct Node {
        Lanes minX, minY, minZ, maxX, maxY, maxZ;
        std::int32_t child[4];  // >= 0: a node; < 0: ~proxy of a leaf
        std::int32_t count = 0;
    };

    void refresh() const;
    void rebuild() const;
    void dropLane(std::int32_t slot);
    std::int32_t build(int* leaves, int count, std::int32_t parentSlot) const;
    static void setLane(Node& node, int lane, const Aabb& box);
    static Aabb boundsOf(const Node& node);
    bool isValidBelow(std::int32_t node, const Aabb& enclosing, std::vector<int>& seen) const;

    std::vector<Proxy> proxies_;
    int freeList_ = -1;
    int leafCount_ = 0;
    mutable std::vector<Node> nodes_;
    mutable std::vector<std::int32_t> parentSlot_;  // per node: node * 4 + lane above it, or -1
    mutable std::vector<std::int32_t> leafSlot_;    // per proxy: node * 4 + lane of its leaf
    mutable std::vector<int> pendingRefits_;        // proxies moved since the last cast
    mutable int refitsSinceBuild_ = 0;
    mutable bool stale_ = true;
};

template <class Visit>
void AabbTree::cast(const RaySegment& ray, const Vec3& grow, float maxT, Visit&& visit) const {
    if (stale_ || !pendingRefits_.empty()) refresh();
    if (nodes_.empty()) return;
    auto splat = [](float v) { return Lanes{v, v, v, v}; };
    auto lanesMin = [](Lanes a, Lanes b) { return a < b ? a : b; };
    auto lanesMax = [](Lanes a, Lanes b) { return a > b ? a : b; };
    // Slabs of a box grown by `grow`: (min - grow - origin) and (max + grow - origin).
    const Lanes lowX = splat(ray.origin.x + grow.x), lowY = splat(ray.origin.y + grow.y), lowZ = splat(ray.origin.z + grow.z);
    const Lanes highX = splat(ray.origin.x - grow.x), highY = splat(ray.origin.y - grow.y), highZ = splat(ray.origin.z - grow.z);
    const Lanes invX = splat(ray.inverse.x), invY = splat(ray.inverse.y), invZ = splat(ray.inverse.z);
    const Lanes zero = splat(0.0f);

    // The stack and the sorted children keep references and entry distances in
    // separate arrays: moving them as one eight-byte pair would stall on store
    // forwarding. Four children per level keep the depth near log4(n): far
    // below the stack's size.
    constexpr int kStack = 192;
    std::int32_t refs[kStack];
    float enters[kStack];
    int top = 0;
    refs[top] = 0;
    enters[top++] = 0.0f;
    while (top > 0) {
        --top;
        const std::int32_t ref = refs[top];
        if (enters[top] > maxT) continue;
        if (ref < 0) {
            maxT = visit(proxies_[~ref].userData, maxT);
            continue;
        }
        const Node& n = nodes_[ref];
        const Lanes x1 = (n.minX - lowX) * invX, x2 = (n.maxX - highX) * invX;
        const Lanes y1 = (n.minY - lowY) * invY, y2 = (n.maxY - highY) * invY;
        const Lanes z1 = (n.minZ - lowZ) * invZ, z2 = (n.maxZ - highZ) * invZ;
        const Lanes enter = lanesMax(lanesMax(lanesMin(x1, x2), lanesMin(y1, y2)), lanesMax(lanesMin(z1, z2), zero));
        const Lanes exit = lanesMin(lanesMin(lanesMax(x1, x2), lanesMax(y1, y2)), lanesMin(lanesMax(z1, z2), splat(maxT)));
        // The children met, pushed farthest first so that the nearest comes off next.
        const auto met = enter <= exit;
        unsigned mask = ((met[0] & 1u) | (met[1] & 2u) | (met[2] & 4u) | (met[3] & 8u)) & ((1u << n.count) - 1u);
        const int base = top;
        while (mask != 0u && top < kStack) {
            const int i = std::countr_zero(mask);
            mask &= mask - 1u;
            const float t = enter[i];
            int k = top++;
            while (k > base && enters[k - 1] < t) {
                refs[k] = refs[k - 1];
                enters[k] = enters[k - 1];
                --k;
            }
            refs[k] = n.child[i];
            enters[k] = t;
        }
    }
}

}  // namespace engine

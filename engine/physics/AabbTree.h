// AabbTree.h: the broad phase, a balanced dynamic tree of padded boxes.
#pragma once

#include "engine/physics/Geometry.h"

#include <cstdint>
#include <vector>

namespace engine {

// A bounding-volume tree whose leaves are padded boxes, one per collider. A leaf
// is only re-inserted when its object leaves its padded box, so a raft that
// bobs in place costs no tree work. Insertion picks the sibling by the
// surface-area cost and rotations keep the tree balanced (after Box2D's
// b2DynamicTree), so a query touches O(log n) nodes plus the leaves it meets.
class AabbTree {
public:
    static constexpr int kNull = -1;
    static constexpr float kPadding = 0.05f;

    int insert(const Aabb& bounds, int userData);
    void remove(int proxy);
    // Returns true when the proxy had to be re-inserted.
    bool move(int proxy, const Aabb& bounds);

    int userData(int proxy) const { return nodes_[proxy].userData; }
    const Aabb& paddedBounds(int proxy) const { return nodes_[proxy].box; }
    int height() const { return root_ == kNull ? 0 : nodes_[root_].height; }
    int leafCount() const { return leafCount_; }

    // Visits the leaves that a ray (or, with `grow`, a box of those half extents
    // swept along it) meets within maxT, nearest entry first. visit(userData,
    // maxT) returns the new maxT: the distance of the best hit found so far, which
    // prunes every subtree entered beyond it.
    template <class Visit>
    void cast(const RaySegment& ray, const Vec3& grow, float maxT, Visit&& visit) const;

    // Checks the tree's invariants (links, heights, enclosing boxes); for tests.
    bool isValid() const;

private:
    struct Node {
        Aabb box;
        int parent = kNull;  // next free node while the node is free
        int child1 = kNull;
        int child2 = kNull;
        int height = 0;      // 0 for a leaf, -1 while free
        int userData = -1;
        bool isLeaf() const { return child1 == kNull; }
    };

    int allocate();
    void release(int node);
    void insertLeaf(int leaf);
    void removeLeaf(int leaf);
    int balance(int a);
    void refitUpwards(int node);
    bool isValidBelow(int node) const;

    std::vector<Node> nodes_;
    int root_ = kNull;
    int freeList_ = kNull;
    int leafCount_ = 0;
};

template <class Visit>
void AabbTree::cast(const RaySegment& ray, const Vec3& grow, float maxT, Visit&& visit) const {
    if (root_ == kNull) return;
    struct Entry {
        int node;
        float enter;
    };
    // Balanced by rotations, the tree stays far below this depth for any
    // collider count the game could hold.
    Entry stack[128];
    int top = 0;
    const float rootEnter = ray.enter(nodes_[root_].box.expanded(grow), maxT);
    if (rootEnter == kInfinity) return;
    stack[top++] = {root_, rootEnter};
    while (top > 0) {
        const Entry e = stack[--top];
        if (e.enter > maxT) continue;
        const Node& n = nodes_[e.node];
        if (n.isLeaf()) {
            maxT = visit(n.userData, maxT);
            continue;
        }
        const float t1 = ray.enter(nodes_[n.child1].box.expanded(grow), maxT);
        const float t2 = ray.enter(nodes_[n.child2].box.expanded(grow), maxT);
        // The nearer child goes on top, so it is searched first.
        if (t1 <= t2) {
            if (t2 != kInfinity) stack[top++] = {n.child2, t2};
            if (t1 != kInfinity) stack[top++] = {n.child1, t1};
        } else {
            if (t1 != kInfinity) stack[top++] = {n.child1, t1};
            stack[top++] = {n.child2, t2};
        }
    }
}

}  // namespace engine

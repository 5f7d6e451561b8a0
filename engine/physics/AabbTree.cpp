// AabbTree.cpp: insertion by surface-area cost, removal, and balancing rotations.
#include "engine/physics/AabbTree.h"

#include <algorithm>
#include <cassert>

namespace engine {

int AabbTree::allocate() {
    if (freeList_ == kNull) {
        nodes_.emplace_back();
        return static_cast<int>(nodes_.size()) - 1;
    }
    const int node = freeList_;
    freeList_ = nodes_[node].parent;
    nodes_[node] = Node{};
    return node;
}

void AabbTree::release(int node) {
    nodes_[node].parent = freeList_;
    nodes_[node].height = -1;
    freeList_ = node;
}

int AabbTree::insert(const Aabb& bounds, int userData) {
    wideStale_ = true;
    const int leaf = allocate();
    nodes_[leaf].box = bounds.expanded(Vec3(kPadding));
    nodes_[leaf].userData = userData;
    nodes_[leaf].height = 0;
    insertLeaf(leaf);
    ++leafCount_;
    return leaf;
}

void AabbTree::remove(int proxy) {
    wideStale_ = true;
    assert(nodes_[proxy].isLeaf());
    removeLeaf(proxy);
    release(proxy);
    --leafCount_;
}

bool AabbTree::move(int proxy, const Aabb& bounds, const Vec3& displacement) {
    Aabb padded = bounds.expanded(Vec3(kPadding));
    const Vec3 ahead = displacement * kLookAhead;
    padded.min += glm::min(ahead, Vec3(0.0f));
    padded.max += glm::max(ahead, Vec3(0.0f));
    const Aabb& current = nodes_[proxy].box;
    if (current.contains(bounds) && padded.expanded(Vec3(4.0f * kPadding)).contains(current)) return false;
    wideStale_ = true;
    removeLeaf(proxy);
    nodes_[proxy].box = padded;
    insertLeaf(proxy);
    return true;
}

void AabbTree::insertLeaf(int leaf) {
    if (root_ == kNull) {
        root_ = leaf;
        nodes_[leaf].parent = kNull;
        return;
    }
    // Walk down to the sibling that makes the tree cheapest: the cost of a node
    // is its area, and every ancestor grows to enclose the new leaf.
    const Aabb leafBox = nodes_[leaf].box;
    int index = root_;
    while (!nodes_[index].isLeaf()) {
        const Node& n = nodes_[index];
        const float area = n.box.halfArea();
        const float combinedArea = merged(n.box, leafBox).halfArea();
        const float cost = 2.0f * combinedArea;
        const float inheritance = 2.0f * (combinedArea - area);
        auto descendCost = [&](int child) {
            const Node& c = nodes_[child];
            const float grown = merged(leafBox, c.box).halfArea();
            return (c.isLeaf() ? grown : grown - c.box.halfArea()) + inheritance;
        };
        const float cost1 = descendCost(n.child1);
        const float cost2 = descendCost(n.child2);
        if (cost < cost1 && cost < cost2) break;
        index = cost1 < cost2 ? n.child1 : n.child2;
    }

    const int sibling = index;
    const int oldParent = nodes_[sibling].parent;
    const int newParent = allocate();
    nodes_[newParent].parent = oldParent;
    nodes_[newParent].box = merged(leafBox, nodes_[sibling].box);
    nodes_[newParent].height = nodes_[sibling].height + 1;
    nodes_[newParent].child1 = sibling;
    nodes_[newParent].child2 = leaf;
    nodes_[sibling].parent = newParent;
    nodes_[leaf].parent = newParent;
    if (oldParent == kNull) {
        root_ = newParent;
    } else if (nodes_[oldParent].child1 == sibling) {
        nodes_[oldParent].child1 = newParent;
    } else {
        nodes_[oldParent].child2 = newParent;
    }
    refitUpwards(newParent);
}

void AabbTree::removeLeaf(int leaf) {
    if (leaf == root_) {
        root_ = kNull;
        return;
    }
    const int parent = nodes_[leaf].parent;
    const int grandParent = nodes_[parent].parent;
    const int sibling = nodes_[parent].child1 == leaf ? nodes_[parent].child2 : nodes_[parent].child1;
    if (grandParent == kNull) {
        root_ = sibling;
        nodes_[sibling].parent = kNull;
        release(parent);
        return;
    }
    if (nodes_[grandParent].child1 == parent) {
        nodes_[grandParent].child1 = sibling;
    } else {
        nodes_[grandParent].child2 = sibling;
    }
    nodes_[sibling].parent = grandParent;
    release(parent);
    refitUpwards(grandParent);
}

void AabbTree::refitUpwards(int node) {
    for (int index = node; index != kNull; index = nodes_[index].parent) {
        index = balance(index);
        Node& n = nodes_[index];
        n.height = 1 + std::max(nodes_[n.child1].height, nodes_[n.child2].height);
        n.box = merged(nodes_[n.child1].box, nodes_[n.child2].box);
    }
}

// Lifts a grandchild when one side of `a` is more than one level taller than the
// other; returns the node now standing where `a` stood.
int AabbTree::balance(int iA) {
    Node& A = nodes_[iA];
    if (A.isLeaf() || A.height < 2) return iA;
    const int iB = A.child1;
    const int iC = A.child2;
    const int diff = nodes_[iC].height - nodes_[iB].height;
    if (diff > 1 || diff < -1) {
        // Lift the taller child `up` (C when diff > 0, B otherwise) into A's place.
        const bool liftRight = diff > 1;
        const int iUp = liftRight ? iC : iB;
        const int iStay = liftRight ? iB : iC;
        Node& Up = nodes_[iUp];
        const int iF = Up.child1;
        const int iG = Up.child2;
        Up.child1 = iA;
        Up.parent = A.parent;
        A.parent = iUp;
        if (Up.parent == kNull) {
            root_ = iUp;
        } else if (nodes_[Up.parent].child1 == iA) {
            nodes_[Up.parent].child1 = iUp;
        } else {
            nodes_[Up.parent].child2 = iUp;
        }
        // The taller grandchild stays under Up; the shorter one moves under A.
        const bool keepF = nodes_[iF].height > nodes_[iG].height;
        const int iKeep = keepF ? iF : iG;
        const int iMove = keepF ? iG : iF;
        Up.child2 = iKeep;
        if (liftRight) {
            A.child2 = iMove;
        } else {
            A.child1 = iMove;
        }
        nodes_[iMove].parent = iA;
        A.box = merged(nodes_[iStay].box, nodes_[iMove].box);
        A.height = 1 + std::max(nodes_[iStay].height, nodes_[iMove].height);
        Up.box = merged(A.box, nodes_[iKeep].box);
        Up.height = 1 + std::max(A.height, nodes_[iKeep].height);
        return iUp;
    }
    return iA;
}

void AabbTree::rebuildWide() const {
    wide_.clear();
    wide_.reserve(static_cast<std::size_t>(leafCount_ / 2 + 1));
    if (root_ != kNull) collapse(root_);
    wideStale_ = false;
}

// Gathers up to four descendants of a node, opening the largest inner ones
// first, and makes them one wide node's children.
std::int32_t AabbTree::collapse(int node) const {
    int slots[4];
    int count = 0;
    if (nodes_[node].isLeaf()) {
        slots[count++] = node;
    } else {
        slots[count++] = nodes_[node].child1;
        slots[count++] = nodes_[node].child2;
    }
    while (count < 4) {
        int open = -1;
        for (int i = 0; i < count; ++i) {
            if (!nodes_[slots[i]].isLeaf() &&
                (open < 0 || nodes_[slots[i]].box.halfArea() > nodes_[slots[open]].box.halfArea())) {
                open = i;
            }
        }
        if (open < 0) break;
        const Node& n = nodes_[slots[open]];
        slots[open] = n.child1;
        slots[count++] = n.child2;
    }
    const auto index = static_cast<std::int32_t>(wide_.size());
    wide_.emplace_back();
    std::int32_t children[4] = {0, 0, 0, 0};
    for (int i = 0; i < count; ++i) {
        const Node& n = nodes_[slots[i]];
        children[i] = n.isLeaf() ? ~n.userData : collapse(slots[i]);
    }
    WideNode& w = wide_[index];  // after the recursion, which grows wide_
    w.minX = w.minY = w.minZ = w.maxX = w.maxY = w.maxZ = Lanes{0.0f, 0.0f, 0.0f, 0.0f};
    for (int i = 0; i < count; ++i) {
        const Aabb& b = nodes_[slots[i]].box;
        w.minX[i] = b.min.x;
        w.minY[i] = b.min.y;
        w.minZ[i] = b.min.z;
        w.maxX[i] = b.max.x;
        w.maxY[i] = b.max.y;
        w.maxZ[i] = b.max.z;
        w.child[i] = children[i];
    }
    w.count = count;
    return index;
}

bool AabbTree::isValid() const {
    if (root_ == kNull) return leafCount_ == 0;
    if (nodes_[root_].parent != kNull) return false;
    return isValidBelow(root_);
}

bool AabbTree::isValidBelow(int index) const {
    const Node& n = nodes_[index];
    if (n.isLeaf()) return n.height == 0 && n.child2 == kNull;
    const Node& c1 = nodes_[n.child1];
    const Node& c2 = nodes_[n.child2];
    if (c1.parent != index || c2.parent != index) return false;
    if (n.height != 1 + std::max(c1.height, c2.height)) return false;
    if (!n.box.contains(c1.box) || !n.box.contains(c2.box)) return false;
    return isValidBelow(n.child1) && isValidBelow(n.child2);
}

}  // namespace engine

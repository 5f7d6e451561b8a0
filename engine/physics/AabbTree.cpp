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
    removeLeaf(proxy);
    nodes_[proxy].box = padded;
    insertLeaf(proxy);
    if (!wideStale_) {
        pendingRefits_.push_back(proxy);
        ++refitsSinceBuild_;
    }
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
    wideParent_.clear();
    leafSlot_.assign(nodes_.size(), -1);
    pendingRefits_.clear();
    refitsSinceBuild_ = 0;
    wideStale_ = false;
    if (root_ == kNull) return;
    std::vector<int> leaves;
    leaves.reserve(static_cast<std::size_t>(leafCount_));
    for (int i = 0; i < static_cast<int>(nodes_.size()); ++i) {
        if (nodes_[i].height == 0) leaves.push_back(i);
    }
    wide_.reserve(leaves.size() / 2 + 1);
    wideParent_.reserve(leaves.size() / 2 + 1);
    buildWide(leaves.data(), static_cast<int>(leaves.size()), -1);
}

namespace {

// Splits a run of leaves in two where the surface-area cost is least: the
// centres are binned along the axis where they spread most, and the cheapest
// of the cuts between bins wins. Linear in the run's length.
template <class BoxOf>
int splitBySurfaceArea(int* leaves, int count, BoxOf boxOf) {
    if (count <= 2) return count / 2;
    constexpr int kBins = 12;
    Aabb spread = Aabb::empty();
    for (int i = 0; i < count; ++i) spread.include(boxOf(leaves[i]).center());
    const Vec3 size = spread.max - spread.min;
    const int axis = size.x >= size.y && size.x >= size.z ? 0 : (size.y >= size.z ? 1 : 2);
    if (size[axis] <= 1e-6f) return count / 2;  // all centred together: any cut will do
    const float scale = float(kBins) / size[axis];
    auto binOf = [&](int leaf) {
        return std::min(kBins - 1, static_cast<int>((boxOf(leaf).center()[axis] - spread.min[axis]) * scale));
    };
    Aabb binBox[kBins];
    int binCount[kBins] = {};
    for (Aabb& b : binBox) b = Aabb::empty();
    for (int i = 0; i < count; ++i) {
        const int b = binOf(leaves[i]);
        binBox[b].include(boxOf(leaves[i]));
        ++binCount[b];
    }
    float rightCost[kBins] = {};
    Aabb acc = Aabb::empty();
    int accCount = 0;
    for (int b = kBins - 1; b > 0; --b) {
        acc.include(binBox[b]);
        accCount += binCount[b];
        rightCost[b] = accCount ? acc.halfArea() * float(accCount) : 0.0f;
    }
    acc = Aabb::empty();
    accCount = 0;
    int cut = kBins / 2;
    float best = kInfinity;
    for (int b = 1; b < kBins; ++b) {
        acc.include(binBox[b - 1]);
        accCount += binCount[b - 1];
        const float cost = (accCount ? acc.halfArea() * float(accCount) : 0.0f) + rightCost[b];
        if (accCount > 0 && accCount < count && cost < best) {
            best = cost;
            cut = b;
        }
    }
    int* middle = std::partition(leaves, leaves + count, [&](int leaf) { return binOf(leaf) < cut; });
    const int left = static_cast<int>(middle - leaves);
    return left == 0 || left == count ? count / 2 : left;
}

}  // namespace

std::int32_t AabbTree::buildWide(int* leaves, int count, std::int32_t parentSlot) const {
    const auto index = static_cast<std::int32_t>(wide_.size());
    wide_.emplace_back();
    wideParent_.push_back(parentSlot);
    // Up to four children: halves, then halves of the halves.
    auto boxOf = [&](int leaf) -> const Aabb& { return nodes_[leaf].box; };
    int* part[4];
    int size[4];
    int parts = 0;
    if (count <= 4) {
        for (int i = 0; i < count; ++i) {
            part[parts] = leaves + i;
            size[parts++] = 1;
        }
    } else {
        const int half = splitBySurfaceArea(leaves, count, boxOf);
        const int q1 = splitBySurfaceArea(leaves, half, boxOf);
        const int q2 = splitBySurfaceArea(leaves + half, count - half, boxOf);
        const int starts[4] = {0, q1, half, half + q2};
        const int ends[4] = {q1, half, half + q2, count};
        for (int k = 0; k < 4; ++k) {
            if (ends[k] > starts[k]) {
                part[parts] = leaves + starts[k];
                size[parts++] = ends[k] - starts[k];
            }
        }
    }
    std::int32_t children[4] = {0, 0, 0, 0};
    for (int k = 0; k < parts; ++k) {
        if (size[k] == 1) {
            children[k] = ~nodes_[part[k][0]].userData;
            leafSlot_[static_cast<std::size_t>(part[k][0])] = index * 4 + k;
        } else {
            children[k] = buildWide(part[k], size[k], index * 4 + k);
        }
    }
    WideNode& w = wide_[index];  // after the recursion, which grows wide_
    w.minX = w.minY = w.minZ = w.maxX = w.maxY = w.maxZ = Lanes{0.0f, 0.0f, 0.0f, 0.0f};
    w.count = parts;
    for (int k = 0; k < parts; ++k) {
        w.child[k] = children[k];
        if (size[k] == 1) {
            setLane(w, k, nodes_[part[k][0]].box);
        } else {
            setLane(w, k, wideBounds(wide_[children[k]]));
        }
    }
    return index;
}

void AabbTree::setLane(WideNode& w, int lane, const Aabb& b) {
    w.minX[lane] = b.min.x;
    w.minY[lane] = b.min.y;
    w.minZ[lane] = b.min.z;
    w.maxX[lane] = b.max.x;
    w.maxY[lane] = b.max.y;
    w.maxZ[lane] = b.max.z;
}

Aabb AabbTree::wideBounds(const WideNode& w) {
    Aabb b = Aabb::empty();
    for (int k = 0; k < w.count; ++k) {
        b.include(Aabb{{w.minX[k], w.minY[k], w.minZ[k]}, {w.maxX[k], w.maxY[k], w.maxZ[k]}});
    }
    return b;
}

// Moves alone keep the wide tree's shape: each moved leaf's box is written into
// its lane and the boxes above it are refitted. A tree refitted too often since
// it was built (rafts far from where the tree grouped them) is built afresh.
void AabbTree::refreshWide() const {
    if (!wideStale_ && refitsSinceBuild_ > std::max(16, leafCount_ / 8)) wideStale_ = true;
    if (wideStale_) {
        rebuildWide();
        return;
    }
    for (int proxy : pendingRefits_) {
        std::int32_t slot = leafSlot_[static_cast<std::size_t>(proxy)];
        Aabb box = nodes_[proxy].box;
        while (slot >= 0) {
            WideNode& w = wide_[slot / 4];
            setLane(w, slot % 4, box);
            box = wideBounds(w);
            slot = wideParent_[slot / 4];
        }
    }
    pendingRefits_.clear();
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

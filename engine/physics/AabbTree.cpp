// AabbTree.cpp: padded boxes, and building and refitting the four-wide cast tree.
#include "engine/physics/AabbTree.h"

#include <algorithm>
#include <cassert>

namespace engine {

int AabbTree::insert(const Aabb& bounds, int userData) {
    int proxy = freeList_;
    if (proxy < 0) {
        proxy = static_cast<int>(proxies_.size());
        proxies_.emplace_back();
    } else {
        freeList_ = proxies_[proxy].nextFree;
    }
    proxies_[proxy] = Proxy{bounds.expanded(Vec3(kPadding)), userData, -1, true};
    ++leafCount_;
    stale_ = true;
    return proxy;
}

void AabbTree::remove(int proxy) {
    assert(proxies_[proxy].live);
    proxies_[proxy].live = false;
    proxies_[proxy].nextFree = freeList_;
    freeList_ = proxy;
    --leafCount_;
    // A tap sends one raft away and then re-tests all the others: building
    // the tree afresh for each leaf that leaves would cost n log n per tap,
    // where taking the leaf out of its node costs the tree's height.
    if (stale_ || leafCount_ == 0) {
        stale_ = true;
        return;
    }
    // Moves waiting to be refitted find their leaves by leafSlot_, which the
    // drop keeps current, and skip this one.
    const std::int32_t slot = leafSlot_[static_cast<std::size_t>(proxy)];
    leafSlot_[static_cast<std::size_t>(proxy)] = -1;
    dropLane(slot);
    ++refitsSinceBuild_;
}

// Moves the node's last lane into the slot's place. A node left without lanes
// leaves its parent the same way; one that keeps some has the boxes above it
// shrunk to what is left.
void AabbTree::dropLane(std::int32_t slot) {
    for (;;) {
        const std::int32_t index = slot / 4;
        const int lane = slot % 4;
        Node& n = nodes_[index];
        const int last = n.count - 1;
        if (lane != last) {
            const std::int32_t moved = n.child[last];
            n.child[lane] = moved;
            setLane(n, lane, Aabb{{n.minX[last], n.minY[last], n.minZ[last]}, {n.maxX[last], n.maxY[last], n.maxZ[last]}});
            if (moved < 0) {
                leafSlot_[static_cast<std::size_t>(~moved)] = index * 4 + lane;
            } else {
                parentSlot_[moved] = index * 4 + lane;
            }
        }
        n.count = last;
        if (n.count > 0 || parentSlot_[index] < 0) break;
        slot = parentSlot_[index];
    }
    for (std::int32_t index = slot / 4; nodes_[index].count > 0 && parentSlot_[index] >= 0;) {
        const std::int32_t above = parentSlot_[index];
        setLane(nodes_[above / 4], above % 4, boundsOf(nodes_[index]));
        index = above / 4;
    }
}

bool AabbTree::move(int proxy, const Aabb& bounds, const Vec3& displacement) {
    Aabb padded = bounds.expanded(Vec3(kPadding));
    const Vec3 ahead = displacement * kLookAhead;
    padded.min += glm::min(ahead, Vec3(0.0f));
    padded.max += glm::max(ahead, Vec3(0.0f));
    Aabb& current = proxies_[proxy].box;
    if (current.contains(bounds) && padded.expanded(Vec3(4.0f * kPadding)).contains(current)) return false;
    current = padded;
    if (!stale_) {
        pendingRefits_.push_back(proxy);
        ++refitsSinceBuild_;
    }
    return true;
}

int AabbTree::height() const {
    int levels = 0;
    for (std::int32_t slot = nodes_.empty() ? -1 : 0; slot >= 0;) {
        ++levels;
        // The first child that is a node, all the way down: the build keeps
        // depths within one of each other, so one path tells the height.
        const Node& n = nodes_[slot];
        slot = -1;
        for (int k = 0; k < n.count; ++k) {
            if (n.child[k] >= 0) {
                slot = n.child[k];
                break;
            }
        }
    }
    return levels;
}

void AabbTree::refresh() const {
    if (!stale_ && refitsSinceBuild_ > std::max(16, leafCount_ / 8)) stale_ = true;
    if (stale_) {
        rebuild();
        return;
    }
    for (int proxy : pendingRefits_) {
        if (!proxies_[proxy].live) continue;
        std::int32_t slot = leafSlot_[static_cast<std::size_t>(proxy)];
        Aabb box = proxies_[proxy].box;
        while (slot >= 0) {
            Node& n = nodes_[slot / 4];
            setLane(n, slot % 4, box);
            box = boundsOf(n);
            slot = parentSlot_[slot / 4];
        }
    }
    pendingRefits_.clear();
}

void AabbTree::rebuild() const {
    nodes_.clear();
    parentSlot_.clear();
    leafSlot_.assign(proxies_.size(), -1);
    pendingRefits_.clear();
    refitsSinceBuild_ = 0;
    stale_ = false;
    std::vector<int> leaves;
    leaves.reserve(static_cast<std::size_t>(leafCount_));
    for (int i = 0; i < static_cast<int>(proxies_.size()); ++i) {
        if (proxies_[i].live) leaves.push_back(i);
    }
    if (leaves.empty()) return;
    nodes_.reserve(leaves.size() / 2 + 1);
    parentSlot_.reserve(leaves.size() / 2 + 1);
    build(leaves.data(), static_cast<int>(leaves.size()), -1);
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
    // A box at infinity or NaN (a broken transform) must land in a bin, not
    // index past the array: NaN fails every comparison, so it goes to bin 0.
    auto binOf = [&](int leaf) {
        const float at = (boxOf(leaf).center()[axis] - spread.min[axis]) * scale;
        if (!(at >= 0.0f)) return 0;
        return at >= static_cast<float>(kBins - 1) ? kBins - 1 : static_cast<int>(at);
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

std::int32_t AabbTree::build(int* leaves, int count, std::int32_t parentSlot) const {
    const auto index = static_cast<std::int32_t>(nodes_.size());
    nodes_.emplace_back();
    parentSlot_.push_back(parentSlot);
    // Up to four children: halves, then halves of the halves.
    auto boxOf = [&](int leaf) -> const Aabb& { return proxies_[leaf].box; };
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
            children[k] = ~part[k][0];
            leafSlot_[static_cast<std::size_t>(part[k][0])] = index * 4 + k;
        } else {
            children[k] = build(part[k], size[k], index * 4 + k);
        }
    }
    Node& n = nodes_[index];  // after the recursion, which grows nodes_
    n.minX = n.minY = n.minZ = n.maxX = n.maxY = n.maxZ = Lanes{0.0f, 0.0f, 0.0f, 0.0f};
    n.count = parts;
    for (int k = 0; k < parts; ++k) {
        n.child[k] = children[k];
        setLane(n, k, size[k] == 1 ? proxies_[part[k][0]].box : boundsOf(nodes_[children[k]]));
    }
    return index;
}

void AabbTree::setLane(Node& n, int lane, const Aabb& b) {
    n.minX[lane] = b.min.x;
    n.minY[lane] = b.min.y;
    n.minZ[lane] = b.min.z;
    n.maxX[lane] = b.max.x;
    n.maxY[lane] = b.max.y;
    n.maxZ[lane] = b.max.z;
}

Aabb AabbTree::boundsOf(const Node& n) {
    Aabb b = Aabb::empty();
    for (int k = 0; k < n.count; ++k) b.include(Aabb{{n.minX[k], n.minY[k], n.minZ[k]}, {n.maxX[k], n.maxY[k], n.maxZ[k]}});
    return b;
}

bool AabbTree::isValid() const {
    if (stale_ || !pendingRefits_.empty()) refresh();
    if (nodes_.empty()) return leafCount_ == 0;
    std::vector<int> seen;
    Aabb everything{Vec3(-kInfinity), Vec3(kInfinity)};
    if (!isValidBelow(0, everything, seen)) return false;
    std::sort(seen.begin(), seen.end());
    if (std::adjacent_find(seen.begin(), seen.end()) != seen.end()) return false;
    int live = 0;
    for (const Proxy& p : proxies_) live += p.live;
    return static_cast<int>(seen.size()) == live && live == leafCount_;
}

bool AabbTree::isValidBelow(std::int32_t index, const Aabb& enclosing, std::vector<int>& seen) const {
    const Node& n = nodes_[index];
    if (n.count < 1 || n.count > 4 || !enclosing.contains(boundsOf(n))) return false;
    for (int k = 0; k < n.count; ++k) {
        const Aabb lane{{n.minX[k], n.minY[k], n.minZ[k]}, {n.maxX[k], n.maxY[k], n.maxZ[k]}};
        if (n.child[k] < 0) {
            const int proxy = ~n.child[k];
            if (!proxies_[proxy].live || !lane.contains(proxies_[proxy].box)) return false;
            seen.push_back(proxy);
        } else if (parentSlot_[n.child[k]] != index * 4 + k || !isValidBelow(n.child[k], lane, seen)) {
            return false;
        }
    }
    return true;
}

}  // namespace engine

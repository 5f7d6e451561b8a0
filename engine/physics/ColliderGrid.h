// ColliderGrid.h: the broad phase for short casts: colliders filed by where they lie on the ground plane.
#pragma once

#include "engine/physics/Geometry.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace engine {

// A uniform grid over the horizontal plane (x and z), its cells about as wide
// as a typical collider, each listing the colliders whose boxes reach into it.
// A cast that stays over a few cells (a raft's cover cast runs straight up or
// down) looks at those cells' colliders only, so it costs the same whether
// there are a hundred colliders or ten thousand, where a tree's descent grows
// with the log of the count and each leaf it reaches is a jump through memory.
// Casts that cross many cells (a ray from the camera to the horizon) are left
// to the tree: cast() says so by returning false.
//
// Colliders are filed under a range of cells a little wider than their box,
// and refiled only when the box leaves that range, so a raft that sways in
// place costs a box copy per move. The grid is laid out afresh (cell size and
// extent, linear in the colliders) at the first cast after the number of
// colliders has halved or doubled; a collider that wanders outside the laid
// out area is filed in the border cells, which stay correct, only fuller.
class ColliderGrid {
public:
    // Cells a cast may cover before it is left to the tree.
    static constexpr int kMostCastCells = 64;
    // Cells a collider may cover before it is tested by every cast instead
    // (a floor, a wall, a collider at infinity).
    static constexpr int kMostColliderCells = 16;

    int insert(const Aabb& bounds, int userData);
    void remove(int proxy);
    void move(int proxy, const Aabb& bounds);

    int colliderCount() const { return live_; }
    // The side of a cell (as of the last cast; 0 before any).
    float cellSize() const { return cellSize_; }

    // Visits the colliders whose boxes a ray (or, with `grow`, a box of those
    // half extents swept along it) meets within maxT, in order of where the
    // cast enters their boxes and, at the same entry, the lower proxy first. visit(userData, maxT) returns the new maxT, the best hit so far:
    // colliders entered beyond it are not visited. Returns false, visiting
    // nothing, when the cast reaches over more than kMostCastCells cells.
    template <class Visit>
    bool cast(const RaySegment& ray, const Vec3& grow, float maxT, Visit&& visit) const;

private:
    struct CellRange {
        int x0 = 0, z0 = 0, x1 = -1, z1 = -1;  // inclusive; empty when x1 < x0
        bool contains(const CellRange& r) const { return x0 <= r.x0 && z0 <= r.z0 && r.x1 <= x1 && r.z1 <= z1; }
        int cells() const { return (x1 - x0 + 1) * (z1 - z0 + 1); }
    };
    struct Candidate {
        float enter = 0.0f;
        int proxy = 0;
    };

    void layOut() const;
    // The cells under a cast from its start to maxT; false when they are too
    // many (or without end).
    bool castRange(const RaySegment& ray, const Vec3& grow, float maxT, CellRange& range) const;
    // The cells a box covers, clamped to the grid; `wide` when that is more than
    // kMostColliderCells or the box is not finite.
    CellRange rangeOf(const Aabb& box, bool& wide) const;
    int column(float x) const;
    int row(float z) const;
    void file(int proxy) const;
    void unfile(int proxy) const;

    // Per proxy: the collider's box (a hair larger, so that rounding in the
    // entry test never puts a collider beyond a hit it would give), what it
    // stands for, and where it is filed. Kept in separate arrays so that the
    // cast's entry tests read boxes alone.
    std::vector<Aabb> boxes_;
    std::vector<int> userData_;
    std::vector<std::uint8_t> isLive_;
    int live_ = 0;
    std::vector<int> freeProxies_;

    // Per proxy, while filed under cells: those cells, and the ground they
    // cover a hair inside its edges (without end at the grid's border), which
    // a move checks the box against before working out any cell.
    struct Ground {
        float x0 = 0.0f, z0 = 0.0f, x1 = -1.0f, z1 = -1.0f;
    };
    mutable std::vector<CellRange> filed_;  // empty while wide or unfiled
    mutable std::vector<Ground> filedGround_;
    mutable std::vector<std::uint8_t> wide_;       // per proxy: in wideProxies_
    mutable std::vector<std::vector<int>> cells_;  // columns_ x rows_, row-major
    mutable std::vector<int> wideProxies_;
    mutable float cellSize_ = 0.0f;
    mutable float originX_ = 0.0f, originZ_ = 0.0f;
    mutable int columns_ = 0, rows_ = 0;
    mutable int liveAtLayOut_ = 0;
    mutable bool laidOut_ = false;

    // A cast's scratch: which proxies it has seen (by the cast's number) and
    // what it will visit.
    mutable std::vector<std::uint32_t> seen_;
    mutable std::uint32_t castNumber_ = 0;
    mutable std::vector<Candidate> candidates_;
};

template <class Visit>
bool ColliderGrid::cast(const RaySegment& ray, const Vec3& grow, float maxT, Visit&& visit) const {
    if (!laidOut_ || live_ > 2 * liveAtLayOut_ + 8 || 2 * live_ + 8 < liveAtLayOut_) layOut();
    CellRange range;
    if (!castRange(ray, grow, maxT, range)) return false;

    if (++castNumber_ == 0) {
        std::fill(seen_.begin(), seen_.end(), 0u);
        castNumber_ = 1;
    }
    candidates_.clear();
    auto consider = [&](int proxy) {
        if (seen_[static_cast<std::size_t>(proxy)] == castNumber_) return;
        seen_[static_cast<std::size_t>(proxy)] = castNumber_;
        const float t = ray.enter(boxes_[static_cast<std::size_t>(proxy)], grow, maxT);
        if (t != kInfinity) candidates_.push_back({t, proxy});
    };
    for (int z = range.z0; z <= range.z1; ++z) {
        for (int x = range.x0; x <= range.x1; ++x) {
            for (int proxy :
                 cells_[static_cast<std::size_t>(z) * static_cast<std::size_t>(columns_) + static_cast<std::size_t>(x)]) {
                consider(proxy);
            }
        }
    }
    for (int proxy : wideProxies_) consider(proxy);
    std::sort(candidates_.begin(), candidates_.end(), [](const Candidate& a, const Candidate& b) {
        return a.enter < b.enter || (a.enter == b.enter && a.proxy < b.proxy);
    });
    for (const Candidate& c : candidates_) {
        if (c.enter > maxT) break;
        maxT = visit(userData_[static_cast<std::size_t>(c.proxy)], maxT);
    }
    return true;
}

}  // namespace engine

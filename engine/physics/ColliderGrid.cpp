// ColliderGrid.cpp: laying the grid out, filing colliders under cells, and the cells under a cast.
#include "engine/physics/ColliderGrid.h"

#include <cassert>
#include <cmath>
#include <limits>

namespace engine {

namespace {

// Rounding in the entry test must never place a collider's box beyond a hit on
// the collider itself; this much, far below anything the game tells apart,
// keeps the test on the safe side.
Aabb withMargin(const Aabb& bounds) {
    const float magnitude = std::max({std::abs(bounds.min.x), std::abs(bounds.min.y), std::abs(bounds.min.z),
                                      std::abs(bounds.max.x), std::abs(bounds.max.y), std::abs(bounds.max.z)});
    return bounds.expanded(Vec3(1e-4f + 1e-5f * magnitude));
}

bool isFinite(const Aabb& b) {
    return std::isfinite(b.min.x) && std::isfinite(b.min.y) && std::isfinite(b.min.z) && std::isfinite(b.max.x) &&
           std::isfinite(b.max.y) && std::isfinite(b.max.z);
}

// A box the layout can measure: finite, and its width and centre finite too.
// Corners past half the float range (1.7e38) are finite while their sum, and
// so the centre, is not; such a box is laid out as one at infinity would be.
bool isMeasurable(const Aabb& b) {
    if (!isFinite(b)) return false;
    const Vec3 width = b.max - b.min;
    const Vec3 centre = b.center();
    return std::isfinite(width.x) && std::isfinite(width.z) && std::isfinite(centre.x) && std::isfinite(centre.z);
}

// How far beyond its box a collider is filed, in cells: a sway smaller than
// this leaves it where it is.
constexpr float kFilingSlack = 0.25f;

}  // namespace

int ColliderGrid::insert(const Aabb& bounds, int userData) {
    int proxy = 0;
    if (freeProxies_.empty()) {
        proxy = static_cast<int>(boxes_.size());
        boxes_.emplace_back();
        userData_.push_back(-1);
        isLive_.push_back(0);
        filed_.emplace_back();
        filedGround_.emplace_back();
        wide_.push_back(0);
        seen_.push_back(0);
    } else {
        proxy = freeProxies_.back();
        freeProxies_.pop_back();
    }
    const auto i = static_cast<std::size_t>(proxy);
    boxes_[i] = withMargin(bounds);
    userData_[i] = userData;
    isLive_[i] = 1;
    filed_[i] = CellRange{};
    filedGround_[i] = Ground{};
    wide_[i] = 0;
    ++live_;
    if (laidOut_) file(proxy);
    return proxy;
}

void ColliderGrid::remove(int proxy) {
    const auto i = static_cast<std::size_t>(proxy);
    assert(isLive_[i]);
    if (laidOut_) unfile(proxy);
    isLive_[i] = 0;
    userData_[i] = -1;
    --live_;
    freeProxies_.push_back(proxy);
}

void ColliderGrid::move(int proxy, const Aabb& bounds) {
    const auto i = static_cast<std::size_t>(proxy);
    const Aabb& box = boxes_[i] = withMargin(bounds);
    if (!laidOut_) return;
    const Ground& g = filedGround_[i];
    if (g.x0 <= box.min.x && g.z0 <= box.min.z && box.max.x <= g.x1 && box.max.z <= g.z1) return;
    bool wide = false;
    const CellRange now = rangeOf(boxes_[i], wide);
    if (wide ? wide_[i] != 0 : (wide_[i] == 0 && filed_[i].contains(now))) return;
    unfile(proxy);
    file(proxy);
}

int ColliderGrid::column(float x) const {
    const float at = (x - originX_) / cellSize_;
    if (!(at >= 0.0f)) return 0;
    return at >= static_cast<float>(columns_ - 1) ? columns_ - 1 : static_cast<int>(at);
}

int ColliderGrid::row(float z) const {
    const float at = (z - originZ_) / cellSize_;
    if (!(at >= 0.0f)) return 0;
    return at >= static_cast<float>(rows_ - 1) ? rows_ - 1 : static_cast<int>(at);
}

ColliderGrid::CellRange ColliderGrid::rangeOf(const Aabb& box, bool& wide) const {
    CellRange r{column(box.min.x), row(box.min.z), column(box.max.x), row(box.max.z)};
    wide = !isFinite(box) || r.x1 < r.x0 || r.z1 < r.z0 || r.cells() > kMostColliderCells;
    return r;
}

bool ColliderGrid::castRange(const RaySegment& ray, const Vec3& grow, float maxT, CellRange& range) const {
    // Straight up or down, a cast stays over the ground where it starts however far it goes.
    const bool vertical = ray.direction.x == 0.0f && ray.direction.z == 0.0f;
    const float reach = vertical ? 0.0f : maxT;
    const Vec3 end = ray.origin + ray.direction * reach;
    const Aabb ground{glm::min(ray.origin, end) - grow, glm::max(ray.origin, end) + grow};
    if (!isFinite(ground)) return false;
    range = CellRange{column(ground.min.x), row(ground.min.z), column(ground.max.x), row(ground.max.z)};
    return range.cells() <= kMostCastCells;
}

void ColliderGrid::file(int proxy) const {
    const auto i = static_cast<std::size_t>(proxy);
    const Aabb& box = boxes_[i];
    const Vec3 slack(kFilingSlack * cellSize_, 0.0f, kFilingSlack * cellSize_);
    bool wide = false;
    CellRange r = rangeOf(box.expanded(slack), wide);
    // A collider a little too wide with the slack may still fit without it.
    if (wide && isFinite(box)) r = rangeOf(box, wide);
    if (wide) {
        wide_[i] = 1;
        filed_[i] = CellRange{};
        filedGround_[i] = Ground{};
        wideProxies_.push_back(proxy);
        return;
    }
    wide_[i] = 0;
    filed_[i] = r;
    // A hair inside the cells' edges, so that rounding where a box meets an
    // edge always takes the full check.
    const float inset = 1e-3f * cellSize_;
    Ground& g = filedGround_[i];
    g.x0 = r.x0 == 0 ? -kInfinity : originX_ + static_cast<float>(r.x0) * cellSize_ + inset;
    g.z0 = r.z0 == 0 ? -kInfinity : originZ_ + static_cast<float>(r.z0) * cellSize_ + inset;
    g.x1 = r.x1 == columns_ - 1 ? kInfinity : originX_ + static_cast<float>(r.x1 + 1) * cellSize_ - inset;
    g.z1 = r.z1 == rows_ - 1 ? kInfinity : originZ_ + static_cast<float>(r.z1 + 1) * cellSize_ - inset;
    for (int z = r.z0; z <= r.z1; ++z) {
        for (int x = r.x0; x <= r.x1; ++x) cells_[static_cast<std::size_t>(z * columns_ + x)].push_back(proxy);
    }
}

void ColliderGrid::unfile(int proxy) const {
    auto drop = [proxy](std::vector<int>& list) {
        const auto at = std::find(list.begin(), list.end(), proxy);
        assert(at != list.end());
        *at = list.back();
        list.pop_back();
    };
    const auto i = static_cast<std::size_t>(proxy);
    if (wide_[i]) {
        drop(wideProxies_);
        wide_[i] = 0;
        filedGround_[i] = Ground{};
        return;
    }
    const CellRange r = filed_[i];
    for (int z = r.z0; z <= r.z1; ++z) {
        for (int x = r.x0; x <= r.x1; ++x) drop(cells_[static_cast<std::size_t>(z * columns_ + x)]);
    }
    filed_[i] = CellRange{};
    filedGround_[i] = Ground{};
}

void ColliderGrid::layOut() const {
    // The cell: the median collider's width on the ground, so that a cast the
    // size of a collider covers a few cells and a cell lists a few colliders.
    // The extent: the colliders' centres; boxes beyond it land in the border.
    std::vector<float> widths;
    widths.reserve(static_cast<std::size_t>(live_));
    Aabb centres = Aabb::empty();
    for (std::size_t i = 0; i < boxes_.size(); ++i) {
        if (!isLive_[i] || !isMeasurable(boxes_[i])) continue;
        const Aabb& b = boxes_[i];
        widths.push_back(std::max(b.max.x - b.min.x, b.max.z - b.min.z));
        centres.include(b.center());
    }
    float cell = 1.0f;
    if (!widths.empty()) {
        auto middle = widths.begin() + static_cast<std::ptrdiff_t>(widths.size() / 2);
        std::nth_element(widths.begin(), middle, widths.end());
        cell = std::max(*middle, 1e-3f);
    } else {
        centres = Aabb{};
    }
    // In doubles: centres at both ends of the float range lie further apart
    // than a float holds, and a cell grown to fit them can pass its largest value.
    const double spanX = static_cast<double>(centres.max.x) - centres.min.x;
    const double spanZ = static_cast<double>(centres.max.z) - centres.min.z;
    // No more cells than a few per collider, however scattered they are.
    const double mostCells = 4.0 * static_cast<double>(live_) + 16.0;
    auto cellsFor = [&](double size) { return (std::floor(spanX / size) + 1.0) * (std::floor(spanZ / size) + 1.0); };
    double size = cell;
    while (cellsFor(size) > mostCells) size *= 1.5;
    cellSize_ = static_cast<float>(std::min(size, static_cast<double>(std::numeric_limits<float>::max())));
    originX_ = centres.min.x;
    originZ_ = centres.min.z;
    columns_ = static_cast<int>(std::floor(spanX / cellSize_)) + 1;
    rows_ = static_cast<int>(std::floor(spanZ / cellSize_)) + 1;
    for (std::vector<int>& list : cells_) list.clear();
    cells_.resize(static_cast<std::size_t>(columns_) * static_cast<std::size_t>(rows_));
    wideProxies_.clear();
    laidOut_ = true;
    liveAtLayOut_ = live_;
    for (std::size_t i = 0; i < boxes_.size(); ++i) {
        if (isLive_[i]) file(static_cast<int>(i));
    }
}

}  // namespace engine

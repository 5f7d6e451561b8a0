// SplinePath.cpp: centripetal Catmull-Rom segments and the arc-length table.
#include "engine/motion/SplinePath.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/motion/PathFollower.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace engine {

namespace {

constexpr float kSamePointDistance = 1e-5f;

double clampPercent(double percent) {
    if (!(percent > 0.0)) return 0.0;  // also not a number
    return percent < 1.0 ? percent : 1.0;
}

}  // namespace

SplinePath::~SplinePath() { forgetFollowers(); }

void SplinePath::onDestroy() { forgetFollowers(); }

void SplinePath::forgetFollowers() {
    for (PathFollower* f : followers_) {
        f->bound_ = nullptr;
        if (f->path == this) f->path = nullptr;
    }
    followers_.clear();
}

void SplinePath::update() {
    rebuildIfChanged();
    const std::uint64_t stamp = transform().changeStamp();
    if (stamp == followedStamp_ && pointsVersion_ == followedVersion_) return;
    followedStamp_ = stamp;
    followedVersion_ = pointsVersion_;
    // By index: placing moves objects, never binds or unbinds a follower.
    for (std::size_t i = 0; i < followers_.size(); ++i) followers_[i]->place();
}

void SplinePath::rebuildIfChanged() const {
    // Compared by contents, as bytes: scene data and game code may write
    // `points` directly, and followers ask for every glide's every step.
    if (built_ && builtFrom_.size() == points.size() &&
        std::memcmp(builtFrom_.data(), points.data(), points.size() * sizeof(Vec3)) == 0) {
        return;
    }
    built_ = true;
    ++pointsVersion_;
    builtFrom_ = points;
    distinct_.clear();
    for (const Vec3& p : points) {
        if (distinct_.empty() || glm::length(p - distinct_.back()) > kSamePointDistance) distinct_.push_back(p);
    }
    segments_.clear();
    table_.clear();
    const std::size_t n = distinct_.size();
    if (n < 2) return;

    // The ends continue straight: mirror the neighbour through the end point.
    auto control = [this, n](std::ptrdiff_t i) -> Vec3 {
        if (i < 0) return 2.0f * distinct_[0] - distinct_[1];
        if (i >= static_cast<std::ptrdiff_t>(n)) return 2.0f * distinct_[n - 1] - distinct_[n - 2];
        return distinct_[static_cast<std::size_t>(i)];
    };
    for (std::size_t i = 0; i + 1 < n; ++i) {
        const auto k = static_cast<std::ptrdiff_t>(i);
        const Vec3 p0 = control(k - 1), p1 = control(k), p2 = control(k + 1), p3 = control(k + 2);
        // Centripetal knots: the square root of each chord's length.
        const float t01 = std::sqrt(glm::length(p1 - p0));
        const float t12 = std::sqrt(glm::length(p2 - p1));
        const float t23 = std::sqrt(glm::length(p3 - p2));
        // Tangents at p1 and p2 of the non-uniform curve, for a segment running s in 0..1.
        const Vec3 m1 = ((p1 - p0) / t01 - (p2 - p0) / (t01 + t12) + (p2 - p1) / t12) * t12;
        const Vec3 m2 = ((p2 - p1) / t12 - (p3 - p1) / (t12 + t23) + (p3 - p2) / t23) * t12;
        Segment s;
        s.a = 2.0f * (p1 - p2) + m1 + m2;
        s.b = -3.0f * (p1 - p2) - 2.0f * m1 - m2;
        s.c = m1;
        s.d = p1;
        segments_.push_back(s);
    }
    float chords = 0.0f;
    for (std::size_t i = 0; i + 1 < n; ++i) chords += glm::length(distinct_[i + 1] - distinct_[i]);
    table_.push_back(Sample{0.0f, 0, 0.0f});
    float length = 0.0f;
    for (std::size_t i = 0; i < segments_.size(); ++i) {
        const Segment& seg = segments_[i];
        const float share = glm::length(distinct_[i + 1] - distinct_[i]) / chords;
        const int samples = std::max(8, static_cast<int>(std::ceil(share * kTableSamples)));
        Vec3 previous = seg.d;
        for (int j = 1; j <= samples; ++j) {
            const float s = static_cast<float>(j) / static_cast<float>(samples);
            const Vec3 p = seg.at(s);
            length += glm::length(p - previous);
            table_.push_back(Sample{length, static_cast<std::uint32_t>(i), s});
            previous = p;
        }
    }
    index_.assign(kIndexStretches + 1, static_cast<std::uint32_t>(table_.size()));
    std::size_t at = 1;
    for (int k = 0; k <= kIndexStretches; ++k) {
        const float from = length * static_cast<float>(k) / static_cast<float>(kIndexStretches);
        while (at < table_.size() && table_[at].length < from) ++at;
        index_[static_cast<std::size_t>(k)] = static_cast<std::uint32_t>(at);
    }
}

float SplinePath::localLength() const {
    rebuildIfChanged();
    return table_.empty() ? 0.0f : table_.back().length;
}

Vec3 SplinePath::localPointAt(double percent) const {
    rebuildIfChanged();
    return builtPointAt(percent);
}

Vec3 SplinePath::builtPointAt(double percent) const {
    if (distinct_.empty()) return Vec3(0.0f);
    if (segments_.empty()) return distinct_.front();
    const float total = table_.back().length;
    const float distance = static_cast<float>(clampPercent(percent)) * total;
    // The first sample at or beyond the distance; between it and the one before,
    // the parameter is taken as linear in length. The index gives a sample near
    // it; the steps either way make it exactly the first, whatever the rounding.
    const float share = total > 0.0f ? distance / total : 0.0f;
    const auto stretch = static_cast<std::size_t>(std::min(std::max(share, 0.0f), 1.0f) * kIndexStretches);
    std::size_t at = index_[std::min<std::size_t>(stretch, kIndexStretches)];
    while (at > 1 && table_[at - 1].length >= distance) --at;
    while (at < table_.size() && table_[at].length < distance) ++at;
    if (at == table_.size()) return segments_.back().at(1.0f);
    const auto it = table_.begin() + static_cast<std::ptrdiff_t>(at);
    const Sample& after = *it;
    const Sample& before = *(it - 1);
    const float span = after.length - before.length;
    const float within = span > 0.0f ? (distance - before.length) / span : 0.0f;
    // The sample before may end the previous segment (s = 1): it starts this one at s = 0.
    const float fromS = before.segment == after.segment ? before.s : 0.0f;
    return segments_[after.segment].at(fromS + (after.s - fromS) * within);
}

Vec3 SplinePath::pointAt(double percent) const { return transform().transformPoint(localPointAt(percent)); }

Vec3 SplinePath::builtWorldPointAt(double percent) const { return transform().transformPoint(builtPointAt(percent)); }

}  // namespace engine

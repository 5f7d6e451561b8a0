// SplinePath.h: a smooth curve through control points, measured by arc length, for followers to stand on.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"

#include <cstdint>
#include <vector>

namespace engine {

class PathFollower;

// A centripetal Catmull-Rom curve through `points` (local to the object): it
// passes through every point, never loops or cusps between close points, and
// its ends continue straight. Positions are asked for by percentage of the
// curve's length (0 the first point, 1 the last), through a table of the arc
// length built on first use and rebuilt whenever the points change; an index
// over the length finds the table's entry in a step or two.
// Consecutive points that coincide count once; one point is a curve of length
// zero; no point at all places everything at the object's origin.
// Once a frame the path looks whether its object moved or its points changed,
// and if so places every follower bound to it again.
class SplinePath : public Component {
public:
    SplinePath() = default;
    ~SplinePath() override;

    std::vector<Vec3> points;  // scene data: "points"

    // The point at a percentage of the length (clamped to 0..1), local to the object.
    Vec3 localPointAt(double percent) const;
    // The same in world space.
    Vec3 pointAt(double percent) const;
    // The curve's length in local units.
    float localLength() const;

protected:
    void update() override;
    void onDestroy() override;

private:
    friend class PathFollower;

    struct Segment {  // p(s) = ((a s + b) s + c) s + d, s in 0..1
        Vec3 a, b, c, d;
        Vec3 at(float s) const { return ((a * s + b) * s + c) * s + d; }
    };
    // The arc-length table: about this many samples over the whole curve,
    // shared among the segments by their lengths, so that each sample spans a
    // similar stretch and taking the parameter as linear within it is exact to
    // well under a percent of a step.
    static constexpr int kTableSamples = 2048;
    struct Sample {
        float length = 0.0f;  // arc length from the start to this sample
        std::uint32_t segment = 0;
        float s = 0.0f;
    };

    // Per stretch of length (the curve cut into kTableSamples equal ones), the
    // first sample at or beyond its start.
    static constexpr int kIndexStretches = kTableSamples;

    void rebuildIfChanged() const;
    // localPointAt and pointAt once rebuildIfChanged has run.
    Vec3 builtPointAt(double percent) const;
    Vec3 builtWorldPointAt(double percent) const;
    void forgetFollowers();

    mutable std::vector<Vec3> builtFrom_;
    mutable bool built_ = false;
    mutable std::uint64_t pointsVersion_ = 0;  // counts the rebuilds, so followers tell a changed curve
    mutable std::vector<Vec3> distinct_;
    mutable std::vector<Segment> segments_;
    mutable std::vector<Sample> table_;
    mutable std::vector<std::uint32_t> index_;
    std::vector<PathFollower*> followers_;  // bound followers, told when this path goes
    // What the followers were last placed along.
    std::uint64_t followedStamp_ = 0;
    std::uint64_t followedVersion_ = 0;
};

}  // namespace engine

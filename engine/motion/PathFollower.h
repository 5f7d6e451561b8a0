// PathFollower.h: places its object at a percentage along a SplinePath.
#pragma once

#include "engine/core/Component.h"

#include <cstdint>

namespace engine {

class SplinePath;

// Stands its object on a path: setPercent() moves the object's world position
// to that point of the path (rotation and scale are left alone). While the
// component is disabled, or its object inactive, it records the percentage but
// moves nothing; when it is enabled again it goes to the recorded percentage.
// While enabled it also follows the path when the path's object moves or its
// points change: the path looks once a frame and places every follower bound
// to it (a queue of thousands would otherwise look thousands of times). If the
// path goes away first, the follower is left unbound. `path` set directly
// (scene data does) binds at the next awake, enable, setPath or setPercent.
class PathFollower final : public Component {
public:
    PathFollower() = default;
    ~PathFollower() override;

    SplinePath* path = nullptr;  // scene data: "path"
    float startPercent = 0.0f;   // scene data: "percent", where it stands when it wakes

    // Binds to a path (nullptr: none) and stands on it at the current percentage.
    void setPath(SplinePath* newPath);
    // Clamped to 0..1 (not a number counts as 0).
    void setPercent(double percent);
    double percent() const { return percent_; }

protected:
    void awake() override;
    void onEnable() override;
    void onDestroy() override;

private:
    friend class SplinePath;

    void bind();
    void unbind();
    void place();

    SplinePath* bound_ = nullptr;
    double percent_ = 0.0;
    // What the object was last placed from: a place that would put it exactly
    // where it stands (a glide of a customer far back in the queue, whose
    // percentage stays clamped at 0) is skipped.
    bool placed_ = false;
    double placedPercent_ = 0.0;
    std::uint64_t placedPathStamp_ = 0;
    std::uint64_t placedPointsVersion_ = 0;
    std::uint64_t placedOwnStamp_ = 0;
};

}  // namespace engine

// PathFollower.cpp: binding to a path and standing on it.
#include "engine/motion/PathFollower.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/motion/SplinePath.h"

#include <algorithm>

namespace engine {

namespace {

// Keeps an object standing at a fraction of a path. The public path member is the wish and bound_
// is the path whose followers_ list holds this object; bind() brings the second in line with the
// first, and place() then moves the object. The setters, onEnable() and update() bind before they
// place, so a plain write to path takes effect at the next of these calls.
double clampPercent(double value) {
    if (!(value > 0.0)) return 0.0;  // also not a number
    return value < 1.0 ? value : 1.0;
}

}  // namespace

PathFollower::~PathFollower() { unbind(); }

void PathFollower::bind() {
    if (path == bound_) return;
    unbind();
    if (path) {
        path->followers_.push_back(this);
        bound_ = path;
        placed_ = false;
    }
}

void PathFollower::unbind() {
    if (!bound_) return;
    auto& list = bound_->followers_;
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
    bound_ = nullptr;
}

void PathFollower::setPath(SplinePath* newPath) {
    path = newPath;
    bind();
    place();
}

void PathFollower::setPercent(double value) {
    percent_ = clampPercent(value);
    bind();
    place();
}

void PathFollower::place() {
    if (!bound_ || isRemoved() || !isActiveAndEnabled()) return;
    bound_->rebuildIfChanged();
    Transform& own = gameObject().transform();
    // The same percentage of the same curve in the same place, and nothing moved
    // this object since: setting the position again would give the very same one.
    if (placed_ && placedPercent_ == percent_ && placedPointsVersion_ == bound_->pointsVersion_ &&
        placedPathStamp_ == bound_->transform().changeStamp() && placedOwnStamp_ == own.changeStamp()) {
        return;
    }
    own.setPosition(bound_->builtWorldPointAt(percent_));
    placed_ = true;
    placedPercent_ = percent_;
    placedPointsVersion_ = bound_->pointsVersion_;
    placedPathStamp_ = bound_->transform().changeStamp();
    placedOwnStamp_ = own.changeStamp();
}

void PathFollower::awake() {
    percent_ = clampPercent(startPercent);
    // Only binds; the first placing is left to onEnable().
    bind();
}

void PathFollower::onEnable() {
    bind();
    place();
}

void PathFollower::onDestroy() { unbind(); }

}  // namespace engine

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
        // A stamp taken from the previous path says nothing about the new one.
        placedPathStamp_ = 0;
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
    gameObject().transform().setPosition(bound_->pointAt(percent_));
    // Read after pointAt, which brought the path's transform and table up to date.
    placedPathStamp_ = bound_->transform().changeStamp();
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

void PathFollower::update() {
    bind();
    if (!bound_) return;
    const bool pathMoved = bound_->transform().changeStamp() != placedPathStamp_;
    // Catches edited points, which need not change the path's transform stamp.
    const bool pointsChanged = bound_->builtFrom_ != bound_->points;
    if (pathMoved || pointsChanged) place();
}

void PathFollower::onDestroy() { unbind(); }

}  // namespace engine

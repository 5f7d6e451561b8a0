// Poses.cpp: the bob, crouch-and-leap and seated poses.
#include "render/Poses.h"

#include "engine/render/Animator.h"
#include "engine/render/FigureParameters.h"

#include <algorithm>
#include <cmath>

namespace render {

namespace {

constexpr float kTau = 6.2831853f;

float smooth01(float x) {
    const float t = std::clamp(x, 0.0f, 1.0f);
    return t * t * (3.0f - 2.0f * t);
}

}  // namespace

engine::Mat4 Pose::matrix() const {
    const float lean = leanDegrees * engine::kDegToRad;
    const float c = std::cos(lean), s = std::sin(lean);
    // translate * rotate(Z) * scale, written out: one per animated figure per frame.
    engine::Mat4 m(1.0f);
    m[0] = engine::Vec4(c * scale.x, s * scale.x, 0.0f, 0.0f);
    m[1] = engine::Vec4(-s * scale.y, c * scale.y, 0.0f, 0.0f);
    m[2] = engine::Vec4(0.0f, 0.0f, scale.z, 0.0f);
    m[3] = engine::Vec4(offset, 1.0f);
    return m;
}

Pose figurePose(const PoseInput& in) {
    Pose pose;
    const float t = in.time + in.phase * 3.0f;
    if (in.state == engine::figure::valueOf(engine::figure::State::Jumping)) {
        // A quick crouch, then stretched in the air for the rest of the leap.
        constexpr float kCrouch = 0.08f;
        if (in.sinceChange < kCrouch) {
            const float k = smooth01(in.sinceChange / kCrouch);
            pose.scale = {1.0f + 0.14f * k, 1.0f - 0.28f * k, 1.0f + 0.14f * k};
        } else {
            const float k = 1.0f - smooth01((in.sinceChange - kCrouch) / 0.3f);
            pose.scale = {1.0f - 0.08f * k, 1.0f + 0.16f * k, 1.0f - 0.08f * k};
        }
        return pose;
    }
    if (in.state == engine::figure::valueOf(engine::figure::State::Seated)) {
        // Seated: lower and a little squat, settling in over a fifth of a second,
        // with a slow sway so a full raft still looks alive.
        const float k = smooth01(in.sinceChange / 0.2f);
        pose.offset.y = -0.12f * k;
        pose.scale = {1.0f + 0.06f * k, 1.0f - 0.18f * k, 1.0f + 0.06f * k};
        pose.leanDegrees = 3.0f * std::sin(t * kTau * 0.4f) * k;
        return pose;
    }
    if (in.moving) {
        // Waddling along the queue: little hops, leaning from foot to foot.
        const float step = std::sin(t * kTau * 3.2f);
        pose.offset.y = 0.07f * std::abs(step);
        pose.leanDegrees = 7.0f * step;
        return pose;
    }
    // Standing: breathing.
    const float breath = std::sin(t * kTau * 0.7f);
    pose.scale = {1.0f - 0.012f * breath, 1.0f + 0.025f * breath, 1.0f - 0.012f * breath};
    return pose;
}

float floatingTextLift(float time, float phase) { return 0.1f * std::sin((time / 1.4f + phase) * kTau); }

PoseInput PoseTracker::observe(const engine::Animator& animator, double time, std::int64_t frame) {
    auto [it, fresh] = entries_.try_emplace(&animator);
    Entry& e = it->second;
    // Which parameters the controller declares is asked once a second, not
    // every frame: reading one it lacks would warn, and asking costs a lookup.
    if (fresh || frame - e.declaredCheckedFrame >= 60) {
        e.hasMoving = animator.hasBool(engine::figure::kIsMoving);
        e.hasState = animator.hasInteger(engine::figure::kState);
        e.declaredCheckedFrame = frame;
    }
    PoseInput in;
    in.moving = e.hasMoving && animator.getBool(engine::figure::kIsMoving);
    in.state = e.hasState ? animator.getInteger(engine::figure::kState) : 0;
    in.time = static_cast<float>(time);
    if (fresh) {
        // A steady phase per figure, spread by the golden ratio in the order
        // figures are first seen, so the same run always gives the same picture.
        const std::uint32_t spread = figuresSeen_++ * 2654435769u;
        e.phase = static_cast<float>(spread >> 8) / 16777216.0f;
    }
    in.phase = e.phase;

    if (fresh || e.moving != in.moving || e.state != in.state) {
        // A figure first seen is taken as having just entered its state.
        e.moving = in.moving;
        e.state = in.state;
        e.changedAt = time;
    }
    e.seenFrame = frame;
    in.sinceChange = static_cast<float>(time - e.changedAt);
    return in;
}

void PoseTracker::forgetUnseen(std::int64_t frame) {
    for (auto it = entries_.begin(); it != entries_.end();) {
        it = frame - it->second.seenFrame > 2 ? entries_.erase(it) : std::next(it);
    }
}

}  // namespace render

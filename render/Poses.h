// Poses.h: procedural motion for animated figures, driven by their Animator's parameters.
#pragma once

#include "engine/core/Math.h"

#include <cstdint>
#include <unordered_map>

namespace engine {
class Animator;
}

namespace render {

// What a figure is doing, as its Animator says (engine/render/FigureParameters.h):
// gliding along the queue or not, and its state (standing, jumping onto a raft, seated).
struct PoseInput {
    bool moving = false;
    std::int32_t state = 0;
    float sinceChange = 0.0f;  // seconds since either parameter last changed
    float time = 0.0f;         // the game clock
    float phase = 0.0f;        // 0..1, so a crowd does not move in step
};

// A squash-and-stretch pose about the figure's feet (its object's origin).
struct Pose {
    engine::Vec3 offset{0.0f};
    engine::Vec3 scale{1.0f};
    float leanDegrees = 0.0f;  // about the figure's forward axis

    engine::Mat4 matrix() const;
};

Pose figurePose(const PoseInput& input);

// How far text carried by a figure (the question mark over a hidden customer)
// floats above its place at a time.
float floatingTextLift(float time, float phase);

// Remembers when each Animator's parameters last changed, so poses can play
// from the moment a state began. Call observe() once a frame for every
// animator on screen; animators not seen for a while are forgotten.
class PoseTracker {
public:
    PoseInput observe(const engine::Animator& animator, double time, std::int64_t frame);
    void forgetUnseen(std::int64_t frame);
    std::size_t tracked() const { return entries_.size(); }

private:
    struct Entry {
        bool moving = false;
        std::int32_t state = 0;
        double changedAt = 0.0;
        std::int64_t seenFrame = 0;
        std::int64_t declaredCheckedFrame = 0;
        bool hasMoving = false;
        bool hasState = false;
        float phase = 0.0f;
    };
    std::unordered_map<const engine::Animator*, Entry> entries_;
    std::uint32_t figuresSeen_ = 0;
};

}  // namespace render

// Customer.h: one customer in the queue: its place on the path, the glide forward, the reveal at the head.
#pragma once

#include "engine/core/Component.h"
#include "engine/motion/TweenHandle.h"

#include <cstdint>

namespace engine {
class Animator;
class GameObject;
class MeshRenderer;
class SkinnedMeshRenderer;
}  // namespace engine

namespace raftline {

// Customers stand on the queue's path in the order of their sibling index under
// the customer parent (index 0, the head, nearest the path's end). A hidden
// customer shows grey with a question mark until it reaches the head.
class Customer final : public engine::Component {
public:
    engine::GameObject* WaterSplashVFX = nullptr;
    engine::GameObject* JumpVFX = nullptr;
    engine::GameObject* QuestionMarkObject = nullptr;
    engine::GameObject* ColorEnableVFX = nullptr;
    engine::SkinnedMeshRenderer* primaryMesh = nullptr;
    engine::MeshRenderer* primaryHeadMesh = nullptr;

    void MoveToPositition(bool forcedSet);
    // The same, for a caller that knows the customer's sibling index: finding it
    // walks the queue, and a queue of thousands moves every customer at each boarding.
    void MoveToPositition(bool forcedSet, std::int32_t index);
    void ForceDisabled();
    void DisableQueeing();

    bool isHidden() const { return isDisabled; }
    // On the path, at its very start (where every place past the start clamps).
    bool StandsAtThePathStart() const;
    std::int32_t placedIndex() const { return previousIndex; }

    // The place on the path of queue index i: 0.99 - 0.03 i, in single precision.
    static float PathPercentFor(std::int32_t index);
    static constexpr float kGlideSeconds = 0.18f;
    static constexpr float kHeadOutlineWidth = 2.6f;

protected:
    void start() override;

private:
    std::int32_t previousIndex = -1;
    engine::TweenHandle splineMovementTween;
    engine::Animator* animator = nullptr;
    // "Disabled" here means hidden: the customer's colour is not shown until
    // it is revealed. Read it through isHidden().
    bool isDisabled = false;
};

}  // namespace raftline

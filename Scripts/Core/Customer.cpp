// Customer.cpp: placing, gliding, hiding and revealing a queued customer.
#include "Scripts/Core/Customer.h"

#include "Scripts/ColorChanger.h"
#include "Scripts/Core/DockManager.h"
#include "Scripts/Core/EffectTint.h"
#include "Scripts/Core/LevelComponents.h"
#include "Scripts/Managers/SoundManager.h"
#include "engine/core/World.h"
#include "engine/core/GameObject.h"
#include "engine/motion/TweenScheduler.h"
#include "engine/motion/PathFollower.h"
#include "engine/render/Animator.h"
#include "engine/render/FigureParameters.h"
#include "engine/render/MaterialProperties.h"
#include "engine/render/ParticleEffect.h"
#include "engine/render/Renderer.h"

namespace raftline {

namespace {

// The head stands at 0.99 of the path, and each place behind it 0.03 further back.
constexpr float kHeadPercent = 0.99f;
constexpr float kPercentPerPlace = 0.03f;

}  // namespace

// Nothing is clamped here: index 0 gives 0.99, index 10 about 0.69 and index 34 about -0.03.
// MoveQueueForward relies on values at or below 0 to find where the moving part of the queue ends.
float Customer::PathPercentFor(std::int32_t index) {
    const float step = kPercentPerPlace * static_cast<float>(index);  // rounded to single precision before the sum
    return kHeadPercent - step;
}

void Customer::start() {
    if (DockManager* docks = levelComponent<DockManager>(world())) docks->customerParentObject = gameObject().parent();
    animator = gameObject().findInSelfOrActiveDescendants<engine::Animator>();
    // The customer is only recorded at this index, not moved to it, so a later MoveToPositition
    // with the same index returns at once.
    previousIndex = gameObject().siblingIndex();
}

void Customer::MoveToPositition(bool forcedSet) { MoveToPositition(forcedSet, gameObject().siblingIndex()); }

void Customer::MoveToPositition(bool forcedSet, std::int32_t index) {
    // This return also skips the outline and the reveal below, which therefore run only on a
    // change to index 0. Before start() the stored index is -1, so index 0 passes.
    if (index == previousIndex) return;
    engine::PathFollower* follower = gameObject().getComponent<engine::PathFollower>();
    const float target = PathPercentFor(index);
    if (forcedSet) {
        if (follower) follower->setPercent(target);
    } else {
        engine::TweenScheduler& tweens = world().tweens();
        // Boarding steps come about 0.14 seconds apart (0.05 + 0.09) and a glide lasts 0.18, so
        // the last glide is often still running; left alone, two tweens would set the same
        // follower.
        tweens.stop(splineMovementTween);
        // The glide begins where the follower really is, perhaps between two places, so an
        // interrupted move goes on without a jump.
        const float from = follower ? static_cast<float>(follower->percent()) : target;
        if (animator) animator->setBool(engine::figure::kIsMoving, true);
        engine::Animator* anim = animator;
        auto stopWalking = [anim] {
            if (anim) anim->setBool(engine::figure::kIsMoving, false);
        };
        if (from <= 0.0f && target <= 0.0f) {
            // Far back in the queue: the customer stands at the path's start
            // and every place of the glide clamps to it, so only the walking
            // pose is timed. (Stepping those glides was most of a long queue's
            // cost: a boarding moves up every customer behind it.)
            splineMovementTween = tweens.delayedCall(gameObject(), kGlideSeconds, stopWalking);
        } else {
            splineMovementTween = tweens
                                      .value(gameObject(), from, target, kGlideSeconds,
                                             [follower](float p) {
                                                 if (follower) follower->setPercent(p);
                                             })
                                      .ease(engine::Ease::Linear)
                                      .onComplete(stopWalking);
        }
    }
    // The index is stored when the glide begins, not when it ends, so placedIndex() gives the
    // place the customer is heading for.
    previousIndex = index;
    if (index != 0) return;

    if (primaryMesh) primaryMesh->material().setFloat(engine::property::kOutlineWidth, kHeadOutlineWidth);
    if (primaryHeadMesh) primaryHeadMesh->material().setFloat(engine::property::kOutlineWidth, kHeadOutlineWidth);
    if (!isDisabled) return;

    // Cleared before the reveal, so the colour change, effect and sound happen once for each time
    // the customer is hidden.
    isDisabled = false;
    ColorChanger* changer = gameObject().getComponent<ColorChanger>();
    const engine::Color shown = changer ? changer->color : engine::Color{};
    if (changer) changer->ChangeColor(true);
    if (QuestionMarkObject) QuestionMarkObject->setActive(false);
    if (ColorEnableVFX) {
        ColorEnableVFX->setActive(true);
        // Detached from the customer, the effect no longer follows it when it leaves the queue.
        ColorEnableVFX->setParent(nullptr);
        TintEffectAndChildren(ColorEnableVFX, shown);
    }
    SoundManager::PlayCue(world(), SoundManager::Cue::Reveal);
}

bool Customer::StandsAtThePathStart() const {
    const engine::PathFollower* follower = gameObject().getComponent<engine::PathFollower>();
    // The exact comparison works because the follower clamps places before the start to 0. Without
    // a follower the answer is false, so MoveQueueForward does not stop at such a customer.
    return follower && follower->percent() == 0.0;
}

void Customer::ForceDisabled() {
    isDisabled = true;
    // Only the look turns grey; `color` stays, so the docks can still match a hidden customer once
    // it is the head.
    if (ColorChanger* changer = gameObject().getComponent<ColorChanger>()) changer->ForceColorToDisabled();
    if (QuestionMarkObject) QuestionMarkObject->setActive(true);
}

void Customer::DisableQueeing() {
    // The glide's callback holds a raw pointer to the follower, so the tween must stop before the
    // component is removed below.
    world().tweens().stop(splineMovementTween);
    if (engine::PathFollower* follower = gameObject().getComponent<engine::PathFollower>()) {
        follower->setEnabled(false);
        gameObject().removeComponent(*follower);
    }
}

}  // namespace raftline

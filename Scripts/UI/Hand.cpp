// Hand.cpp: following the pointer, and the two punches of a press.
#include "Scripts/UI/Hand.h"

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/motion/TweenScheduler.h"
#include "engine/ui/Canvas.h"

namespace raftline {

namespace {

// The press's look: the hand grows by a third of its rest size and back, while
// its drawing tips a quarter turn about its own right axis and back.
constexpr float kPulseShare = 1.0f / 3.0f;
constexpr float kPulseSeconds = 0.3f;
constexpr int kPulseVibrato = 3;
constexpr float kSwingDegrees = 90.0f;
constexpr float kSwingSeconds = 0.25f;
constexpr int kSwingVibrato = 1;
constexpr float kElasticity = 1.0f;

}  // namespace

void Hand::update() {
    const engine::Input& input = world().input();
    if (uiElement) {
        const engine::Vec2& pointer = input.pointerPosition();
        uiElement->transform().setPosition({pointer.x, pointer.y, 0.0f});
    }
    engine::TweenScheduler& tweens = world().tweens();
    engine::Transform& self = transform();
    engine::GameObject* drawing = gameObject().child(0);
    if (world().paused()) {
        // The settings panel holds every tween still, and a punch held halfway
        // would leave the hand grown and tipped for as long as the panel stays
        // open: it goes back to rest, and presses on the panel start none.
        tweens.rewindTarget(&self);
        if (drawing) tweens.rewindTarget(&drawing->transform());
        return;
    }
    if (input.pointerWentDown()) press(tweens, gameObject());
}

void Hand::press(engine::TweenScheduler& tweens, engine::GameObject& hand) {
    // The rewind comes before the scale is read, so the amplitude is a third of
    // the rest scale and not of a scale that a running punch has grown.
    engine::Transform& self = hand.transform();
    tweens.rewindTarget(&self);
    tweens.punchScale(self, self.localScale() * kPulseShare, kPulseSeconds, kPulseVibrato, kElasticity);

    engine::GameObject* drawing = hand.child(0);
    if (!drawing) return;
    engine::Transform& swing = drawing->transform();
    tweens.rewindTarget(&swing);
    tweens.punchRotation(swing, swing.right() * kSwingDegrees, kSwingSeconds, kSwingVibrato, kElasticity);
}

}  // namespace raftline

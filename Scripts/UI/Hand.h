// Hand.h: the tutorial's drawn hand, which follows the finger and pulses and swings at each press.
#pragma once

#include "engine/core/Component.h"

namespace engine {
class GameObject;
class RectTransform;
class TweenScheduler;
}  // namespace engine

namespace raftline {

// Sits on a user-interface object of a screen-overlay canvas (world positions
// are screen pixels) whose first child is the drawing of the hand. Every frame
// `uiElement` is put under the pointer; on each press the hand's own object
// punches its scale and its first child punches its rotation. Each press
// rewinds the punches still running first, so a quick second tap starts again
// from the rest pose instead of adding to a pose already punched. While the
// game is paused (the settings panel is open) the hand still follows the
// pointer but stands at rest: a punch under way is put back, and presses start none.
class Hand : public engine::Component {
public:
    // The element put under the pointer each frame; may be the hand's own object.
    engine::RectTransform* uiElement = nullptr;

    // One press's look on a hand object: its scale punches and its first child,
    // the drawing, tips. The hint's hand taps with the same motion.
    static void press(engine::TweenScheduler& tweens, engine::GameObject& hand);

protected:
    void update() override;
};

}  // namespace raftline

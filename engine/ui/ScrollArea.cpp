// ScrollArea.cpp: turning drags and wheel notches into a scroll offset kept within the content.
#include "engine/ui/ScrollArea.h"

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"

#include <algorithm>
#include <cmath>

namespace engine {

// Turns the pointer's input into a vertical scroll offset. A press inside the rectangle records
// the pointer position and the offset at that moment, and a later drag is measured from that pair.
// Drag, wheel and content changes all go through setOffset, which clamps to 0..range().
void ScrollArea::setOffset(double offset) { offset_ = std::clamp(offset, 0.0, range()); }

void ScrollArea::setContentHeight(double height) {
    contentHeight_ = std::max(0.0, height);
    // Shorter content can leave the old offset out of range: when content shrinks from 1000 to 600
    // in an area 400 high, an offset of 500 becomes 200.
    setOffset(offset_);
}

double ScrollArea::range() const { return std::max(0.0, contentHeight_ - areaHeight()); }

float ScrollArea::canvasScale() const {
    const Canvas* canvas = gameObject().findInSelfOrAncestors<Canvas>();
    const float scale = canvas ? canvas->scaleFactor() : 1.0f;
    // update divides by this scale, so zero or less falls back to 1.
    return scale > 0.0f ? scale : 1.0f;
}

double ScrollArea::areaHeight() const {
    const RectTransform* rect = gameObject().getComponent<RectTransform>();
    return rect ? static_cast<double>(rect->size().y) : 0.0;
}

void ScrollArea::update() {
    const Input& input = world().input();
    const RectTransform* rect = gameObject().getComponent<RectTransform>();
    if (!rect) return;
    const Vec2& pointer = input.pointerPosition();
    if (input.pointerWentDown() && rect->containsScreenPoint(pointer)) {
        pressed_ = true;
        dragging_ = false;
        pressPoint_ = pointer;
        pressOffset_ = offset_;
    }
    if (pressed_ && input.pointerHeld()) {
        // Screen y grows upwards: a finger moving up carries the content up,
        // further down the list.
        const double moved = static_cast<double>(pointer.y - pressPoint_.y) / static_cast<double>(canvasScale());
        // At scale 2, a move of 30 pixels is 15 units, over the slop of 12, so the drag starts.
        // From then on the slop no longer applies, and moving back scrolls all the way.
        if (!dragging_ && std::abs(moved) > static_cast<double>(kDragSlop)) {
            dragging_ = true;
            if (EventSystem* events = EventSystem::current(world())) events->cancelPress();
        }
        if (dragging_) setOffset(pressOffset_ + moved);
    }
    if (input.pointerWentUp() || !input.pointerHeld()) {
        pressed_ = false;
        dragging_ = false;
    }
    const float notches = input.wheelNotches();
    if (notches != 0.0f && rect->containsScreenPoint(pointer)) {
        // With a step of 90, two positive notches take an offset of 300 to 120.
        setOffset(offset_ - static_cast<double>(notches) * static_cast<double>(wheelStep_));
    }
}

}  // namespace engine

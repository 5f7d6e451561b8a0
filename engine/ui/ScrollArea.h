// ScrollArea.h: a rectangle whose content scrolls up and down under a dragging finger or a turning wheel.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace engine {

class ComponentRegistry;
void registerUiComponents(ComponentRegistry& registry);

// Sits on an object with a RectTransform on a screen-overlay canvas and keeps
// how far its content has scrolled down from the top, in canvas units, from 0
// to the range the content leaves (its height less the area's). It moves
// nothing itself: whoever lays the content out reads offset() each frame, so a
// list of any length can place only the rows in view.
//
// A press inside the rectangle that then moves further than kDragSlop becomes
// a drag: the content follows the finger, and the press no longer clicks the
// control it began on (the event system forgets it). Each wheel notch turned
// while the pointer is over the rectangle scrolls by `wheelStep`, a notch away
// from the player back towards the top.
class ScrollArea final : public Component {
public:
    double offset() const { return offset_; }
    void setOffset(double offset);
    // The height of everything that scrolls; the range follows from it.
    void setContentHeight(double height);
    double range() const;
    bool dragging() const { return dragging_; }

    // How far a press may move, in canvas units, and still be a tap.
    static constexpr float kDragSlop = 12.0f;

protected:
    void update() override;

private:
    friend void registerUiComponents(ComponentRegistry& registry);

    float canvasScale() const;
    double areaHeight() const;

    float wheelStep_ = 90.0f;
    double offset_ = 0.0;
    double contentHeight_ = 0.0;
    bool pressed_ = false;  // a press began inside and is held
    bool dragging_ = false;
    Vec2 pressPoint_{0.0f};
    double pressOffset_ = 0.0;
};

}  // namespace engine

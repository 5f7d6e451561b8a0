// EventSystem.h: which user-interface element the pointer is over, and clicks and focus.
#pragma once

#include "engine/core/LandmarkComponent.h"
#include "engine/core/Math.h"

#include <cstdint>
#include <vector>

namespace engine {

class Canvas;
class GameObject;
class Graphic;
class Selectable;
class TextField;
class World;

// Pointer queries look at every graphic that takes pointer events
// (raycastTarget), is enabled on an active object and lies on an enabled
// canvas, in both the active scene and the objects kept across loads. The
// topmost is the one drawn last: the canvas with the highest sorting order,
// then the latest in scene order.
//
// Each frame the event system turns the pointer into clicks: a press over a
// control (a Selectable on the topmost graphic's object or above it) and a
// release over the same control click it. It also hands typed text to the
// focused text field.
class EventSystem final : public LandmarkComponent {
public:
    // Whether the pointer is over an element that takes pointer events.
    bool isPointerOverElement() const;
    // The topmost element under a screen point, or nullptr.
    Graphic* elementAt(const Vec2& screenPoint) const;
    // Every element under a screen point, topmost first.
    std::vector<Graphic*> elementsAt(const Vec2& screenPoint) const;

    // The press under way clicks nothing when it is released: it became a
    // drag (a list scrolled under the finger), not a tap.
    void cancelPress() { setPressed(nullptr); }

    TextField* focused() const { return focused_; }
    void setFocus(TextField* field);

    // The scene's event system: the first on an active object.
    static EventSystem* current(const World& world);

protected:
    void update() override;
    void onDisable() override;

private:
    friend class Selectable;

    struct PlacedGraphic {
        Graphic* graphic = nullptr;
        Canvas* canvas = nullptr;
    };
    struct SeenCanvas {
        Canvas* canvas = nullptr;
        bool enabled = false;
    };

    void collectGraphics(GameObject& object, Canvas* canvas) const;
    void keepGraphicsCurrent() const;
    Selectable* controlAt(const Vec2& screenPoint) const;
    void setPressed(Selectable* control);
    void relink(Selectable* control);
    void forget(Selectable& control);

    Selectable* pressed_ = nullptr;
    TextField* focused_ = nullptr;
    // Every graphic on an active object under an enabled canvas, in scene order,
    // as of the hierarchy version walked.
    mutable std::vector<PlacedGraphic> graphics_;
    mutable std::vector<SeenCanvas> canvases_;
    mutable std::uint64_t walkedVersion_ = ~std::uint64_t{0};
};

}  // namespace engine

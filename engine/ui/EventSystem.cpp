// EventSystem.cpp: pointer hit tests over the canvases, clicks, focus and typed text.
#include "engine/core/Scene.h"
#include "engine/ui/EventSystem.h"

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Controls.h"
#include "engine/ui/Graphic.h"

#include <algorithm>

namespace engine {

namespace {

struct Candidate {
    Graphic* graphic = nullptr;
    std::int32_t sortingOrder = 0;
    int drawOrder = 0;
};

}  // namespace

// Graphics count on the nearest enabled canvas at or above them. Outside every
// canvas only the way down to one matters, and a canvas is a landmark: the
// rafts and customers, which hold none, are passed over unread.
void EventSystem::collectGraphics(GameObject& object, Canvas* canvas) const {
    if (!object.activeInHierarchy()) return;
    if (!canvas && !object.holdsLandmarks()) return;
    if (Canvas* own = object.getComponent<Canvas>()) {
        canvases_.push_back({own, own->enabled()});
        if (own->enabled()) canvas = own;
    }
    if (canvas) {
        for (int i = 0; i < object.componentCount(); ++i) {
            if (auto* graphic = dynamic_cast<Graphic*>(object.componentAt(i))) graphics_.push_back({graphic, canvas});
        }
    }
    for (int i = 0; i < object.childCount(); ++i) collectGraphics(*object.child(i), canvas);
}

// A tap asks several times in a frame, and the scene holds far more objects
// than graphics: the walk is kept until the hierarchy (activation, parents,
// components) or a canvas's enabled flag changes. A graphic's own enabled flag
// is read at each query.
void EventSystem::keepGraphicsCurrent() const {
    World& w = world();
    bool current = walkedVersion_ == w.hierarchyVersion();
    for (const SeenCanvas& seen : canvases_) current = current && seen.canvas->enabled() == seen.enabled;
    if (current) return;
    graphics_.clear();
    canvases_.clear();
    for (Scene* scene : {w.activeScene(), &w.persistentScene()}) {
        if (!scene) continue;
        for (int i = 0; i < scene->rootCount(); ++i) collectGraphics(*scene->root(i), nullptr);
    }
    walkedVersion_ = w.hierarchyVersion();
}

std::vector<Graphic*> EventSystem::elementsAt(const Vec2& screenPoint) const {
    keepGraphicsCurrent();
    for (const SeenCanvas& seen : canvases_) {
        if (seen.enabled) seen.canvas->keepLayoutCurrent();
    }
    std::vector<Candidate> candidates;
    int drawOrder = 0;
    for (const PlacedGraphic& placed : graphics_) {
        Graphic* graphic = placed.graphic;
        if (!graphic->isActiveAndEnabled()) continue;
        const int order = drawOrder++;
        if (graphic->raycastTarget() && graphic->containsScreenPoint(screenPoint)) {
            candidates.push_back({graphic, placed.canvas->sortingOrder(), order});
        }
    }
    std::stable_sort(candidates.begin(), candidates.end(), [](const Candidate& a, const Candidate& b) {
        if (a.sortingOrder != b.sortingOrder) return a.sortingOrder > b.sortingOrder;
        return a.drawOrder > b.drawOrder;
    });
    std::vector<Graphic*> result;
    result.reserve(candidates.size());
    for (const Candidate& c : candidates) result.push_back(c.graphic);
    return result;
}

Graphic* EventSystem::elementAt(const Vec2& screenPoint) const {
    std::vector<Graphic*> all = elementsAt(screenPoint);
    return all.empty() ? nullptr : all.front();
}

bool EventSystem::isPointerOverElement() const { return elementAt(world().input().pointerPosition()) != nullptr; }

EventSystem* EventSystem::current(const World& world) { return world.findFirstActiveInScene<EventSystem>(); }

Selectable* EventSystem::controlAt(const Vec2& screenPoint) const {
    Graphic* top = elementAt(screenPoint);
    if (!top) return nullptr;
    Selectable* control = top->gameObject().findInSelfOrAncestors<Selectable>();
    return control && control->isActiveAndEnabled() && control->interactable() ? control : nullptr;
}

void EventSystem::update() {
    const Input& input = world().input();
    if (input.pointerWentDown()) {
        Selectable* control = controlAt(input.pointerPosition());
        setPressed(control);
        setFocus(dynamic_cast<TextField*>(control));
        if (control) control->onPointerDown();
    }
    if (input.pointerWentUp()) {
        Selectable* pressed = pressed_;
        setPressed(nullptr);
        if (pressed && pressed == controlAt(input.pointerPosition())) pressed->onClick();
    }
    if (focused_) {
        focused_->receive(input.typedText(), input.keyWentDown(Key::Backspace), input.keyWentDown(Key::Enter),
                          input.keyWentDown(Key::Escape));
    }
}

void EventSystem::onDisable() {
    setPressed(nullptr);
    setFocus(nullptr);
}

void EventSystem::setFocus(TextField* field) {
    TextField* old = focused_;
    focused_ = field;
    if (old) relink(old);
    if (field) relink(field);
}

void EventSystem::setPressed(Selectable* control) {
    Selectable* old = pressed_;
    pressed_ = control;
    if (old) relink(old);
    if (control) relink(control);
}

// A control knows whether an event system points at it, so that it can clear
// that pointer when it goes away.
void EventSystem::relink(Selectable* control) { control->heldBy_ = control == pressed_ || control == focused_ ? this : nullptr; }

void EventSystem::forget(Selectable& control) {
    if (pressed_ == &control) pressed_ = nullptr;
    if (focused_ == &control) focused_ = nullptr;
    control.heldBy_ = nullptr;
}

}  // namespace engine

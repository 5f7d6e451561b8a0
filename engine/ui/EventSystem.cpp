// EventSystem.cpp: pointer hit tests over the canvases, clicks, focus and typed text.
#include "engine/ui/EventSystem.h"

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Controls.h"
#include "engine/ui/Graphic.h"

#include <algorithm>

namespace engine {

namespace {

struct Candidate {
    Graphic* graphic;
    std::int32_t sortingOrder;
    int drawOrder;
};

void collect(GameObject& object, Canvas* canvas, const Vec2& point, int& drawOrder, std::vector<Candidate>& out) {
    if (!object.activeInHierarchy()) return;
    if (Canvas* own = object.getComponent<Canvas>(); own && own->enabled()) {
        own->keepLayoutCurrent();
        canvas = own;
    }
    if (canvas) {
        for (int i = 0; i < object.componentCount(); ++i) {
            auto* graphic = dynamic_cast<Graphic*>(object.componentAt(i));
            if (!graphic || !graphic->isActiveAndEnabled()) continue;
            const int order = drawOrder++;
            if (graphic->raycastTarget() && graphic->containsScreenPoint(point)) {
                out.push_back({graphic, canvas->sortingOrder(), order});
            }
        }
    }
    for (int i = 0; i < object.childCount(); ++i) collect(*object.child(i), canvas, point, drawOrder, out);
}

}  // namespace

std::vector<Graphic*> EventSystem::elementsAt(const Vec2& screenPoint) const {
    std::vector<Candidate> candidates;
    int drawOrder = 0;
    World& w = world();
    for (Scene* scene : {w.activeScene(), &w.persistentScene()}) {
        if (!scene) continue;
        for (int i = 0; i < scene->rootCount(); ++i) collect(*scene->root(i), nullptr, screenPoint, drawOrder, candidates);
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
void EventSystem::relink(Selectable* control) {
    control->heldBy_ = control == pressed_ || control == focused_ ? this : nullptr;
}

void EventSystem::forget(Selectable& control) {
    if (pressed_ == &control) pressed_ = nullptr;
    if (focused_ == &control) focused_ = nullptr;
    control.heldBy_ = nullptr;
}

}  // namespace engine

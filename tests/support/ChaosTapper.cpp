// ChaosTapper.cpp: what the noise taps at, and where on the screen that is.
#include "tests/support/ChaosTapper.h"

#include "Scripts/Core/Customer.h"
#include "Scripts/Core/Raft.h"
#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/core/Scene.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Controls.h"

#include <vector>

namespace testing_support {

namespace {

// Turns random numbers into pointer presses and releases pushed into the world's input ahead of a
// frame. A press takes its point from pick, which walks the active scene for rafts, customers and
// buttons, and the next call releases it at that same point. Because every choice draws from the
// one seeded generator, and how many numbers are drawn depends on what the scene holds, adding or
// reordering a draw changes all later taps of a seed.
template <class T>
T* oneOf(engine::Random& random, const std::vector<T*>& items) {
    return items.empty() ? nullptr : items[static_cast<std::size_t>(random.range(0, static_cast<std::int32_t>(items.size())))];
}

// An inactive object hides its whole subtree, so buttons on a screen not yet shown are not
// collected.
void collect(engine::GameObject& o, std::vector<raftline::Raft*>& rafts, std::vector<engine::GameObject*>& customers,
             std::vector<engine::Button*>& buttons) {
    if (!o.activeInHierarchy()) return;
    if (auto* raft = o.getComponent<raftline::Raft>()) rafts.push_back(raft);
    if (o.getComponent<raftline::Customer>()) customers.push_back(&o);
    if (auto* button = o.getComponent<engine::Button>()) buttons.push_back(button);
    for (int i = 0; i < o.childCount(); ++i) collect(*o.child(i), rafts, customers, buttons);
}

}  // namespace

bool ChaosTapper::beforeFrame(engine::World& world) {
    engine::Input& input = world.input();
    // A press lasts exactly one call: the release uses up this one, so two presses are never in
    // neighbouring frames.
    if (held_) {
        input.pushPointerUp(point_);
        held_ = false;
        return false;
    }
    if (random_.value() > 0.55f) return false;
    point_ = pick(world);
    input.pushPointerMove(point_);
    input.pushPointerDown(point_);
    held_ = true;
    return true;
}

engine::Vec2 ChaosTapper::screenOf(engine::World& world, const engine::Vec3& position) {
    const engine::Camera* camera = engine::Camera::main(world);
    if (!camera) return randomPoint(world);
    const engine::Vec3 p = camera->worldToScreenPoint(position);
    return {p.x, p.y};
}

engine::Vec2 ChaosTapper::randomPoint(engine::World& world) {
    const engine::Vec2 size = world.input().screenSize();
    return {random_.value() * size.x, random_.value() * size.y};
}

engine::Vec2 ChaosTapper::pick(engine::World& world) {
    std::vector<raftline::Raft*> rafts;
    std::vector<engine::GameObject*> customers;
    std::vector<engine::Button*> buttons;
    if (engine::Scene* scene = world.activeScene()) {
        for (int i = 0; i < scene->rootCount(); ++i) collect(*scene->root(i), rafts, customers, buttons);
    }
    // One roll picks the kind of target: 0.5 misses the raft band and lands in the customer band.
    // A band with nothing to offer falls through to a random point.
    const float roll = random_.value();
    if (roll < 0.45f) {
        if (raftline::Raft* raft = oneOf(random_, rafts)) {
            // Shifts the aim by up to half a unit along x and z, so some taps land off the raft's
            // centre.
            const engine::Vec3 jitter(random_.value() - 0.5f, 0.0f, random_.value() - 0.5f);
            return screenOf(world, raft->transform().position() + jitter);
        }
    } else if (roll < 0.6f) {
        if (engine::GameObject* customer = oneOf(random_, customers)) return screenOf(world, customer->transform().position());
    } else if (roll < 0.75f) {
        if (engine::Button* button = oneOf(random_, buttons)) {
            if (auto* rect = button->gameObject().getComponent<engine::RectTransform>()) {
                const engine::Vec3 centre = rect->worldPointAt({random_.value(), random_.value()});
                // The rect's point is used as screen coordinates directly, without the camera that
                // rafts and customers go through.
                return {centre.x, centre.y};
            }
        }
    }
    return randomPoint(world);
}

}  // namespace testing_support

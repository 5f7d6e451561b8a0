// ChaosTapper.h: a player made of noise: taps in most frames at rafts (covered or not), docks, customers, water and buttons (tests).
#pragma once

#include "Scripts/Core/Customer.h"
#include "Scripts/Core/DockManager.h"
#include "Scripts/Core/Raft.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Controls.h"

#include <functional>
#include <vector>

namespace testing_support {

// Pushes its taps as a front end would, before each frame, so a recorded run
// holds them. Seeded: the same seed taps the same way against the same game.
class ChaosTapper {
public:
    explicit ChaosTapper(std::int32_t seed) : random_(seed) {}

    // Called before each frame; returns true when it pressed in this one.
    bool beforeFrame(engine::World& world) {
        engine::Input& input = world.input();
        // A press lasts one call: the next call releases it at the same point and returns before
        // any random draw, so two presses never come in consecutive frames.
        if (held_) {
            input.pushPointerUp(point_);
            held_ = false;
            return false;
        }
        // A draw of 0.7 leaves the frame idle; 0.3 goes on to press.
        if (random_.value() > 0.55f) return false;
        point_ = pick(world);
        // The move goes first so the pointer is already at the new point when the press arrives.
        input.pushPointerMove(point_);
        input.pushPointerDown(point_);
        held_ = true;
        return true;
    }

private:
    engine::Vec2 screenOf(engine::World& world, const engine::Vec3& position) {
        const engine::Camera* camera = engine::Camera::main(world);
        if (!camera) return randomPoint(world);
        const engine::Vec3 p = camera->worldToScreenPoint(position);
        return {p.x, p.y};
    }
    engine::Vec2 randomPoint(engine::World& world) {
        const engine::Vec2 size = world.input().screenSize();
        // Braces fix the evaluation order, so x takes the first draw and y the second, which keeps
        // a seed repeatable.
        return {random_.value() * size.x, random_.value() * size.y};
    }
    template <class T>
    T* oneOf(const std::vector<T*>& items) {
        // An empty list gives nullptr without spending a draw, and pick() then falls through to a
        // random point.
        return items.empty() ? nullptr : items[static_cast<std::size_t>(random_.range(0, static_cast<std::int32_t>(items.size())))];
    }
    static void collect(engine::GameObject& o, std::vector<raftline::Raft*>& rafts, std::vector<engine::GameObject*>& customers,
                        std::vector<engine::Button*>& buttons) {
        // An inactive object ends the walk for its whole subtree, so hidden buttons and rafts are
        // not candidates.
        if (!o.activeInHierarchy()) return;
        if (auto* raft = o.getComponent<raftline::Raft>()) rafts.push_back(raft);
        if (o.getComponent<raftline::Customer>()) customers.push_back(&o);
        if (auto* button = o.getComponent<engine::Button>()) buttons.push_back(button);
        for (int i = 0; i < o.childCount(); ++i) collect(*o.child(i), rafts, customers, buttons);
    }

    // One roll chooses the kind of target: below 0.45 a raft, below 0.6 a customer, below 0.75 a
    // button, otherwise anywhere on the screen. A roll of 0.5 with no customers also ends at a
    // random point. The lists are gathered afresh for each press, so no object pointer is kept
    // between frames.
    engine::Vec2 pick(engine::World& world) {
        std::vector<raftline::Raft*> rafts;
        std::vector<engine::GameObject*> customers;
        std::vector<engine::Button*> buttons;
        if (engine::Scene* scene = world.activeScene()) {
            for (int i = 0; i < scene->rootCount(); ++i) collect(*scene->root(i), rafts, customers, buttons);
        }
        const float roll = random_.value();
        if (roll < 0.45f) {
            if (raftline::Raft* raft = oneOf(rafts)) {
                // Shifts the aim by up to half a unit either way in x and z, so taps also land off
                // the raft's centre.
                const engine::Vec3 jitter(random_.value() - 0.5f, 0.0f, random_.value() - 0.5f);
                return screenOf(world, raft->transform().position() + jitter);
            }
        } else if (roll < 0.6f) {
            if (engine::GameObject* customer = oneOf(customers)) return screenOf(world, customer->transform().position());
        } else if (roll < 0.75f) {
            if (engine::Button* button = oneOf(buttons)) {
                if (auto* rect = button->gameObject().getComponent<engine::RectTransform>()) {
                    // Picks a random spot within the button's rectangle, not its middle, and uses
                    // it as a screen point without going through the camera.
                    const engine::Vec3 centre = rect->worldPointAt({random_.value(), random_.value()});
                    return {centre.x, centre.y};
                }
            }
        }
        return randomPoint(world);
    }

    // Every choice draws from this one sequence, so adding or removing a draw changes all later
    // taps for the same seed.
    engine::Random random_;
    engine::Vec2 point_{0.0f};
    bool held_ = false;
};

}  // namespace testing_support

// LevelScreen.h: finding and tapping what the level screen shows: interface objects by name, rafts and customers (tests).
#pragma once

#include "Scripts/Core/Customer.h"
#include "Scripts/Core/Raft.h"
#include "engine/core/Scene.h"
#include "engine/world/RunningWorld.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"
#include "engine/render/SymbolMark.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "tests/support/GameRun.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace testing_support {

// The first object of that name in the loaded scenes, active or not.
inline engine::GameObject* findNamed(engine::GameObject& object, const std::string& name) {
    if (object.name() == name) return &object;
    for (int i = 0; i < object.childCount(); ++i) {
        if (engine::GameObject* found = findNamed(*object.child(i), name)) return found;
    }
    return nullptr;
}

inline engine::GameObject* findNamed(engine::World& world, const std::string& name) {
    for (engine::Scene* scene : {world.activeScene(), &world.persistentScene()}) {
        for (int i = 0; scene && i < scene->rootCount(); ++i) {
            if (engine::GameObject* found = findNamed(*scene->root(i), name)) return found;
        }
    }
    return nullptr;
}

// Every active component of a type, in scene order.
template <class T>
void collectActive(engine::GameObject& object, std::vector<T*>& out) {
    if (!object.activeInHierarchy()) return;
    if (T* own = object.getComponent<T>()) out.push_back(own);
    for (int i = 0; i < object.childCount(); ++i) collectActive(*object.child(i), out);
}

template <class T>
std::vector<T*> activeInScene(engine::World& world) {
    std::vector<T*> out;
    for (int i = 0; world.activeScene() && i < world.activeScene()->rootCount(); ++i) {
        collectActive(*world.activeScene()->root(i), out);
    }
    return out;
}

// The middle of an interface object's rectangle, in screen pixels, as laid out now.
inline engine::Vec2 screenCentreOf(engine::GameObject& object) {
    if (engine::Canvas* canvas = object.findInSelfOrAncestors<engine::Canvas>()) canvas->keepLayoutCurrent();
    return engine::Vec2(object.getComponent<engine::RectTransform>()->worldPointAt({0.5f, 0.5f}));
}

// The screen point over the middle of a raft's top face.
inline engine::Vec2 screenPointOf(engine::World& world, const raftline::Raft& raft) {
    const engine::Bounds b = raft.primaryMesh->bounds();
    return engine::Vec2(engine::Camera::main(world)->worldToScreenPoint(b.center + engine::Vec3(0, b.extents.y, 0)));
}

inline void tapNamed(GameRun& run, const std::string& name) {
    engine::GameObject* object = findNamed(run.world(), name);
    ASSERT_NE(object, nullptr) << "no object called " << name;
    run.tapAt(screenCentreOf(*object));
}

// The text shown on or under the named object (a toggle's "On" or "Off", say).
inline std::string textShownBy(engine::World& world, const std::string& name) {
    return findNamed(world, name)->findInSelfOrActiveDescendants<engine::Text>()->text();
}

inline const engine::SymbolMark* markOf(const engine::Component& piece) {
    return piece.gameObject().findInSelfOrActiveDescendants<engine::SymbolMark>();
}

}  // namespace testing_support

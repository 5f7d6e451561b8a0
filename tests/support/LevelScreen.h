// LevelScreen.h: finding and tapping what the level screen shows: interface objects by name, rafts and customers (tests).
#pragma once

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/World.h"

#include <string>
#include <vector>

namespace engine {
class SymbolMark;
}

namespace raftline {
class Raft;
}

namespace testing_support {

class GameRun;

// The first object of that name in the loaded scenes, active or not.
engine::GameObject* findNamed(engine::GameObject& object, const std::string& name);
engine::GameObject* findNamed(engine::World& world, const std::string& name);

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
engine::Vec2 screenCentreOf(engine::GameObject& object);

// The screen point over the middle of a raft's top face.
engine::Vec2 screenPointOf(engine::World& world, const raftline::Raft& raft);

// Taps the middle of the named interface object; a test failure when there is none.
void tapNamed(GameRun& run, const std::string& name);

// The text shown on or under the named object (a toggle's "On" or "Off", say).
std::string textShownBy(engine::World& world, const std::string& name);

const engine::SymbolMark* markOf(const engine::Component& piece);

}  // namespace testing_support

// LevelScreen.cpp: names, screen points and texts of what the level screen shows.
#include "tests/support/LevelScreen.h"

#include "Scripts/Core/Raft.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"
#include "engine/render/SymbolMark.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/world/RunningWorld.h"
#include "tests/support/GameRun.h"

#include <gtest/gtest.h>

namespace testing_support {

// Turns object names and rafts into screen points, taps and texts. The search goes depth first, a
// parent before its children and those in index order, so of several objects with one name the
// first met is returned, and null means none. The world search runs it on each root, and tapNamed
// passes the centre of what it finds to GameRun.
engine::GameObject* findNamed(engine::GameObject& object, const std::string& name) {
    if (object.name() == name) return &object;
    for (int i = 0; i < object.childCount(); ++i) {
        if (engine::GameObject* found = findNamed(*object.child(i), name)) return found;
    }
    return nullptr;
}

engine::GameObject* findNamed(engine::World& world, const std::string& name) {
    // The active scene comes first, so its object wins when both scenes hold the name. It may be
    // null, which the loop condition below lets pass.
    for (engine::Scene* scene : {world.activeScene(), &world.persistentScene()}) {
        for (int i = 0; scene && i < scene->rootCount(); ++i) {
            if (engine::GameObject* found = findNamed(*scene->root(i), name)) return found;
        }
    }
    return nullptr;
}

engine::Vec2 screenCentreOf(engine::GameObject& object) {
    // Without this the point could come from an outdated layout. The object must have a
    // RectTransform.
    if (engine::Canvas* canvas = object.findInSelfOrAncestors<engine::Canvas>()) canvas->keepLayoutCurrent();
    return engine::Vec2(object.getComponent<engine::RectTransform>()->worldPointAt({0.5f, 0.5f}));
}

engine::Vec2 screenPointOf(engine::World& world, const raftline::Raft& raft) {
    const engine::Bounds b = raft.primaryMesh->bounds();
    // Half the height is added to the centre: a centre at y 1 with extent 0.25 gives 1.25.
    return engine::Vec2(engine::Camera::main(world)->worldToScreenPoint(b.center + engine::Vec3(0, b.extents.y, 0)));
}

void tapNamed(GameRun& run, const std::string& name) {
    engine::GameObject* object = findNamed(run.world(), name);
    if (!object) {
        ADD_FAILURE() << "no object called " << name;
        return;
    }
    run.tapAt(screenCentreOf(*object));
}

std::string textShownBy(engine::World& world, const std::string& name) {
    // The object must exist and show a text, as neither result is checked.
    return findNamed(world, name)->findInSelfOrActiveDescendants<engine::Text>()->text();
}

const engine::SymbolMark* markOf(const engine::Component& piece) {
    return piece.gameObject().findInSelfOrActiveDescendants<engine::SymbolMark>();
}

}  // namespace testing_support

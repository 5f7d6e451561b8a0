// SceneLink.cpp: finding a scene's build index by its name.
#include "Scripts/UI/SceneLink.h"

#include "engine/core/Log.h"
#include "engine/core/World.h"

namespace raftline {

bool openSceneNamed(engine::World& world, const std::string& name) {
    const int buildIndex = world.buildIndexOf(name);
    if (buildIndex < 0) return false;
    world.requestLoadScene(buildIndex);
    return true;
}

void SceneLink::Open() {
    if (!openSceneNamed(world(), scene)) engine::logWarning("the build list holds no scene \"" + scene + "\"");
}

}  // namespace raftline

// SceneLink.cpp: finding a scene's build index by its name.
#include "Scripts/UI/SceneLink.h"

#include "engine/core/Log.h"
#include "engine/core/World.h"

namespace raftline {

bool openSceneNamed(engine::World& world, const std::string& name) {
    for (int i = 0; i < world.sceneCount(); ++i) {
        if (world.sceneEntry(i)->name != name) continue;
        world.requestLoadScene(i);
        return true;
    }
    return false;
}

void SceneLink::Open() {
    if (!openSceneNamed(world(), scene)) engine::logWarning("the build list holds no scene \"" + scene + "\"");
}

}  // namespace raftline

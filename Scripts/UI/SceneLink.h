// SceneLink.h: a control's way to another scene, named as the build list names it (the level screen's "Levels" button).
#pragma once

#include "engine/core/Component.h"

#include <string>

namespace engine {
class World;
}

namespace raftline {

// Open is bound to a button. Loading by name keeps the data readable and
// survives a change of the build order.
class SceneLink final : public engine::Component {
public:
    std::string scene;

    void Open();
};

// Asks for the scene of that name at the end of the frame; false (nothing
// asked) when the build list has none.
bool openSceneNamed(engine::World& world, const std::string& name);

}  // namespace raftline

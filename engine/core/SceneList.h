// SceneList.h: the scenes a world can load, by build index, each with the code that builds it.
#pragma once

#include <functional>
#include <string>

namespace engine {

class Scene;
class World;

// Builds a scene's objects into the given (empty, not yet live) scene. Returns
// false with a message when the data cannot be built; the world then discards
// whatever was made, so a scene is never left half built.
using SceneBuilder = std::function<bool(World&, Scene&, std::string& error)>;

struct SceneListEntry {
    std::string name;
    SceneBuilder build;
};

}  // namespace engine

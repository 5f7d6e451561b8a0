// Scene.cpp: ownership of a scene's objects.
#include "engine/core/Scene.h"

#include "engine/core/GameObject.h"

#include <algorithm>

namespace engine {

// Edits the owning list and the root list separately, so taking a root object out needs both
// removeRoot and release.
Scene::Scene(std::string name, int buildIndex) : name_(std::move(name)), buildIndex_(buildIndex) {}

// Defined here because deleting the owned objects needs GameObject's full type, which the header
// only declares.
Scene::~Scene() = default;

void Scene::removeRoot(GameObject* object) {
    auto it = std::find(roots_.begin(), roots_.end(), object);
    if (it != roots_.end()) roots_.erase(it);
}

std::unique_ptr<GameObject> Scene::release(GameObject* object) {
    auto it = std::find_if(objects_.begin(), objects_.end(), [&](const auto& p) { return p.get() == object; });
    if (it == objects_.end()) return nullptr;
    // Moved out first: erasing a slot that still owned the object would delete it.
    std::unique_ptr<GameObject> owned = std::move(*it);
    objects_.erase(it);
    return owned;
}

}  // namespace engine

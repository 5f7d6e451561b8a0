// Scene.h: one loaded scene: the objects it owns and its ordered root list.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace engine {

class GameObject;
class World;

class Scene {
public:
    Scene(std::string name, int buildIndex);
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;
    ~Scene();

    const std::string& name() const { return name_; }
    int buildIndex() const { return buildIndex_; }

    int rootCount() const { return static_cast<int>(roots_.size()); }
    GameObject* root(int index) const { return roots_[index]; }
    int objectCount() const { return static_cast<int>(objects_.size()); }

private:
    friend class World;
    friend class GameObject;

    void addRoot(GameObject* object) { roots_.push_back(object); }
    void removeRoot(GameObject* object);
    // Moves ownership of an object (not its children) out of this scene.
    std::unique_ptr<GameObject> release(GameObject* object);

    std::string name_;
    int buildIndex_;
    World* world_ = nullptr;                            // set by its first object; an object reaches its world through here
    std::vector<std::unique_ptr<GameObject>> objects_;  // creation order
    std::vector<GameObject*> roots_;                    // sibling order at the root
};

}  // namespace engine

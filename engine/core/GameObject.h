// GameObject.h: a scene object with a name, tag, layer, hierarchy and components.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/DeferredBuild.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <utility>
#include <vector>

namespace engine {

class Scene;
class World;

class GameObject {
public:
    GameObject(World& world, Scene& scene, std::string name);
    GameObject(const GameObject&) = delete;
    GameObject& operator=(const GameObject&) = delete;
    ~GameObject();

    World& world() const { return *scene_->world_; }
    Scene& scene() const { return *scene_; }

    const std::string& name() const { return *name_; }
    void setName(std::string name);
    // An object still to be built takes its tag as it is built, in the order
    // the data gives: asking for the tag builds it.
    const std::string& tag() const {
        buildIfDeferred();
        return *tag_;
    }
    void setTag(std::string tag);
    bool compareTag(std::string_view tag) const {
        buildIfDeferred();
        return *tag_ == tag;
    }
    int layer() const { return layer_; }
    void setLayer(int layer);

    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const { return activeInHierarchy_; }
    // Activation runs awake/onEnable (or onDisable) on every component of the
    // subtree whose active-in-hierarchy state changes, depth first.
    void setActive(bool active);

    Transform& transform() { return transform_; }
    const Transform& transform() const { return transform_; }

    // --- hierarchy ---
    GameObject* parent() const { return parent_; }
    int childCount() const {
        buildIfDeferred();
        return static_cast<int>(children_.size());
    }
    GameObject* child(int index) const;
    int siblingIndex() const;
    // Moves the object under a new parent (nullptr: the scene root), last among
    // its new siblings. With keepWorldPlacement the world position, rotation and
    // scale stay; otherwise the local values stay.
    void setParent(GameObject* newParent, bool keepWorldPlacement = true);
    bool isDescendantOf(const GameObject& ancestor) const;

    // --- building when first needed (see DeferredBuild) ---
    // Only for an object that is inactive and holds nothing yet: its children and
    // components come from `build` the first time anything asks for them.
    void deferBuild(std::unique_ptr<DeferredBuild> build);
    // Whether the contents are still only data. Walks over the whole scene that
    // need nothing of an unbuilt subtree (everything in it is as the data
    // describes, inactive) can skip it rather than build it.
    bool isBuildDeferred() const { return deferred_ != nullptr; }

    // Whether a LandmarkComponent lies on this object or below it. Walks over
    // the scene for landmarks, or for what only lies under one, skip the
    // subtrees where this is false. (Once very many have lain below, it stays
    // true: see landmarksBelow_.)
    bool holdsLandmarks() const { return landmarksBelow_ != 0; }

    // --- components ---
    template <class T, class... Args>
    T& addComponent(Args&&... args);
    Component& addComponent(std::unique_ptr<Component> component) { return attach(std::move(component)); }
    // Detaches the component at once (onDisable, onDestroy); it is deleted at the
    // end of the frame, so a pass that still holds it stays safe.
    void removeComponent(Component& component);
    int componentCount() const {
        buildIfDeferred();
        return static_cast<int>(components_.size());
    }
    Component* componentAt(int index) const {
        buildIfDeferred();
        return components_[index].get();
    }

    // The first component of type T on this object itself, enabled or not.
    template <class T>
    T* getComponent() const;
    // The first T on this object or its descendants, this object first, then each
    // child in sibling order, depth first. Objects not active in the hierarchy,
    // and their subtrees, are skipped; a disabled component still counts.
    template <class T>
    T* findInSelfOrActiveDescendants() const;
    // The first T on this object or any ancestor, nearest first, active or not.
    template <class T>
    T* findInSelfOrAncestors() const;

private:
    friend class World;
    friend class Scene;
    friend class Transform;

    void buildIfDeferred() const {
        if (deferred_) buildDeferredNow();
    }
    void buildDeferredNow() const;
    Component& attach(std::unique_ptr<Component> component);
    void refreshActiveInHierarchy(bool parentActive);
    void setActiveInHierarchy(bool active);
    void countUpdaters(int delta) {
        for (GameObject* o = this; o; o = o->parent_) o->updatersBelow_ += delta;
    }
    void countLandmarks(int delta);

    // A large stage holds hundreds of thousands of objects: the members are
    // sized so that nothing is padding, and what can be shared or kept by the
    // world is not held here. Names and tags repeat across every instance of a
    // template, so an object points at the world's one copy of each text
    // (World::intern); the tag's place in its index lives in the index.
    Scene* scene_;  // and through it the world
    const std::string* name_;
    const std::string* tag_;
    GameObject* parent_ = nullptr;
    std::vector<GameObject*> children_;
    std::vector<std::unique_ptr<Component>> components_;
    // Components whose class may have an update, on this object and below it: the
    // world's update list skips the subtrees that hold none.
    int updatersBelow_ = 0;
    std::uint8_t layer_ = 0;
    bool activeSelf_ : 1 = true;
    bool activeInHierarchy_ : 1 = true;
    bool subtreeWatched_ : 1 = false;  // World::watchSubtree
    // Landmark components on this object and below it. Sixteen bits fit in
    // what would otherwise be padding; a count that reaches the top stays
    // there for good, which only costs the walks a look below.
    std::uint16_t landmarksBelow_ = 0;
    static constexpr std::uint16_t kManyLandmarks = 0xFFFF;
    Transform transform_;
    // Set while the contents are still to be built; building is invisible to the
    // game, so the const accessors may do it.
    mutable std::unique_ptr<DeferredBuild> deferred_;
};

template <class T, class... Args>
T& GameObject::addComponent(Args&&... args) {
    static_assert(std::is_base_of_v<Component, T>, "components derive from engine::Component");
    return static_cast<T&>(attach(std::make_unique<T>(std::forward<Args>(args)...)));
}

template <class T>
T* GameObject::getComponent() const {
    buildIfDeferred();
    for (const auto& c : components_) {
        if (T* typed = componentAs<T>(c.get())) return typed;
    }
    return nullptr;
}

template <class T>
T* GameObject::findInSelfOrActiveDescendants() const {
    if (!activeInHierarchy_) return nullptr;
    if (T* own = getComponent<T>()) return own;
    for (GameObject* c : children_) {
        if (T* found = c->findInSelfOrActiveDescendants<T>()) return found;
    }
    return nullptr;
}

template <class T>
T* GameObject::findInSelfOrAncestors() const {
    for (const GameObject* o = this; o; o = o->parent_) {
        if (T* found = o->getComponent<T>()) return found;
    }
    return nullptr;
}

}  // namespace engine

// Component.h: the base of every behaviour, and its lifecycle hooks.
#pragma once

#include <type_traits>
#include <typeinfo>

namespace engine {

class GameObject;
class Transform;
class World;

// A behaviour attached to one object. The lifecycle, driven by the object and
// the world:
//   awake      once, when the object is first active in the hierarchy (whether or
//              not the component is enabled);
//   onEnable   each time the component becomes enabled on an active object;
//   onDisable  the reverse (also before the object is destroyed);
//   start      once, before the first update, in the frame after the component
//              was created or first enabled;
//   update     each frame while enabled on an active object;
//   onDestroy  when the component or its object goes away.
class Component {
public:
    Component() = default;
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;
    virtual ~Component() = default;

    GameObject& gameObject() const { return *owner_; }
    Transform& transform() const;
    World& world() const;

    bool enabled() const { return enabled_; }
    void setEnabled(bool enabled);
    // Enabled, and on an object that is active in the hierarchy.
    bool isActiveAndEnabled() const;
    bool hasStarted() const { return started_; }
    bool isRemoved() const { return removed_; }

protected:
    virtual void awake() {}
    virtual void onEnable() {}
    virtual void onDisable() {}
    virtual void start() {}
    // Classes with nothing to do each frame leave this alone: the world takes the
    // first call that reaches it as the sign that the class has no update, and
    // stops calling it for every component of that class. An override therefore
    // never calls Component::update.
    virtual void update();
    virtual void onDestroy() {}

    // A component with nothing to do each frame until something happens to it
    // (an effect that is not playing) takes itself out of the update pass, which
    // then costs nothing for it, and puts itself back when it has work again.
    // As for a component disabled or enabled during the pass, one that rests is
    // passed over from then on, and one put back updates from the next frame.
    // May be called from a constructor.
    void setUpdating(bool updating);
    bool updating() const { return !resting_; }

private:
    friend class GameObject;
    friend class World;
    friend class LandmarkComponent;

    // Brings the awake/onEnable/onDisable calls in line with the current state.
    void syncLifecycle();

    GameObject* owner_ = nullptr;
    bool enabled_ = true;
    bool awoken_ = false;
    bool enableNotified_ = false;
    bool started_ = false;
    bool removed_ = false;
    bool mayUpdate_ = true;  // false once the class is known to have no update
    bool resting_ = false;   // out of the update pass until it asks back in (setUpdating)
    bool landmark_ = false;  // a LandmarkComponent: counted by the objects above it
};

// The component as a T, or nullptr: dynamic_cast, except that for a final class
// comparing the exact type does, which costs a fraction of a cast that fails. The
// object and scene lookups run every frame, and most components they pass are not a T.
// The game is one program linked whole, so each class has one type_info and
// the addresses say it all; comparing type_infos themselves would compare
// their names, character by character, on every miss.
template <class T>
T* componentAs(Component* component) {
    static_assert(std::is_base_of_v<Component, T>, "components derive from engine::Component");
    if constexpr (std::is_final_v<T>) {
        return component && &typeid(*component) == &typeid(T) ? static_cast<T*>(component) : nullptr;
    } else {
        return dynamic_cast<T*>(component);
    }
}

}  // namespace engine

// Component.cpp: lifecycle bookkeeping shared by every component.
#include "engine/core/Component.h"

#include "engine/core/GameObject.h"
#include "engine/core/World.h"

namespace engine {

// Reconciles each component's enabled, removed and hierarchy state with the hooks it has already
// received, so repeated syncs call nothing twice.
Transform& Component::transform() const { return owner_->transform(); }
World& Component::world() const { return owner_->world(); }

void Component::update() { world().learnClassWithoutUpdate(*this); }

bool Component::isActiveAndEnabled() const { return enabled_ && !removed_ && owner_->activeInHierarchy(); }

void Component::setEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    // While lifecycle calls are suspended only the flag changes; a later syncLifecycle acts on it.
    if (!world().lifecycleSuspended()) syncLifecycle();
}

void Component::setUpdating(bool updating) {
    if (resting_ == !updating) return;
    resting_ = !updating;
    // A removed component was counted out already (its onDisable may rest it).
    if (owner_ && !removed_) world().updatingChanged(*this);
}

void Component::syncLifecycle() {
    if (!removed_ && owner_->activeInHierarchy() && !awoken_) {
        // Set before awake runs, because setEnabled inside awake re-enters this method.
        awoken_ = true;
        world().scheduleStart(*this);
        awake();
    }
    // awake may have changed the object's state; look again.
    const bool live = !removed_ && owner_->activeInHierarchy() && enabled_;
    // If awake disables the component, live is false and enableNotified_ still false, so neither
    // hook runs.
    if (live && !enableNotified_ && awoken_) {
        enableNotified_ = true;
        onEnable();
    } else if (!live && enableNotified_) {
        enableNotified_ = false;
        onDisable();
    }
}

}  // namespace engine

// GameObject.cpp: activation, re-parenting and component attachment.
#include "engine/core/GameObject.h"

#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/World.h"

#include <algorithm>

namespace engine {

GameObject::GameObject(World& world, Scene& scene, std::string name)
    : scene_(&scene), name_(world.intern(name)), tag_(world.untagged_), transform_(*this) {
    scene.world_ = &world;
    // A stamp of its own from the start, so that a stamp always tells one state
    // of one transform (World::placementInverse keeps answers by it).
    transform_.markDirty();
}

void GameObject::setName(std::string name) { name_ = world().intern(name); }

GameObject::~GameObject() = default;

void GameObject::setTag(std::string tag) {
    buildIfDeferred();
    if (tag == *tag_) return;
    const std::string* old = tag_;
    tag_ = world().intern(tag);
    world().indexTag(*this, old);
}

void GameObject::setLayer(int layer) { layer_ = static_cast<std::uint8_t>(std::clamp(layer, 0, 31)); }

GameObject* GameObject::child(int index) const {
    buildIfDeferred();
    if (index < 0 || index >= childCount()) return nullptr;
    return children_[static_cast<std::size_t>(index)];
}

int GameObject::siblingIndex() const {
    const std::vector<GameObject*>& siblings = parent_ ? parent_->children_ : scene_->roots_;
    auto it = std::find(siblings.begin(), siblings.end(), this);
    return it == siblings.end() ? -1 : static_cast<int>(it - siblings.begin());
}

bool GameObject::isDescendantOf(const GameObject& ancestor) const {
    for (const GameObject* p = parent_; p; p = p->parent_) {
        if (p == &ancestor) return true;
    }
    return false;
}

void GameObject::setActive(bool active) {
    if (activeSelf_ == active) return;
    // Built before it turns active, so that awake/onEnable run over the whole
    // subtree in the same order as for one built with the scene.
    if (active) buildIfDeferred();
    activeSelf_ = active;
    refreshActiveInHierarchy(parent_ ? parent_->activeInHierarchy_ : true);
}

void GameObject::refreshActiveInHierarchy(bool parentActive) {
    const bool now = parentActive && activeSelf_;
    if (now == activeInHierarchy_) return;
    setActiveInHierarchy(now);
}

void GameObject::setActiveInHierarchy(bool active) {
    // The whole subtree changes state first, so that lookups made from the
    // awake/onEnable/onDisable calls below already see the new state.
    world().hierarchyChangedAround(*this);
    if (holdsLandmarks()) world().landmarksChanged();
    std::vector<GameObject*> changed;
    std::vector<GameObject*> stack{this};
    while (!stack.empty()) {
        GameObject* o = stack.back();
        stack.pop_back();
        o->activeInHierarchy_ = active;
        changed.push_back(o);
        for (auto it = o->children_.rbegin(); it != o->children_.rend(); ++it) {
            if ((*it)->activeSelf_) stack.push_back(*it);
        }
    }
    if (world().lifecycleSuspended()) return;
    for (GameObject* o : changed) {
        for (std::size_t i = 0; i < o->components_.size(); ++i) o->components_[i]->syncLifecycle();
    }
}

void GameObject::setParent(GameObject* newParent, bool keepWorldPlacement) {
    if (newParent == parent_) return;
    if (newParent == this || (newParent && newParent->isDescendantOf(*this))) {
        logError("cannot move " + *name_ + " under itself or one of its descendants");
        return;
    }
    // The new child goes after the children the data gives its parent.
    if (newParent) newParent->buildIfDeferred();
    const Vec3 worldPosition = transform_.position();
    const Quat worldRotation = transform_.rotation();
    const Vec3 worldScale = transform_.lossyScale();
    world().hierarchyChangedAround(*this);
    if (holdsLandmarks()) world().landmarksChanged();
    if (parent_) {
        parent_->countUpdaters(-updatersBelow_);
        parent_->countLandmarks(-landmarksBelow_);
    }

    if (parent_) {
        auto& siblings = parent_->children_;
        siblings.erase(std::find(siblings.begin(), siblings.end(), this));
    } else {
        scene_->removeRoot(this);
    }
    if (newParent && newParent->scene_ != scene_) world().moveSubtreeToScene(*this, *newParent->scene_);
    parent_ = newParent;
    if (newParent) {
        newParent->children_.push_back(this);
        newParent->countUpdaters(updatersBelow_);
        newParent->countLandmarks(landmarksBelow_);
    } else {
        scene_->addRoot(this);
    }
    world().subtreeChangedAt(*this);  // the subtrees it joined; those it left were told above

    transform_.setClean();  // force the subtree walk: placement changed under every child
    transform_.markDirty();
    if (keepWorldPlacement) {
        transform_.setRotation(worldRotation);
        transform_.setLossyScale(worldScale);
        transform_.setPosition(worldPosition);
    }
    refreshActiveInHierarchy(newParent ? newParent->activeInHierarchy_ : true);
}

void GameObject::countLandmarks(int delta) {
    // A count at the top is no longer exact, and everything above it is at the
    // top too: it, and they, stay there.
    for (GameObject* o = this; o && o->landmarksBelow_ != kManyLandmarks; o = o->parent_) {
        const int count = o->landmarksBelow_ + delta;
        o->landmarksBelow_ = static_cast<std::uint16_t>(std::min<int>(count, kManyLandmarks));
    }
}

void GameObject::deferBuild(std::unique_ptr<DeferredBuild> build) {
    if (activeSelf_ || !children_.empty() || !components_.empty()) {
        logError("only an inactive, empty object can build later: " + *name_);
        return;
    }
    build->firstTagOrder_ = world().reserveTagOrders(build->tagAssignments());
    deferred_ = std::move(build);
}

void GameObject::buildDeferredNow() const {
    // The object stays inactive throughout, and everything built under it starts
    // inactive in the hierarchy, so no lifecycle call is due until it activates.
    auto& self = const_cast<GameObject&>(*this);
    const std::unique_ptr<DeferredBuild> build = std::move(self.deferred_);
    world().suspendLifecycle();
    world().beginTagOrders(build->firstTagOrder_, build->tagAssignments());
    std::string error;
    const bool built = build->build(self, error);
    world().endTagOrders();
    if (!built) {
        // The data was checked when it was read, so this is a fault in the engine:
        // play on with what was built rather than stop.
        logError("the contents of " + *name_ + " could not be built: " + error);
    }
    world().resumeLifecycle({});
}

Component& GameObject::attach(std::unique_ptr<Component> component) {
    buildIfDeferred();
    component->owner_ = this;
    component->mayUpdate_ = world().classMayUpdate(*component);
    if (component->mayUpdate_ && !component->resting_) countUpdaters(1);
    // Counted first, so that a component that updates marks the list.
    world().hierarchyChangedAround(*this);
    if (component->landmark_) {
        countLandmarks(1);
        world().landmarksChanged();
    }
    components_.push_back(std::move(component));
    Component& added = *components_.back();
    if (!world().lifecycleSuspended()) added.syncLifecycle();
    return added;
}

void GameObject::removeComponent(Component& component) {
    auto it = std::find_if(components_.begin(), components_.end(), [&](const auto& p) { return p.get() == &component; });
    if (it == components_.end()) return;
    std::unique_ptr<Component> owned = std::move(*it);
    components_.erase(it);
    world().hierarchyChanged();
    if (owned->mayUpdate_ && !owned->resting_) countUpdaters(-1);
    if (owned->landmark_) {
        countLandmarks(-1);
        world().landmarksChanged();
    }
    owned->removed_ = true;
    if (owned->enableNotified_) {
        owned->enableNotified_ = false;
        owned->onDisable();
    }
    if (owned->awoken_) owned->onDestroy();
    // Deleted at the end of the frame: the update pass may still hold a pointer.
    world().deleteAtFrameEnd(owned.release());
}

}  // namespace engine

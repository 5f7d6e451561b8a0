// World.cpp (engine/core): the objects' side of the world: starts and updates, the lifecycle of built trees, the tag index.
#include "engine/core/World.h"

#include "engine/core/Log.h"

#include <algorithm>
#include <cmath>

namespace engine {

void World::runPendingStarts() {
    // The batch swaps buffers with the pending list, so a frame with nothing new
    // to start allocates nothing. Starts that create components add them to the
    // (now empty) pending list.
    startBatch_.clear();
    startBatch_.swap(pendingStart_);
    std::size_t waiting = 0;
    const std::size_t count = startBatch_.size();
    for (std::size_t i = 0; i < count; ++i) {
        Component* c = startBatch_[i];
        if (c->removed_ || c->started_) continue;
        if (!c->isActiveAndEnabled()) {
            startBatch_[waiting++] = c;
            continue;
        }
        c->started_ = true;
        c->start();
    }
    // Components still waiting keep their place ahead of those added meanwhile.
    startBatch_.resize(waiting);
    startBatch_.insert(startBatch_.end(), pendingStart_.begin(), pendingStart_.end());
    pendingStart_.swap(startBatch_);
    startBatch_.clear();
}

const World::PlacementInverse& World::placementInverse(const Transform& transform) {
    const std::uint64_t stamp = transform.changeStamp();
    // A stamp belongs to one state of one transform of this world: every
    // transform takes a fresh one when it is made and whenever it moves.
    if (&transform == invertedTransform_ && stamp == invertedStamp_) return inverted_;
    const Mat4 placement = transform.localToWorldMatrix();
    inverted_.invertible = std::fabs(glm::determinant(placement)) >= 1e-12f;
    inverted_.matrix = inverted_.invertible ? glm::inverse(placement) : Mat4(1.0f);
    invertedTransform_ = &transform;
    invertedStamp_ = stamp;
    return inverted_;
}

void World::collectUpdaters(GameObject& object) {
    if (!object.activeInHierarchy_ || object.updatersBelow_ == 0) return;
    for (std::size_t i = 0; i < object.components_.size(); ++i) {
        Component& c = *object.components_[i];
        if (!c.mayUpdate_) continue;
        // A component made before its class was found to have no update learns it here.
        if (!classMayUpdate(c)) {
            dropFromUpdates(c);
            continue;
        }
        updaters_.push_back(&c);
    }
    for (GameObject* child : object.children_) collectUpdaters(*child);
}

void World::dropFromUpdates(Component& component) {
    if (!component.mayUpdate_) return;
    component.mayUpdate_ = false;
    component.owner_->countUpdaters(-1);
}

void World::rebuildUpdateList() {
    updaters_.clear();
    for (Scene* scene : {activeScene_.get(), persistent_.get()}) {
        for (GameObject* root : scene->roots_) collectUpdaters(*root);
    }
    updateListStale_ = false;
}

void World::learnClassWithoutUpdate(Component& component) {
    dropFromUpdates(component);
    classesWithoutUpdate_.insert(&typeid(component));
    updateListStale_ = true;
}

bool World::classMayUpdate(const Component& component) const {
    return classesWithoutUpdate_.count(&typeid(component)) == 0;
}

void World::runUpdates() {
    // Only components whose class has an update are listed; a class is taken to
    // have one until its first call reaches Component::update.
    if (updateListStale_) rebuildUpdateList();
    // A snapshot of who is due: objects created, moved, activated or enabled during
    // the pass update from the next frame on, and nothing is deleted before the
    // pass ends. Hierarchy changes during the pass only mark the list stale, so
    // the list itself holds still.
    updateOrder_.clear();
    for (Component* c : updaters_) {
        if (c->enabled_ && c->started_ && c->owner_->activeInHierarchy_) updateOrder_.push_back(c);
    }
    for (Component* c : updateOrder_) {
        // isActiveAndEnabled(), read in place: it is asked of every updater every frame.
        if (c->enabled_ && !c->removed_ && c->owner_->activeInHierarchy_) c->update();
    }
}

const SceneListEntry* World::sceneEntry(int buildIndex) const {
    if (buildIndex < 0 || buildIndex >= sceneCount()) return nullptr;
    return &sceneList_[static_cast<std::size_t>(buildIndex)];
}

void World::requestReloadActiveScene() {
    if (activeScene_ && activeScene_->buildIndex() >= 0) pendingLoad_ = activeScene_->buildIndex();
}

void World::collectSubtree(GameObject& root, std::vector<GameObject*>& out) {
    out.push_back(&root);
    for (GameObject* child : root.children_) collectSubtree(*child, out);
}

void World::resumeLifecycle(const std::vector<GameObject*>& builtRoots) {
    if (lifecycleSuspended_ > 0) --lifecycleSuspended_;
    if (lifecycleSuspended_ > 0) return;
    // Every awake/onEnable of the new tree runs now, before any of its starts. A
    // snapshot keeps the walk safe when an awake activates, moves or creates objects.
    std::vector<GameObject*> all;
    for (GameObject* root : std::vector<GameObject*>(builtRoots)) collectSubtree(*root, all);
    for (GameObject* o : all) {
        if (!o->activeInHierarchy_) continue;
        for (std::size_t i = 0; i < o->components_.size(); ++i) o->components_[i]->syncLifecycle();
    }
}

GameObject& World::createObjectIn(Scene& scene, std::string name, GameObject* parent) {
    // A new child goes after the children the data gives its parent.
    if (parent) parent->buildIfDeferred();
    auto object = std::make_unique<GameObject>(*this, scene, std::move(name));
    GameObject& created = *object;
    scene.objects_.push_back(std::move(object));
    hierarchyChanged();
    if (parent) {
        created.parent_ = parent;
        parent->children_.push_back(&created);
        created.activeInHierarchy_ = parent->activeInHierarchy_;
    } else {
        scene.addRoot(&created);
    }
    return created;
}

GameObject& World::createObject(std::string name, GameObject* parent) {
    Scene& scene = parent ? parent->scene() : *activeScene_;
    return createObjectIn(scene, std::move(name), parent);
}

void World::discardSubtree(GameObject& root) {
    hierarchyChanged();
    std::vector<GameObject*> all;
    collectSubtree(root, all);
    if (root.holdsLandmarks()) landmarksChanged();
    if (root.parent_) {
        root.parent_->countUpdaters(-root.updatersBelow_);
        root.parent_->countLandmarks(-root.landmarksBelow_);
        auto& siblings = root.parent_->children_;
        siblings.erase(std::find(siblings.begin(), siblings.end(), &root));
    } else {
        root.scene_->removeRoot(&root);
    }
    for (GameObject* o : all) {
        forgetObject(*o);
        for (const auto& c : o->components_) c->removed_ = true;
        pendingStart_.erase(std::remove_if(pendingStart_.begin(), pendingStart_.end(),
                                           [o](Component* c) { return c->owner_ == o; }),
                            pendingStart_.end());
        o->scene_->release(o);  // deletes it
    }
}

void World::moveSubtreeToScene(GameObject& root, Scene& target) {
    target.world_ = this;
    std::vector<GameObject*> all;
    collectSubtree(root, all);
    for (GameObject* o : all) {
        Scene& from = *o->scene_;
        std::unique_ptr<GameObject> owned = from.release(o);
        o->scene_ = &target;
        target.objects_.push_back(std::move(owned));
    }
}

void World::keepAcrossLoads(GameObject& root) {
    if (root.parent_) {
        logWarning("only root objects can be kept across scene loads: " + root.name());
        return;
    }
    if (root.scene_ == persistent_.get()) return;
    hierarchyChanged();
    if (root.holdsLandmarks()) landmarksChanged();
    root.scene_->removeRoot(&root);
    moveSubtreeToScene(root, *persistent_);
    persistent_->addRoot(&root);
}

const std::string* World::intern(std::string_view text) {
    auto it = texts_.find(text);
    if (it == texts_.end()) it = texts_.emplace(text).first;
    return &*it;
}

void World::indexTag(GameObject& object, const std::string* oldTag) {
    if (oldTag != untagged_) {
        auto it = tagIndex_.find(oldTag);
        if (it != tagIndex_.end()) {
            auto& list = it->second;
            list.erase(std::remove_if(list.begin(), list.end(), [&](const Tagged& t) { return t.object == &object; }),
                       list.end());
        }
    }
    if (object.tag_ == untagged_) return;
    const std::uint64_t order = takeTagOrder();
    auto& list = tagIndex_[object.tag_];
    // Almost always the end: only a subtree built late lands before objects
    // that took their tags after its place was held.
    const auto at = std::upper_bound(list.begin(), list.end(), order,
                                     [](std::uint64_t o, const Tagged& t) { return o < t.order; });
    list.insert(at, Tagged{order, &object});
}

std::uint64_t World::takeTagOrder() { return reserveTagOrders(1); }

std::uint64_t World::reserveTagOrders(std::uint64_t count) {
    if (!tagOrderBlocks_.empty()) {
        TagOrderBlock& block = tagOrderBlocks_.back();
        if (block.end - block.next >= count) {
            const std::uint64_t first = block.next;
            block.next += count;
            return first;
        }
        logError("a subtree built late took more tags than its data gives; the tag index may list it out of order");
    }
    const std::uint64_t first = nextTagOrder_;
    nextTagOrder_ += count;
    return first;
}

void World::forgetObject(GameObject& object) {
    if (object.tag_ == untagged_) return;
    auto it = tagIndex_.find(object.tag_);
    if (it == tagIndex_.end()) return;
    auto& list = it->second;
    list.erase(std::remove_if(list.begin(), list.end(), [&](const Tagged& t) { return t.object == &object; }),
               list.end());
}

bool World::anyActiveWithTag(std::string_view tag) const { return findFirstActiveWithTag(tag) != nullptr; }

GameObject* World::findFirstActiveWithTag(std::string_view tag) const {
    const auto name = texts_.find(tag);
    if (name == texts_.end()) return nullptr;
    auto it = tagIndex_.find(&*name);
    if (it == tagIndex_.end()) return nullptr;
    for (const Tagged& t : it->second) {
        if (t.object->activeInHierarchy_) return t.object;
    }
    return nullptr;
}

}  // namespace engine

// World.cpp: the objects' side of the world: starts and updates, the lifecycle of built trees, scenes, the tag index and the scene-wide lookups.
#include "engine/core/World.h"

#include "engine/core/GameObject.h"
#include "engine/core/LandmarkComponent.h"
#include "engine/core/Log.h"
#include "engine/core/PlacementInverse.h"
#include "engine/core/Scene.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <cmath>

namespace engine {

struct World::Books {
    std::vector<std::string> sceneNames;  // by build index
    std::unique_ptr<Scene> active;
    std::unique_ptr<Scene> persistent;

    std::vector<Component*> startBatch;  // kept between frames so that starting allocates nothing
    // Every component on an active object whose class has an update, in scene
    // order, enabled or not; rebuilt only when the hierarchy changes.
    std::vector<Component*> updaters;
    // The updaters that are due this frame, taken when the pass begins.
    std::vector<Component*> updateOrder;
    // By type_info address, which is cheap to hash. Should a class ever have two
    // (across shared libraries), a component of the unknown one merely takes one
    // more call to Component::update.
    std::unordered_set<const std::type_info*> classesWithoutUpdate;
    std::vector<std::unique_ptr<Component>> removed;

    std::unordered_map<const std::type_info*, Component*> published;
    // The landmark lookups' answers (nullptr included) as of the world's landmark version.
    struct FoundLandmark {
        const std::type_info* type = nullptr;
        Component* found = nullptr;
        std::uint64_t version = 0;
    };
    std::vector<FoundLandmark> foundLandmarks;

    struct StringHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };
    std::unordered_set<std::string, StringHash, std::equal_to<>> texts;  // node-based: the texts never move
    struct Tagged {
        std::uint64_t order = 0;  // its place in the tag index (takeTagOrder)
        GameObject* object = nullptr;
    };
    std::unordered_map<const std::string*, std::vector<Tagged>> tagIndex;  // by interned tag; each list by order
    // "MainCamera" in `texts`, once it is there.
    const std::string* mainCameraTag = nullptr;
    struct TagOrderBlock {
        std::uint64_t next = 0;
        std::uint64_t end = 0;
    };
    std::vector<TagOrderBlock> tagOrderBlocks;  // the subtrees being built late, innermost last
    std::uint64_t nextTagOrder = 0;

    // The placement inverse last asked for, and the transform and stamp it belongs to.
    struct KeptInverse {
        const Transform* transform = nullptr;
        std::uint64_t stamp = 0;
        PlacementInverse inverse;
    };
    KeptInverse inverse;
};

World::World() : books_(new Books) {
    untagged_ = intern("Untagged");
    books_->active = std::make_unique<Scene>("Untitled", -1);
    books_->persistent = std::make_unique<Scene>("KeptAcrossLoads", -1);
    activeScene_ = books_->active.get();
    persistent_ = books_->persistent.get();
    activeScene_->world_ = this;
    persistent_->world_ = this;
}

World::~World() { delete books_; }

void World::setSceneNames(std::vector<std::string> names) { books_->sceneNames = std::move(names); }

int World::buildIndexOf(std::string_view sceneName) const {
    const std::vector<std::string>& names = books_->sceneNames;
    const auto found = std::find(names.begin(), names.end(), sceneName);
    return found == names.end() ? -1 : static_cast<int>(found - names.begin());
}

bool World::beginFrame(float deltaSeconds) {
    const bool paused = paused_;
    deltaTime_ = paused ? 0.0f : deltaSeconds;
    time_ += deltaSeconds;
    if (paused) pausedSeconds_ += deltaSeconds;
    ++frameCount_;
    return paused;
}

int World::takePendingLoad() {
    const int index = pendingLoad_;
    pendingLoad_ = -1;
    return index;
}

void World::deleteRemovedComponents() {
    if (books_->removed.empty()) return;
    std::erase_if(pendingStart_, [](Component* c) { return c->removed_; });
    books_->removed.clear();
}

void World::deleteAtFrameEnd(Component* removed) { books_->removed.emplace_back(removed); }

Scene& World::openScene(std::string name, int buildIndex) {
    books_->active = std::make_unique<Scene>(std::move(name), buildIndex);
    activeScene_ = books_->active.get();
    activeScene_->world_ = this;
    ++sceneLoadCount_;
    hierarchyChanged();
    landmarksChanged();
    return *activeScene_;
}

void World::unloadScene(Scene& scene) {
    // Out of the world's hands first: while its objects hear that they go, the
    // scene is no longer the active one (or the kept one).
    std::unique_ptr<Scene> owned;
    if (&scene == activeScene_) {
        owned = std::move(books_->active);
        activeScene_ = nullptr;
    } else if (&scene == persistent_) {
        owned = std::move(books_->persistent);
        persistent_ = nullptr;
    } else {
        return;
    }
    hierarchyChanged();
    landmarksChanged();

    std::vector<GameObject*> all;
    for (GameObject* root : scene.roots_) collectSubtree(*root, all);
    for (GameObject* o : all) {
        for (const auto& c : o->components_) {
            if (c->enableNotified_) {
                c->enableNotified_ = false;
                c->onDisable();
            }
        }
    }
    for (GameObject* o : all) {
        for (const auto& c : o->components_) {
            c->removed_ = true;
            if (c->awoken_) c->onDestroy();
        }
    }
    const Scene* gone = &scene;
    std::erase_if(pendingStart_, [gone](Component* c) { return &c->owner_->scene() == gone; });
    for (GameObject* o : all) forgetObject(*o);
    // Objects created during onDisable/onDestroy also belong to the scene.
    for (const auto& o : scene.objects_) forgetObject(*o);
}

void World::runPendingStarts() {
    // The batch swaps buffers with the pending list, so a frame with nothing new
    // to start allocates nothing. Starts that create components add them to the
    // (now empty) pending list.
    books_->startBatch.clear();
    books_->startBatch.swap(pendingStart_);
    std::size_t waiting = 0;
    const std::size_t count = books_->startBatch.size();
    for (std::size_t i = 0; i < count; ++i) {
        Component* c = books_->startBatch[i];
        if (c->removed_ || c->started_) continue;
        if (!c->isActiveAndEnabled()) {
            books_->startBatch[waiting++] = c;
            continue;
        }
        c->started_ = true;
        c->start();
    }
    // Components still waiting keep their place ahead of those added meanwhile.
    books_->startBatch.resize(waiting);
    books_->startBatch.insert(books_->startBatch.end(), pendingStart_.begin(), pendingStart_.end());
    pendingStart_.swap(books_->startBatch);
    books_->startBatch.clear();
}

const PlacementInverse& World::placementInverse(const Transform& transform) {
    Books::KeptInverse& kept = books_->inverse;
    const std::uint64_t stamp = transform.changeStamp();
    // A stamp belongs to one state of one transform of this world: every
    // transform takes a fresh one when it is made and whenever it moves.
    if (&transform == kept.transform && stamp == kept.stamp) return kept.inverse;
    const Mat4 placement = transform.localToWorldMatrix();
    kept.inverse.invertible = std::fabs(glm::determinant(placement)) >= 1e-12f;
    kept.inverse.matrix = kept.inverse.invertible ? glm::inverse(placement) : Mat4(1.0f);
    kept.transform = &transform;
    kept.stamp = stamp;
    return kept.inverse;
}

void World::collectUpdaters(GameObject& object) {
    if (!object.activeInHierarchy_ || object.updatersBelow_ == 0) return;
    int here = 0;
    for (std::size_t i = 0; i < object.components_.size(); ++i) {
        Component& c = *object.components_[i];
        if (!c.mayUpdate_ || c.resting_) continue;
        // A component made before its class was found to have no update learns it here.
        if (!classMayUpdate(c)) {
            dropFromUpdates(c);
            continue;
        }
        books_->updaters.push_back(&c);
        ++here;
    }
    // A raft's sway is its only updater: its dozens of parts need no look.
    if (object.updatersBelow_ == here) return;
    for (GameObject* child : object.children_) collectUpdaters(*child);
}

void World::hierarchyChangedAround(const GameObject& object) {
    if (object.updatersBelow_ > 0) updateListStale_ = true;
    ++hierarchyVersion_;
    subtreeChangedAt(object);
}

void World::subtreesChanged() {
    for (WatchedSubtree& w : watchedSubtrees_) ++w.version;
}

void World::subtreeChangedAt(const GameObject& object) {
    if (watchedSubtrees_.empty()) return;
    for (const GameObject* o = &object; o; o = o->parent_) {
        if (!o->subtreeWatched_) continue;
        for (WatchedSubtree& w : watchedSubtrees_) {
            if (w.root == o) ++w.version;
        }
    }
}

void World::watchSubtree(GameObject& root) {
    for (WatchedSubtree& w : watchedSubtrees_) {
        if (w.root == &root) {
            ++w.watches;
            return;
        }
    }
    watchedSubtrees_.push_back({&root, 1, hierarchyVersion_});
    root.subtreeWatched_ = true;
}

void World::unwatchSubtree(GameObject& root) {
    for (auto it = watchedSubtrees_.begin(); it != watchedSubtrees_.end(); ++it) {
        if (it->root != &root) continue;
        if (--it->watches == 0) {
            watchedSubtrees_.erase(it);
            root.subtreeWatched_ = false;
        }
        return;
    }
}

std::uint64_t World::subtreeVersion(const GameObject& root) const {
    for (const WatchedSubtree& w : watchedSubtrees_) {
        if (w.root == &root) return w.version;
    }
    return hierarchyVersion_;  // not watched: any change counts
}

void World::dropFromUpdates(Component& component) {
    if (!component.mayUpdate_) return;
    component.mayUpdate_ = false;
    if (!component.resting_) component.owner_->countUpdaters(-1);
}

void World::updatingChanged(Component& component) {
    if (!component.mayUpdate_) return;
    component.owner_->countUpdaters(component.resting_ ? -1 : 1);
    // One that rests stays listed, passed over, until the list is next rebuilt
    // for another reason; one that asks back in needs its place in scene order.
    if (!component.resting_) updateListStale_ = true;
}

void World::rebuildUpdateList() {
    books_->updaters.clear();
    for (Scene* scene : {activeScene_, persistent_}) {
        if (!scene) continue;
        for (GameObject* root : scene->roots_) collectUpdaters(*root);
    }
    updateListStale_ = false;
}

void World::learnClassWithoutUpdate(Component& component) {
    dropFromUpdates(component);
    books_->classesWithoutUpdate.insert(&typeid(component));
    updateListStale_ = true;
}

bool World::classMayUpdate(const Component& component) const {
    return books_->classesWithoutUpdate.count(&typeid(component)) == 0;
}

void World::runUpdates() {
    // Only components whose class has an update are listed; a class is taken to
    // have one until its first call reaches Component::update.
    if (updateListStale_) rebuildUpdateList();
    // A snapshot of who is due: objects created, moved, activated or enabled during
    // the pass update from the next frame on, and nothing is deleted before the
    // pass ends. Hierarchy changes during the pass only mark the list stale, so
    // the list itself holds still.
    books_->updateOrder.clear();
    for (Component* c : books_->updaters) {
        if (c->enabled_ && !c->resting_ && c->started_ && c->owner_->activeInHierarchy_) books_->updateOrder.push_back(c);
    }
    for (Component* c : books_->updateOrder) {
        // isActiveAndEnabled(), read in place: it is asked of every updater every frame.
        if (c->enabled_ && !c->resting_ && !c->removed_ && c->owner_->activeInHierarchy_) c->update();
    }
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
    if (parent) {
        created.parent_ = parent;
        parent->children_.push_back(&created);
        created.activeInHierarchy_ = parent->activeInHierarchy_;
    } else {
        scene.addRoot(&created);
    }
    hierarchyChangedAround(created);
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
        std::erase_if(pendingStart_, [o](Component* c) { return c->owner_ == o; });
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
    if (root.scene_ == persistent_) return;
    hierarchyChanged();
    if (root.holdsLandmarks()) landmarksChanged();
    root.scene_->removeRoot(&root);
    moveSubtreeToScene(root, *persistent_);
    persistent_->addRoot(&root);
}

const std::string* World::intern(std::string_view text) {
    auto it = books_->texts.find(text);
    if (it == books_->texts.end()) it = books_->texts.emplace(text).first;
    return &*it;
}

void World::indexTag(GameObject& object, const std::string* oldTag) {
    if (oldTag != untagged_) {
        auto it = books_->tagIndex.find(oldTag);
        if (it != books_->tagIndex.end()) {
            auto& list = it->second;
            list.erase(std::remove_if(list.begin(), list.end(), [&](const Books::Tagged& t) { return t.object == &object; }),
                       list.end());
        }
    }
    if (object.tag_ == untagged_) return;
    const std::uint64_t order = takeTagOrder();
    auto& list = books_->tagIndex[object.tag_];
    // Almost always the end: only a subtree built late lands before objects
    // that took their tags after its place was held.
    const auto at = std::upper_bound(list.begin(), list.end(), order,
                                     [](std::uint64_t o, const Books::Tagged& t) { return o < t.order; });
    list.insert(at, Books::Tagged{order, &object});
}

std::uint64_t World::takeTagOrder() { return reserveTagOrders(1); }

void World::beginTagOrders(std::uint64_t first, std::uint64_t count) { books_->tagOrderBlocks.push_back({first, first + count}); }

void World::endTagOrders() { books_->tagOrderBlocks.pop_back(); }

std::uint64_t World::reserveTagOrders(std::uint64_t count) {
    if (!books_->tagOrderBlocks.empty()) {
        Books::TagOrderBlock& block = books_->tagOrderBlocks.back();
        if (block.end - block.next >= count) {
            const std::uint64_t first = block.next;
            block.next += count;
            return first;
        }
        logError("a subtree built late took more tags than its data gives; the tag index may list it out of order");
    }
    const std::uint64_t first = books_->nextTagOrder;
    books_->nextTagOrder += count;
    return first;
}

void World::forgetObject(GameObject& object) {
    if (object.tag_ == untagged_) return;
    auto it = books_->tagIndex.find(object.tag_);
    if (it == books_->tagIndex.end()) return;
    auto& list = it->second;
    list.erase(std::remove_if(list.begin(), list.end(), [&](const Books::Tagged& t) { return t.object == &object; }), list.end());
}

bool World::anyActiveWithTag(std::string_view tag) const { return findFirstActiveWithTag(tag) != nullptr; }

GameObject* World::findFirstActiveWithTag(std::string_view tag) const {
    const auto name = books_->texts.find(tag);
    if (name == books_->texts.end()) return nullptr;
    return firstActiveTagged(&*name);
}

GameObject* World::firstActiveTagged(const std::string* tag) const {
    auto it = books_->tagIndex.find(tag);
    if (it == books_->tagIndex.end()) return nullptr;
    for (const Books::Tagged& t : it->second) {
        if (t.object->activeInHierarchy_) return t.object;
    }
    return nullptr;
}

GameObject* World::mainCameraObject() const {
    if (!books_->mainCameraTag) {
        // The texts are never taken away, so once there its address holds.
        const auto name = books_->texts.find(std::string_view("MainCamera"));
        if (name == books_->texts.end()) return nullptr;
        books_->mainCameraTag = &*name;
    }
    return firstActiveTagged(books_->mainCameraTag);
}

// --- scene-wide lookups ---

namespace {

Component* findActiveInTree(GameObject& object, bool (*matches)(Component*), bool landmark) {
    if (!object.activeInHierarchy()) return nullptr;
    if (landmark && !object.holdsLandmarks()) return nullptr;
    for (int i = 0; i < object.componentCount(); ++i) {
        if (Component* c = object.componentAt(i); matches(c)) return c;
    }
    for (int i = 0; i < object.childCount(); ++i) {
        if (Component* found = findActiveInTree(*object.child(i), matches, landmark)) return found;
    }
    return nullptr;
}

}  // namespace

Component* World::findFirstActive(const std::type_info& type, Matches matches, bool landmark) const {
    const auto walk = [&]() -> Component* {
        for (const Scene* scene : {activeScene_, persistent_}) {
            if (!scene) continue;
            for (GameObject* root : scene->roots_) {
                if (Component* found = findActiveInTree(*root, matches, landmark)) return found;
            }
        }
        return nullptr;
    };
    if (!landmark) return walk();
    auto& kept = books_->foundLandmarks;
    auto found = std::find_if(kept.begin(), kept.end(), [&type](const Books::FoundLandmark& f) { return f.type == &type; });
    if (found == kept.end()) found = kept.insert(found, Books::FoundLandmark{&type, nullptr, ~landmarkVersion_});
    if (found->version != landmarkVersion_) {
        found->found = walk();
        found->version = landmarkVersion_;
    }
    return found->found;
}

// --- published instances ---

Component* World::published(const std::type_info& type) const {
    const auto found = books_->published.find(&type);
    return found == books_->published.end() ? nullptr : found->second;
}

void World::publish(const std::type_info& type, Component* instance) { books_->published[&type] = instance; }

void World::withdraw(const std::type_info& type, const Component* instance) {
    const auto found = books_->published.find(&type);
    if (found != books_->published.end() && found->second == instance) books_->published.erase(found);
}

}  // namespace engine

// World.cpp (engine/world): the half of the world that owns the subsystems and
// steps them: making and ending the world, the frame loop, scene loads, and
// building templates. The rest of World (objects, lifecycle, tags) is defined in
// engine/core, below the subsystems, whose code moves objects and components.
#include "engine/core/World.h"

#include "engine/core/Log.h"
#include "engine/core/Trace.h"
#include "engine/input/Input.h"
#include "engine/motion/RoutineScheduler.h"
#include "engine/motion/TweenScheduler.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/scene/SceneData.h"
#include "engine/scene/SceneLibrary.h"
#include "engine/services/Analytics.h"
#include "engine/services/Haptics.h"
#include "engine/services/Sound.h"

#include <algorithm>

namespace engine {

World::World()
    : activeScene_(std::make_unique<Scene>("Untitled", -1)),
      persistent_(std::make_unique<Scene>("KeptAcrossLoads", -1)),
      settings_(std::make_unique<MemorySettingsStore>()),
      entropy_(std::make_unique<SystemEntropySource>()),
      trace_(std::make_unique<Trace>()),
      input_(std::make_unique<Input>()),
      tweens_(std::make_unique<TweenScheduler>()),
      routines_(std::make_unique<RoutineScheduler>()),
      physics_(std::make_unique<PhysicsWorld>()),
      haptics_(std::make_unique<Haptics>()),
      sound_(std::make_unique<Sound>()),
      analytics_(std::make_unique<Analytics>(*trace_)) {
    untagged_ = intern("Untagged");
    activeScene_->world_ = this;
    persistent_->world_ = this;
    trace_->setClock([this] { return time_; });
    routines_->setClock([this] { return playTime(); }, [this] { return frameCount_; });
}

World::~World() {
    if (activeScene_) unloadScene(std::move(activeScene_));
    if (persistent_) unloadScene(std::move(persistent_));
}

void World::frame(float deltaSeconds) {
    const bool paused = paused_;
    deltaTime_ = paused ? 0.0f : deltaSeconds;
    time_ += deltaSeconds;
    if (paused) pausedSeconds_ += deltaSeconds;
    ++frameCount_;
    input_->beginFrame();
    physics_->syncTransforms();
    runPendingStarts();
    runUpdates();
    if (!paused) {
        routines_->resume(playTime());
        tweens_->advance(deltaSeconds);
    }
    performPendingLoad();
    deleteRemovedComponents();
}

void World::deleteRemovedComponents() {
    // Routines of removed components (and of objects deactivated this frame) end
    // here, while their components still exist.
    routines_->sweepEndedOwners();
    if (removed_.empty()) return;
    pendingStart_.erase(std::remove_if(pendingStart_.begin(), pendingStart_.end(),
                                       [](Component* c) { return c->removed_; }),
                        pendingStart_.end());
    removed_.clear();
}

void World::performPendingLoad() {
    if (pendingLoad_ < 0) return;
    const int index = pendingLoad_;
    pendingLoad_ = -1;
    loadSceneNow(index);
}

bool World::loadSceneNow(int buildIndex) {
    const SceneListEntry* entry = sceneEntry(buildIndex);
    if (!entry) {
        logError("no scene has build index " + std::to_string(buildIndex));
        return false;
    }
    loading_ = true;
    if (activeScene_) unloadScene(std::move(activeScene_));
    // Whatever paused the game went with the old scene.
    paused_ = false;
    activeScene_ = std::make_unique<Scene>(entry->name, buildIndex);
    activeScene_->world_ = this;
    ++sceneLoadCount_;
    hierarchyChanged();
    landmarksChanged();

    suspendLifecycle();
    std::string error;
    const bool built = entry->build(*this, *activeScene_, error);
    if (!built) {
        logError("scene " + entry->name + " could not be built: " + error);
        std::vector<GameObject*> roots = activeScene_->roots_;
        for (GameObject* root : roots) discardSubtree(*root);
    }
    trace_->emit("scene_loaded", {{"index", buildIndex}, {"name", entry->name}});
    resumeLifecycle(activeScene_->roots_);
    loading_ = false;
    return built;
}

void World::unloadScene(std::unique_ptr<Scene> scene) {
    // Nothing may fire into a scene that is gone: its tweens, delayed calls and
    // routines stop first, without completing.
    tweens_->stopScene(*scene);
    routines_->stopScene(*scene);
    physics_->stopScene(*scene);
    hierarchyChanged();
    landmarksChanged();

    std::vector<GameObject*> all;
    for (GameObject* root : scene->roots_) collectSubtree(*root, all);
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
    Scene* raw = scene.get();
    pendingStart_.erase(std::remove_if(pendingStart_.begin(), pendingStart_.end(),
                                       [raw](Component* c) { return &c->owner_->scene() == raw; }),
                        pendingStart_.end());
    for (GameObject* o : all) forgetObject(*o);
    // Objects created during onDisable/onDestroy also belong to the scene.
    for (const auto& o : scene->objects_) forgetObject(*o);
}

GameObject& World::instantiate(const Template& tmpl, GameObject* parent) {
    Scene& scene = parent ? parent->scene() : *activeScene();
    suspendLifecycle();
    std::string error;
    GameObject* root = tmpl.library().buildTemplate(tmpl, *this, scene, parent, error);
    if (!root) {
        // Templates are checked when the data is loaded, so this means a fault in
        // the engine; play on with an empty object rather than crash.
        logError("template " + tmpl.name() + " could not be built: " + error);
        root = &createObjectIn(scene, tmpl.name(), parent);
    }
    resumeLifecycle({root});
    return *root;
}

}  // namespace engine

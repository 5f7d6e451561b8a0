// RunningWorld.cpp: making and ending the world's services, the frame loop, scene loads, and building templates.
#include "engine/world/RunningWorld.h"

#include "engine/core/EventHub.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/core/Settings.h"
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

namespace engine {

RunningWorld::RunningWorld()
    : random_(std::make_unique<Random>()),
      settings_(std::make_unique<MemorySettingsStore>()),
      entropy_(std::make_unique<SystemEntropySource>()),
      trace_(std::make_unique<Trace>()),
      events_(std::make_unique<EventHub>()),
      input_(std::make_unique<Input>()),
      tweens_(std::make_unique<TweenScheduler>()),
      routines_(std::make_unique<RoutineScheduler>()),
      physics_(std::make_unique<PhysicsWorld>()),
      haptics_(std::make_unique<Haptics>()),
      sound_(std::make_unique<Sound>()),
      analytics_(std::make_unique<Analytics>(*trace_)) {
    shareServices();
    trace_->setClock([this] { return time(); });
    routines_->setClock([this] { return playTime(); }, [this] { return frameCount(); });
}

RunningWorld::~RunningWorld() {
    // Everything in the scenes goes while the services it may still call are here.
    if (Scene* scene = activeScene()) unloadWhole(*scene);
    unloadWhole(persistentScene());
}

void RunningWorld::shareServices() {
    useServices({random_.get(), settings_.get(), entropy_.get(), trace_.get(), events_.get(), input_.get(), tweens_.get(),
                 routines_.get(), physics_.get(), haptics_.get(), sound_.get(), analytics_.get()});
}

void RunningWorld::setSettings(std::unique_ptr<SettingsStore> store) {
    settings_ = std::move(store);
    shareServices();
}

void RunningWorld::setEntropy(std::unique_ptr<EntropySource> source) {
    entropy_ = std::move(source);
    shareServices();
}

void RunningWorld::frame(float deltaSeconds) {
    const bool paused = beginFrame(deltaSeconds);
    input_->beginFrame();
    physics_->syncTransforms();
    runPendingStarts();
    runUpdates();
    if (!paused) {
        routines_->resume(playTime());
        tweens_->advance(deltaSeconds);
    }
    performPendingLoad();
    // Routines of removed components (and of objects deactivated this frame) end
    // here, while their components still exist.
    routines_->sweepEndedOwners();
    deleteRemovedComponents();
}

void RunningWorld::setSceneList(std::vector<SceneListEntry> scenes) {
    std::vector<std::string> names;
    for (const SceneListEntry& entry : scenes) names.push_back(entry.name);
    setSceneNames(std::move(names));
    sceneList_ = std::move(scenes);
}

const SceneListEntry* RunningWorld::sceneEntry(int buildIndex) const {
    if (buildIndex < 0 || buildIndex >= sceneCount()) return nullptr;
    return &sceneList_[static_cast<std::size_t>(buildIndex)];
}

void RunningWorld::performPendingLoad() {
    const int index = takePendingLoad();
    if (index >= 0) loadSceneNow(index);
}

bool RunningWorld::loadSceneNow(int buildIndex) {
    const SceneListEntry* entry = sceneEntry(buildIndex);
    if (!entry) {
        logError("no scene has build index " + std::to_string(buildIndex));
        return false;
    }
    if (Scene* old = activeScene()) unloadWhole(*old);
    // Whatever paused the game went with the old scene.
    setPaused(false);
    Scene& scene = openScene(entry->name, buildIndex);

    suspendLifecycle();
    std::string error;
    const bool built = entry->build(*this, scene, error);
    if (!built) {
        logError("scene " + entry->name + " could not be built: " + error);
        std::vector<GameObject*> made;
        for (int i = 0; i < scene.rootCount(); ++i) made.push_back(scene.root(i));
        for (GameObject* root : made) discardSubtree(*root);
    }
    trace_->emit("scene_loaded", {{"index", buildIndex}, {"name", entry->name}});
    std::vector<GameObject*> roots;
    for (int i = 0; i < scene.rootCount(); ++i) roots.push_back(scene.root(i));
    resumeLifecycle(roots);
    return built;
}

void RunningWorld::unloadWhole(Scene& scene) {
    // Nothing may fire into a scene that is gone: its tweens, delayed calls and
    // routines stop first, without completing.
    tweens_->stopScene(scene);
    routines_->stopScene(scene);
    physics_->stopScene(scene);
    unloadScene(scene);
}

GameObject& RunningWorld::instantiate(const Template& tmpl, GameObject* parent) {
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

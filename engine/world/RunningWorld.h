// RunningWorld.h: the world a front end or a test makes: it owns the services and subsystems, steps the frame, loads scenes and builds templates.
#pragma once

#include "engine/core/SceneList.h"
#include "engine/core/World.h"

#include <memory>
#include <string>
#include <vector>

namespace engine {

// The top of the engine. Objects and components see only World (engine/core);
// this class makes what World names (the settings, the generator, the trace,
// the event hub, input, tweens, routines, physics, haptics, sound, analytics),
// runs the frame steps listed in World.h through them, and loads scenes from
// its list.
class RunningWorld final : public World {
public:
    RunningWorld();
    RunningWorld(const RunningWorld&) = delete;
    RunningWorld& operator=(const RunningWorld&) = delete;
    ~RunningWorld() override;

    void frame(float deltaSeconds);

    void setSceneList(std::vector<SceneListEntry> scenes);
    int sceneCount() const { return static_cast<int>(sceneList_.size()); }
    const SceneListEntry* sceneEntry(int buildIndex) const;
    // Loads a scene at once (boot); returns false when the index is unknown or the
    // scene cannot be built.
    bool loadSceneNow(int buildIndex);

    GameObject& instantiate(const Template& tmpl, GameObject* parent = nullptr) override;

    void setSettings(std::unique_ptr<SettingsStore> store);
    void setEntropy(std::unique_ptr<EntropySource> source);

private:
    void performPendingLoad();
    // The subsystems let go of the scene (its tweens, routines and colliders
    // stop, nothing completing), then its objects go.
    void unloadWhole(Scene& scene);
    void shareServices();

    std::vector<SceneListEntry> sceneList_;
    std::unique_ptr<Random> random_;
    std::unique_ptr<SettingsStore> settings_;
    std::unique_ptr<EntropySource> entropy_;
    std::unique_ptr<Trace> trace_;
    std::unique_ptr<EventHub> events_;
    std::unique_ptr<Input> input_;
    std::unique_ptr<TweenScheduler> tweens_;
    std::unique_ptr<RoutineScheduler> routines_;
    std::unique_ptr<PhysicsWorld> physics_;
    std::unique_ptr<Haptics> haptics_;
    std::unique_ptr<Sound> sound_;
    std::unique_ptr<Analytics> analytics_;  // reports to trace_, so made after it and gone before it
};

}  // namespace engine

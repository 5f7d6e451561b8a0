// GameApp.h: the game as every front end drives it: set up once, then one frame() at a time.
#pragma once

#include "app/common/AllComponents.h"
#include "app/common/Autoplay.h"
#include "app/common/Options.h"
#include "app/common/RunRecord.h"
#include "engine/core/FrameStep.h"
#include "engine/core/Log.h"
#include "engine/world/RunningWorld.h"
#include "engine/scene/DataFile.h"
#include "Scripts/Core/LevelInvariants.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace engine {
class ComponentRegistry;
class Platform;
class SceneLibrary;
}

namespace raftline {

class CheckedScenes;

// Everything the game needs from the system comes from the platform the front
// end passes in: the settings text, the analytics log, rumble, the clock, and
// where messages for people go (the engine's log is pointed at it while the
// app lives).
class GameApp {
public:
    // The step of every fixed-step run (headless, screenshots, tests).
    static constexpr float kFixedStep = engine::kFixedStep;
    // A frame that took longer (a dragged window, a debugger stop, a tab in the
    // background) counts as this long, so the game never leaps.
    static constexpr float kLongestFrame = 0.1f;

    // The platform outlives the app.
    GameApp(Options options, engine::Platform& platform);
    GameApp(const GameApp&) = delete;
    GameApp& operator=(const GameApp&) = delete;
    ~GameApp();

    // Scene data handed over whole, never on disk (a fuzzer's folder, say): init()
    // reads it in place of the built-in copy or --scenes.
    void setSceneFiles(std::vector<engine::DataFile> files) { sceneFiles_ = std::move(files); }
    // Scene data already read and checked, shared by many games in one process
    // (a test suite starts hundreds, and checking the data is most of a start):
    // init() builds from it and reads nothing. It must outlive the app.
    void setSceneLibrary(const engine::SceneLibrary& library) { sharedLibrary_ = &library; }

    // Reads the scene data, opens the settings, and loads the start-up scene.
    // On failure `error` says why, in one message.
    bool init(std::string& error);

    // Advances the game by `deltaSeconds` of real time, at most kLongestFrame.
    void frame(float deltaSeconds);
    // Debug builds stop the process at the first frame that breaks a rule of
    // the level, the rule named. A test harness that checks the same rules
    // after every frame turns this off, so a break is its failure, not a crash.
    void setStopsAtBrokenRules(bool stops) { stopsAtBrokenRules_ = stops; }
    // True once --seconds of game time have passed, autoplay has played its
    // levels, or a replay has reached the end of its record.
    bool finished() const;

    engine::RunningWorld& world() { return world_; }
    const Options& options() const { return options_; }
    // The scenes the app read itself, once init() has; null when it builds
    // from a shared library.
    const CheckedScenes* ownScenes() const { return ownScenes_.get(); }
    engine::Platform& platform() { return platform_; }

private:
    bool readScenes(std::string& error);
    void prepareSounds();
    void startAutoplay();
    bool startReplay(std::string& error);
    bool startRecording(std::string& error);
    void feedReplay(std::int64_t frame);

    Options options_;
    engine::Platform& platform_;
    engine::LogSink previousLogSink_;
    // Made when the app reads its own scenes (not for a shared library); held
    // apart so that the many who drive the app never parse the scene reader's headers.
    std::unique_ptr<CheckedScenes> ownScenes_;
    std::optional<std::vector<engine::DataFile>> sceneFiles_;
    const engine::SceneLibrary* sharedLibrary_ = nullptr;
    engine::RunningWorld world_;
    std::unique_ptr<Autoplay> autoplay_;
    RunRecorder recorder_;
    std::optional<RunRecord> replay_;
    std::size_t replayEvent_ = 0, replayStep_ = 0, replaySize_ = 0;
    float replayDelta_ = kFixedStep;
    LevelInvariantCheck invariants_;  // debug builds check the level after every frame
    bool stopsAtBrokenRules_ = true;
};

// The built-in copy of Scenes/, as the scene library reads it.
std::vector<engine::DataFile> embeddedSceneFiles();

}  // namespace raftline

// GameApp.cpp: wiring of the platform, scene data and trace into the world; the capped frame.
#include "app/common/GameApp.h"

#include "app/common/CheckedScenes.h"

#include "Scripts/Core/GameEventTrace.h"
#include "Scripts/Core/GameEvents.h"
#include "Scripts/Core/LevelInvariants.h"
#include "Scripts/Core/LevelComponents.h"
#include "Scripts/Core/Player.h"
#include "Scripts/Core/Spawner/StageRequest.h"
#include "Scripts/Core/TapPoint.h"
#include "Scripts/Core/Spawner/StressStage.h"
#include "Scripts/Managers/GameManager.h"
#include "Scripts/EmbeddedScenes.h"
#include "Scripts/BuiltInSounds.h"
#include "engine/core/Log.h"
#include "engine/core/PrintableText.h"
#include "engine/core/Random.h"
#include "engine/core/Trace.h"
#include "Scripts/Managers/LevelProgress.h"
#include "engine/motion/RoutineScheduler.h"
#include "engine/motion/TweenScheduler.h"
#include "engine/platform/Platform.h"
#include "engine/platform/PlatformSettingsStore.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/SceneLibrary.h"
#include "engine/services/Analytics.h"
#include "engine/services/Haptics.h"
#include "engine/services/Sound.h"

#include <algorithm>
#include <cmath>
#include <random>
#include <cstdlib>

namespace raftline {

namespace {

// Runs recorded to a file and replayed from one, and scene data read from a
// folder, are the desktop's and the tools'. The browser has no files and its
// page never asks for them, so its build leaves those paths out, and with
// them the readers, the writer and the C library's file streams behind them:
// 14 KB of its download after gzip.
#ifdef __EMSCRIPTEN__
constexpr bool kFiles = false;
#else
constexpr bool kFiles = true;
#endif

}  // namespace

std::vector<engine::DataFile> embeddedSceneFiles() {
    std::vector<engine::DataFile> files;
    // The table ends at the entry whose path is null. Each text is built from pointer and size, so
    // a zero byte inside the data does not cut it short.
    for (const EmbeddedFile* f = kEmbeddedScenes; f->path; ++f) {
        files.push_back({f->path, std::string(reinterpret_cast<const char*>(f->data), f->size)});
    }
    return files;
}

GameApp::GameApp(Options options, engine::Platform& platform) : options_(std::move(options)), platform_(platform) {
    // One line a message, whatever outside text it quotes: the platform shows it as it is.
    previousLogSink_ = engine::setLogSink(
        [&platform](engine::LogLevel level, std::string_view message) { platform.log(level, engine::printable(message)); });
    world_.analytics().setPlatform(&platform_);
    world_.haptics().setPlatform(&platform_);
    world_.sound().setPlatform(&platform_);
    traceGameEvents(world_);
}

GameApp::~GameApp() {
    if (kFiles && recorder_.isOpen()) recorder_.end(world_.frameCount());
    world_.sound().setPlatform(nullptr);
    world_.haptics().setPlatform(nullptr);
    world_.analytics().setPlatform(nullptr);
    engine::setLogSink(std::move(previousLogSink_));
}

bool GameApp::init(std::string& error) {
    if (kFiles && !options_.replay.empty() && !startReplay(error)) return false;
    world_.trace().setLevel(options_.trace);
    world_.setDeveloperMode(options_.dev);

    if (!readScenes(error)) return false;
    world_.setSceneList((sharedLibrary_ ? *sharedLibrary_ : ownScenes_->library()).sceneList());
    prepareSounds();

    world_.setSettings(std::make_unique<engine::PlatformSettingsStore>(platform_));
    if (options_.level) LevelProgress::StoreLevel(world_, *options_.level);
    if (!options_.stage.empty()) {
        // Kept across loads, so that Retry and Next play the stage again.
        world_.createObjectIn(world_.persistentScene(), "Stage request", nullptr).addComponent<StageRequest>().stage =
            options_.stage;
    }

    if (kFiles && !options_.record.empty() && !startRecording(error)) return false;
    if (options_.seed) world_.setEntropy(std::make_unique<engine::SystemEntropySource>(*options_.seed));
    if (options_.autoplay) startAutoplay();

    if (world_.sceneCount() == 0) {
        error = "the scene data lists no scene to start with";
        return false;
    }
    return world_.loadSceneNow(0);
}

bool GameApp::readScenes(std::string& error) {
    if (sharedLibrary_) return true;
    ownScenes_ = std::make_unique<CheckedScenes>();
    if (sceneFiles_) {
        const std::vector<engine::DataFile> files = std::move(*sceneFiles_);
        sceneFiles_.reset();
        return ownScenes_->read(files, error);
    }
    // The browser reads the built-in JSON, which gzip packs into 13 KB against
    // the compiled bytes' 16 for its download; everywhere else the start
    // parses no JSON.
    if (!kFiles) return ownScenes_->read(embeddedSceneFiles(), error);
    if (options_.scenesDir.empty()) return ownScenes_->readBuiltIn(error);
    return ownScenes_->read(options_.scenesDir, error);
}

// The recipes were checked when the game was built (a refused one stops the build).
void GameApp::prepareSounds() {
    engine::SoundBank bank = builtInSoundBank();
    // The names are copied out first because the bank itself is moved to the platform at the end.
    std::vector<std::string> names;
    for (const engine::SoundRecipe& recipe : bank.sounds) names.push_back(recipe.name);
    world_.sound().setNames(std::move(names));
    platform_.prepareSounds(std::move(bank));
}

void GameApp::startAutoplay() {
    autoplay_ = std::make_unique<Autoplay>(world_, options_.levels, platform_,
                                           options_.autoplayGreedy  ? Autoplay::Style::Greedy
                                           : options_.autoplayHints ? Autoplay::Style::Hints
                                                                    : Autoplay::Style::Plan);
    autoplay_->setMovesOnAfterLoss(options_.autoplayOnward);
    world_.input().setSource(autoplay_.get());
    autoplay_->setSummarySink([this](const Autoplay::LevelSummary& s) {
        engine::Trace::Fields line = engine::Trace::Fields::object();
        line["event"] = "summary";
        line["level"] = s.level;
        line["stage"] = s.stage;
        line["result"] = s.result;
        line["taps"] = s.taps;
        line["boardings"] = s.boardings;
        line["sim_seconds"] = std::round(s.simSeconds * 1000.0) / 1000.0;
        line["wall_ms"] = std::round(s.wallMs * 10.0) / 10.0;
        world_.trace().print(line);
    });
}

// A replay takes the place of the command line: the record says which level,
// which shuffle, whether the built-in player played, and what was traced.
bool GameApp::startReplay(std::string& error) {
    replay_ = RunRecord::read(options_.replay, error);
    if (!replay_) return false;
    options_.seed = replay_->seed;
    options_.level = replay_->level;
    options_.stage = replay_->stage;
    options_.autoplay = replay_->autoplayLevels.has_value();
    options_.levels = replay_->autoplayLevels.value_or(1);
    options_.autoplayGreedy = replay_->autoplayGreedy;
    options_.autoplayHints = replay_->autoplayHints;
    options_.autoplayOnward = replay_->autoplayOnward;
    options_.trace = replay_->trace;
    return true;
}

// A run that was not given a seed draws one now, so that its record can repeat it.
bool GameApp::startRecording(std::string& error) {
    if (!options_.seed) options_.seed = std::random_device{}() * 4294967296ull + std::random_device{}();
    RunRecord header;
    header.seed = *options_.seed;
    header.level = world_.settings().getInt("Level", 1);
    header.stage = options_.stage;
    if (options_.autoplay) header.autoplayLevels = options_.levels;
    header.autoplayGreedy = options_.autoplayGreedy;
    header.autoplayHints = options_.autoplayHints;
    header.autoplayOnward = options_.autoplayOnward;
    header.trace = options_.trace;
    if (!recorder_.open(options_.record, header, error)) return false;
    world_.input().setPushObserver(
        [this](std::int64_t frame, const engine::InputEvent& event) { recorder_.event(frame, event); });
    return true;
}

// Before each frame, what the front end pushed for it when the run was recorded.
void GameApp::feedReplay(std::int64_t frame) {
    while (replayStep_ < replay_->steps.size() && replay_->steps[replayStep_].frame <= frame) {
        replayDelta_ = replay_->steps[replayStep_++].seconds;
    }
    while (replaySize_ < replay_->sizes.size() && replay_->sizes[replaySize_].frame <= frame) {
        world_.input().setScreenSize(replay_->sizes[replaySize_++].pixels);
    }
    engine::Input& input = world_.input();
    for (; replayEvent_ < replay_->events.size() && replay_->events[replayEvent_].frame <= frame; ++replayEvent_) {
        const engine::InputEvent& e = replay_->events[replayEvent_].event;
        switch (e.kind) {
            case engine::InputEvent::Kind::Move: input.pushPointerMove(e.position); break;
            case engine::InputEvent::Kind::Down: input.pushPointerDown(e.position); break;
            case engine::InputEvent::Kind::Up: input.pushPointerUp(e.position); break;
            case engine::InputEvent::Kind::Text: input.pushText(e.text); break;
            case engine::InputEvent::Kind::Key: input.pushKey(e.key); break;
            case engine::InputEvent::Kind::Wheel: input.pushWheel(e.wheel); break;
        }
    }
}

void GameApp::frame(float deltaSeconds) {
    const std::int64_t next = world_.input().frame() + 1;
    if (kFiles && replay_) {
        feedReplay(next);
        deltaSeconds = replayDelta_;
    }
    deltaSeconds = std::min(deltaSeconds, kLongestFrame);
    if (kFiles && recorder_.isOpen()) {
        recorder_.step(next, deltaSeconds);
        recorder_.size(next, world_.input().screenSize());
    }
    world_.frame(deltaSeconds);
    watchLevel();
}

void GameApp::watchLevel() {
    if (refusal_) return;
    checkReachAtStart();
    if (!refusal_) checkRules();
}

// Once per level, the first frame a finger can tap: the taps are open (the
// rafts have grown to their size and nothing has moved them yet) and no panel
// holds the game still (the settings panel opened in the intro covers the
// rafts for as long as it is open, and no longer).
void GameApp::checkReachAtStart() {
    if (!refusesOutOfReach_ || reachCheckedAtLoad_ == world_.sceneLoadCount() || world_.paused()) return;
    const Player* player = levelComponent<Player>(world_);
    if (!player || !player->isActiveAndEnabled()) return;
    reachCheckedAtLoad_ = world_.sceneLoadCount();
    const std::optional<std::string> outOfReach = FindRaftOutOfReach(world_);
    if (!outOfReach) return;
    GameManager* game = levelComponent<GameManager>(world_);
    refusal_ = "level " + std::to_string(game ? game->GetCurrentLevel() : 0) + ": " + *outOfReach;
    engine::logError(*refusal_);
}

void GameApp::checkRules() {
    if (brokenRules_ == BrokenRules::LeftToTheCaller) return;
    if (brokenRules_ == BrokenRules::EndTheLevel) {
        // Once each time play comes to rest (nothing moving, nothing waiting),
        // and again if something is made, moved or goes while it rests: a
        // level that breaks a rule stands still there, and the walk costs
        // nothing on the frames in between.
        const bool resting = world_.tweens().activeCount() == 0 && world_.routines().runningCount() == 0;
        const bool due = resting && (!resting_ || world_.hierarchyVersion() != restingHierarchy_);
        resting_ = resting;
        restingHierarchy_ = world_.hierarchyVersion();
        if (!due || endedAtLoad_ == world_.sceneLoadCount()) return;
    }
    const std::vector<std::string>& breaks = invariants_.run(world_);
    if (breaks.empty()) return;
    const std::string at = "level invariant broken at t=" + std::to_string(world_.time()) + ": ";
    if (brokenRules_ == BrokenRules::Stop) {
        for (const std::string& broken : breaks) engine::logError(at + broken);
        std::abort();
    }
    endedAtLoad_ = world_.sceneLoadCount();
    engine::logError(at + breaks.front() + (breaks.size() > 1 ? " (and " + std::to_string(breaks.size() - 1) + " more)" : "") +
                     "; the level ends as lost");
    EndLevelForBrokenRule(world_);
}

bool GameApp::finished() const {
    // A small tolerance: time is a sum of frame steps, and 60 steps of 1/60 s
    // should count as one second.
    if (refusal_) return true;
    if (autoplay_ && autoplay_->finished()) return true;
    if (kFiles && replay_) {
        if (world_.frameCount() >= replay_->lastFrame()) return true;
    }
    return options_.seconds && world_.time() >= *options_.seconds - 1e-9;
}

}  // namespace raftline

// GameApp.cpp: wiring of the platform, scene data and trace into the world; the capped frame.
#include "app/common/GameApp.h"

#include "Scripts/Core/LevelInvariants.h"
#include "Scripts/EmbeddedScenes.h"
#include "engine/core/Log.h"
#include "Scripts/GameComponents.h"
#include "engine/motion/MotionComponents.h"
#include "engine/physics/PhysicsComponents.h"
#include "engine/platform/Platform.h"
#include "engine/platform/PlatformSettingsStore.h"
#include "engine/render/RenderComponents.h"
#include "engine/services/ServiceComponents.h"
#include "engine/ui/UiComponents.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace raftline {

void registerAllComponents(engine::ComponentRegistry& registry) {
    engine::registerMotionComponents(registry);
    engine::registerPhysicsComponents(registry);
    engine::registerRenderComponents(registry);
    engine::registerUiComponents(registry);
    engine::registerServiceComponents(registry);
    registerGameComponents(registry);
}

std::vector<engine::DataFile> embeddedSceneFiles() {
    std::vector<engine::DataFile> files;
    for (const EmbeddedFile* f = kEmbeddedScenes; f->path; ++f) {
        files.push_back({f->path, std::string(reinterpret_cast<const char*>(f->data), f->size)});
    }
    return files;
}

GameApp::GameApp(Options options, engine::Platform& platform)
    : options_(std::move(options)), platform_(platform), library_(registry_) {
    registerAllComponents(registry_);
    previousLogSink_ = engine::setLogSink(
        [&platform](engine::LogLevel level, std::string_view message) { platform.log(level, message); });
    world_.analytics().setPlatform(&platform_);
    world_.haptics().setPlatform(&platform_);
}

GameApp::~GameApp() {
    world_.haptics().setPlatform(nullptr);
    world_.analytics().setPlatform(nullptr);
    engine::setLogSink(std::move(previousLogSink_));
}

bool GameApp::init(std::string& error) {
    world_.trace().setLevel(options_.trace);
    world_.setDeveloperMode(options_.dev);

    std::vector<engine::DataFile> files;
    if (options_.scenesDir.empty()) {
        files = embeddedSceneFiles();
    } else if (!engine::SceneLibrary::readFolder(options_.scenesDir, files, error)) {
        return false;
    }
    if (!library_.load(files, error)) return false;
    world_.setSceneList(library_.sceneList());

    world_.setSettings(std::make_unique<engine::PlatformSettingsStore>(platform_));
    if (options_.level) world_.settings().setInt("Level", *options_.level);

    if (options_.seed) world_.setEntropy(std::make_unique<engine::SystemEntropySource>(*options_.seed));
    if (options_.autoplay) startAutoplay();

    if (world_.sceneCount() == 0) {
        error = "the scene data lists no scene to start with";
        return false;
    }
    return world_.loadSceneNow(0);
}

void GameApp::startAutoplay() {
    autoplay_ = std::make_unique<Autoplay>(world_, options_.levels, platform_);
    world_.input().setSource(autoplay_.get());
    world_.trace().setListener([this](std::string_view event, const engine::Trace::Fields& fields) {
        if (event == "level_start") {
            autoplay_->noteLevelStart(fields.value("level", 0), fields.value("stage", std::string()));
        } else if (event == "board") {
            autoplay_->noteBoarding();
        } else if (event == "won" || event == "lost") {
            autoplay_->noteResult(std::string(event));
        }
    });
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

void GameApp::frame(float deltaSeconds) {
    world_.frame(std::min(deltaSeconds, kLongestFrame));
#ifndef NDEBUG
    // Debug builds stop at the first frame that breaks a rule of the level, with
    // the rule named: far easier to read than the wrong behaviour it leads to.
    const std::vector<std::string> breaks = FindLevelInvariantBreaks(world_);
    for (const std::string& broken : breaks) engine::logError("level invariant broken at t=" + std::to_string(world_.time()) + ": " + broken);
    if (!breaks.empty()) std::abort();
#endif
}

bool GameApp::finished() const {
    // A small tolerance: time is a sum of frame steps, and 60 steps of 1/60 s
    // should count as one second.
    if (autoplay_ && autoplay_->finished()) return true;
    return options_.seconds && world_.time() >= *options_.seconds - 1e-9;
}

}  // namespace raftline

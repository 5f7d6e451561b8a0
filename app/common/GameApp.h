// GameApp.h: the game as every front end drives it: set up once, then one frame() at a time.
#pragma once

#include "app/common/Autoplay.h"
#include "app/common/Options.h"
#include "engine/core/World.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/SceneLibrary.h"

#include <memory>
#include <string>

namespace raftline {

class GameApp {
public:
    explicit GameApp(Options options);
    GameApp(const GameApp&) = delete;
    GameApp& operator=(const GameApp&) = delete;

    // Reads the scene data, opens the settings, and loads the start-up scene.
    // On failure `error` says why, in one message.
    bool init(std::string& error);

    void frame(float deltaSeconds);
    // True once --seconds of game time have passed, or autoplay has played its levels.
    bool finished() const;

    engine::World& world() { return world_; }
    const Options& options() const { return options_; }

private:
    void startAutoplay();

    Options options_;
    engine::ComponentRegistry registry_;
    engine::SceneLibrary library_;
    engine::World world_;
    std::unique_ptr<Autoplay> autoplay_;
};

// Every component type that scene data may name: the engine's and the game's.
void registerAllComponents(engine::ComponentRegistry& registry);

// The built-in copy of Scenes/, as the scene library reads it.
std::vector<engine::DataFile> embeddedSceneFiles();

}  // namespace raftline

// GameSetUpManager.cpp: boot steps and the analytics reports.
#include "Scripts/Managers/GameSetUpManager.h"

#include "engine/core/World.h"
#include "engine/services/Analytics.h"

#include <string>

namespace raftline {

// Publishes one instance through the world, keeps it alive across scene loads and opens the level
// scene, so that each level's GameManager can find it and report starts and finishes to analytics.
GameSetUpManager* GameSetUpManager::Instance(const engine::World& world) { return world.publishedInstance<GameSetUpManager>(); }

void GameSetUpManager::SetInstance(engine::World& world, GameSetUpManager* instance) { world.publishInstance(instance); }

void GameSetUpManager::awake() {
    SetInstance(world(), this);
    // Without this the load requested below would destroy the object, and GameManager, which skips
    // its reports when Instance gives null, would send none.
    world().keepAcrossLoads(gameObject());
    world().setTargetFrameRate(kTargetFrameRate);
    OpenLevel();
}

void GameSetUpManager::onDestroy() {
    // "Exists and is alive": a destroyed instance must not be reached again.
    world().withdrawInstance(this);
}

void GameSetUpManager::OpenLevel() { world().requestLoadScene(kLevelSceneIndex); }

void GameSetUpManager::GameStart(std::int32_t level) { world().analytics().reportLevelStart(std::to_string(level)); }

void GameSetUpManager::GameFinished(std::int32_t level, bool hasWon, float userScore) {
    world().analytics().reportLevelFinish(hasWon, userScore, std::to_string(level));
}

}  // namespace raftline

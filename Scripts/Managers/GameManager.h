// GameManager.h: one level from the scene's creation until the player leaves it.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"

#include <cstdint>
#include <string>

namespace engine {
class Text;
}

namespace raftline {

// Owns the level number and its persistence, shows the level label, seeds the
// game's generator with the level, activates the level's stage (hand-built, or
// a random cluster), shows the tutorial, reports the level's start and end, and
// shows the win or loss screen. A stress stage asked for by the front end plays
// in place of the level's stage, by the rules of its own level, and leaves the
// stored level alone: after a win the same stress stage plays again.
class StressStage;

class GameManager final : public engine::Component {
public:
    engine::GameObject* ResultWonUI = nullptr;
    engine::GameObject* ResultLostUI = nullptr;
    engine::GameObject* StageParent = nullptr;
    engine::GameObject* TuitorialParent = nullptr;
    engine::GameObject* RandomStageParent = nullptr;
    engine::GameObject* PowerUpsUIScreen = nullptr;
    engine::Text* currentLevelText = nullptr;
    // Its children are the stress stages, each with a StressStage, all inactive.
    engine::GameObject* StressStageParent = nullptr;

    // The level number, read once per scene. A stored level below 1 has no stage
    // and is played as level 1. A stress stage plays by the rules of its own level.
    std::int32_t GetCurrentLevel();
    // The stress stage this scene plays, or none.
    StressStage* PlayedStressStage();
    void GameFinished(bool hasWon);
    void ReplayScene();
    void ForceLevelChange(const std::string& val);

    static constexpr float kResultAlpha = 0.75f;
    static constexpr float kResultFadeSeconds = 2.5f;
    static constexpr float kLossScreenDelay = 0.5f;

protected:
    void awake() override;

private:
    void ChooseStage(std::int32_t level);
    void ChooseStressStage(StressStage& stage, std::int32_t level);
    void ShowTutorial(std::int32_t level);
    void ShowResultScreen(engine::GameObject* screen, const char* name);

    std::int32_t currentLevel = -1;
    bool stressLookedUp = false;
    StressStage* stressStage = nullptr;
};

}  // namespace raftline

// GameSetUpManager.h: the boot object: survives every load, sets the frame rate, opens the level, reports to analytics.
#pragma once

#include "engine/core/Component.h"

#include <cstdint>

namespace raftline {

class GameSetUpManager : public engine::Component {
public:
    // The game's instance created last; empty until the boot scene opens, and
    // again once that instance has been destroyed. Kept by the game's world, so
    // another game in the same process has its own.
    static GameSetUpManager* Instance(const engine::World& world);
    static void SetInstance(engine::World& world, GameSetUpManager* instance);

    void OpenLevel();
    void GameStart(std::int32_t level);
    void GameFinished(std::int32_t level, bool hasWon, float userScore);

    static constexpr int kTargetFrameRate = 300;
    static constexpr int kLevelSceneIndex = 2;

protected:
    void awake() override;
    void onDestroy() override;
};

}  // namespace raftline

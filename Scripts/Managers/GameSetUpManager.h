// GameSetUpManager.h: the boot object: survives every load, sets the frame rate, opens the level, reports to analytics.
#pragma once

#include "engine/core/Component.h"

#include <cstdint>

namespace raftline {

class GameSetUpManager : public engine::Component {
public:
    // The instance created last; empty until the boot scene opens, and again once
    // that instance has been destroyed.
    static GameSetUpManager* Instance() { return instance_; }
    static void SetInstance(GameSetUpManager* instance) { instance_ = instance; }

    void OpenLevel();
    void GameStart(std::int32_t level);
    void GameFinished(std::int32_t level, bool hasWon, float userScore);

    static constexpr int kTargetFrameRate = 300;
    static constexpr int kLevelSceneIndex = 2;

protected:
    void awake() override;
    void onDestroy() override;

private:
    // One per game thread: the level checker runs several games at once, each
    // on a thread of its own, and each game reaches only its own boot object.
    static thread_local GameSetUpManager* instance_;
};

}  // namespace raftline

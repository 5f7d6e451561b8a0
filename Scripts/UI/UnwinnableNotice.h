// UnwinnableNotice.h: says once, gently, that the level as it stands can no longer be won, and points the player to Retry.
#pragma once

#include "engine/core/Component.h"

namespace engine {
class GameObject;
}

namespace raftline {

// The first time the level's outlook (LevelOutlook) finds, at a settled
// moment, that no order of taps wins from here, this shows `notice` (fading
// in; it takes no taps, so the level plays on behind it) and highlights the
// way back: the level screen's `retryButton` where it is in view, else
// `ownRetry`, a Retry button of the notice's own in its place (the power-ups
// bar that holds the level screen's is hidden on tutorial levels). A level
// lost in that very frame says so with its own screen instead. The Notice
// option off stops the looking; a hint that finds no way to win shows the
// notice anyway, since the player asked. Once per level: a replay reloads the
// scene.
//
// It sits on the main camera's object before Player, so that it looks at each
// settled moment before a tap in the same frame moves play on: a state the
// player leaves at once is still seen.
class UnwinnableNotice final : public engine::Component {
public:
    engine::GameObject* notice = nullptr;
    engine::GameObject* retryButton = nullptr;
    engine::GameObject* ownRetry = nullptr;

    void Show();
    bool shown() const { return shown_; }

    static constexpr float kFadeSeconds = 0.6f;
    // The highlighted Retry swells a little, once every so often.
    static constexpr float kPulseEverySeconds = 1.4f;

protected:
    void awake() override;
    void update() override;

private:
    void pulse();

    bool shown_ = false;
    engine::GameObject* highlighted_ = nullptr;
    float sincePulse_ = 0.0f;
    double levelBegan_ = 0.0;  // the scene's making: the level's start
};

}  // namespace raftline

// Hint.h: the hint button's answer: once play has settled, a hand points at the raft a winning order of taps sends next.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/EventHub.h"

#include <memory>

namespace engine {
class GameObject;
}

namespace raftline {

class UnwinnableNotice;

// The hint button calls Show. A press while play moves (a raft in the air, a
// boarding run, the intro) waits, and the answer comes at the first settled
// moment, for the level as it stands then. The answer is the level's outlook
// (LevelOutlook): `hand`, an interface object on a screen-overlay canvas whose
// drawing hangs below and right of the fingertip at its position, stands on
// the raft to tap and taps the air above it until a raft is sent; where no
// order of taps wins any more, the "no way to win" notice says so instead.
// While a press waits, `button` (the hint button) shows dimmed, so the player
// sees it was taken. Unlimited and free. Each press is an analytics line
// ("hint", the level, the taps so far); each answer a trace event "hint"
// naming the raft.
class Hint final : public engine::Component {
public:
    engine::GameObject* hand = nullptr;
    engine::GameObject* button = nullptr;
    UnwinnableNotice* notice = nullptr;

    void Show();
    bool waiting() const { return waiting_; }
    // The raft the hand points at, or none.
    const engine::GameObject* pointedAt() const { return pointedAt_; }

    // The hand taps the air above the raft this often.
    static constexpr float kTapEverySeconds = 0.9f;

protected:
    void awake() override;
    void update() override;

private:
    void answer();
    void point(const engine::GameObject& raft);
    void hideHand();
    void tapMotion();
    void setWaiting(bool waiting);

    bool waiting_ = false;
    bool levelOver_ = false;
    int taps_ = 0;
    const engine::GameObject* pointedAt_ = nullptr;
    float sinceTap_ = 0.0f;
    std::unique_ptr<engine::EventSubscriptions> subscriptions_;  // last: its listeners use the members above
};

}  // namespace raftline

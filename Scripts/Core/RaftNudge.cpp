// RaftNudge.cpp: which taps nudge a raft, and the shake and sound that answer them.
#include "Scripts/Core/RaftNudge.h"

#include "Scripts/Core/DockManager.h"
#include "Scripts/Core/GameEvents.h"
#include "Scripts/Core/Player.h"
#include "Scripts/Core/Raft.h"
#include "Scripts/Managers/SoundManager.h"
#include "engine/core/World.h"
#include "engine/core/EventHub.h"
#include "engine/input/Input.h"

namespace raftline {

void RaftNudge::update() {
    if (!world().input().pointerWentDown() || world().paused()) return;
    const DockManager* docks = gameObject().getComponent<DockManager>();
    const Player* player = gameObject().getComponent<Player>();
    // The dock manager turns itself off when the level is lost.
    if (!docks || !docks->isActiveAndEnabled() || !docks->raftParentObject || !player) return;
    if (player->IsUIClicked()) return;
    Raft* raft = player->RaftUnderPointer();
    if (!raft || raft->gameObject().parent() != docks->raftParentObject) return;
    if (!player->isActiveAndEnabled()) {
        Nudge(*raft, "taps are not open yet");
    } else if (!raft->isEnabledToBeSelected()) {
        Nudge(*raft, "another raft covers it");
    }
    // Otherwise the tap is Player's.
}

void RaftNudge::Nudge(Raft& raft, const char* reason) {
    world().events().publish(TapRefused{raft.gameObject(), reason});
    SoundManager::PlayCue(world(), SoundManager::Cue::Nudge);
    engine::TweenScheduler& tweens = world().tweens();
    engine::TweenHandle& shake = shaking[&raft];
    if (tweens.isActive(shake)) return;
    shake = tweens.punchPosition(raft.transform(), {shakeDistance, 0.0f, 0.0f}, shakeSeconds, shakeVibrato, 1.0f);
}

}  // namespace raftline

// Player.cpp: the tap's ray from the main camera, and the checks before docking.
#include "Scripts/Core/Player.h"

#include "Scripts/Core/DockManager.h"
#include "Scripts/Core/GameEvents.h"
#include "Scripts/Core/Raft.h"
#include "Scripts/Managers/SoundManager.h"
#include "engine/core/World.h"
#include "engine/core/EventHub.h"
#include "engine/input/Input.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/Camera.h"
#include "engine/ui/EventSystem.h"

namespace raftline {

void Player::start() { dockManager = gameObject().getComponent<DockManager>(); }

void Player::update() {
    if (!world().input().pointerWentDown()) return;
    // A paused game sends nothing, wherever the panel that paused it lies.
    if (world().paused()) return;
    if (IsUIClicked()) return;
    DetectPlayerClick();
}

bool Player::IsUIClicked() const {
    const engine::EventSystem* events = engine::EventSystem::current(world());
    return events && events->isPointerOverElement();
}

Raft* Player::RaftUnderPointer() const { return RaftHitAt(world().input().pointerPosition()); }

Raft* Player::RaftHitAt(const engine::Vec2& screenPoint) const {
    const engine::Camera* camera = engine::Camera::main(world());
    if (!camera) return nullptr;
    const auto hit = world().physics().rayCast(camera->screenPointToRay(screenPoint), engine::kInfinity, playerLayer);
    return hit ? hit->object->findInSelfOrAncestors<Raft>() : nullptr;
}

void Player::DetectPlayerClick() {
    if (!dockManager) return;
    Raft* raft = RaftUnderPointer();
    if (!raft || !raft->isEnabledToBeSelected()) return;
    // With every dock taken the tap sends nothing; say so rather than count it as a move.
    if (!dockManager->firstFreeDock()) {
        world().events().publish(TapRefused{raft->gameObject(), "every dock holds a raft"});
        return;
    }
    world().events().publish(RaftTapped{raft->gameObject()});
    SoundManager::PlayCue(world(), SoundManager::Cue::Tap);
    dockManager->SetRaftToDoc(&raft->gameObject());
}

}  // namespace raftline

// Hint.cpp: waiting for play to settle, asking the outlook, and placing and moving the pointing hand.
#include "Scripts/UI/Hint.h"

#include "Scripts/Core/GameEvents.h"
#include "Scripts/Core/LevelComponents.h"
#include "Scripts/Core/Raft.h"
#include "Scripts/Core/Solver/LevelOutlook.h"
#include "Scripts/Core/TapPoint.h"
#include "Scripts/Managers/GameManager.h"
#include "Scripts/UI/Hand.h"
#include "Scripts/UI/UnwinnableNotice.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/motion/TweenScheduler.h"
#include "engine/render/Camera.h"
#include "engine/services/Analytics.h"
#include "engine/ui/Graphic.h"

#include <nlohmann/json.hpp>

#include <string>

namespace raftline {

namespace {

// A pressed hint button waiting for play to settle shows at this share of its alpha.
constexpr float kWaitingDim = 0.45f;

}  // namespace

void Hint::awake() {
    if (hand) hand->setActive(false);
    subscriptions_ = std::make_unique<engine::EventSubscriptions>(world().events());
    subscriptions_->add<RaftTapped>([this](const RaftTapped&) {
        ++taps_;
        hideHand();
    });
    subscriptions_->add<LevelFinished>([this](const LevelFinished&) {
        levelOver_ = true;
        setWaiting(false);
        hideHand();
    });
}

void Hint::Show() {
    if (levelOver_) return;
    GameManager* game = levelComponent<GameManager>(world());
    const std::string level = std::to_string(game ? game->GetCurrentLevel() : 0);
    world().analytics().reportEvent("hint", level, {{"taps", taps_}});
    setWaiting(true);
    answer();
}

void Hint::update() {
    if (waiting_) answer();
    if (!pointedAt_ || !hand) return;
    // The raft sways a little, and the screen may change shape.
    if (const Raft* raft = pointedAt_->getComponent<Raft>()) {
        if (const auto at = tapPointOn(world(), *raft)) hand->transform().setPosition({at->x, at->y, 0.0f});
    }
    sinceTap_ += world().deltaTime();
    if (sinceTap_ >= kTapEverySeconds) tapMotion();
}

void Hint::answer() {
    LevelOutlook* outlook = LevelOutlook::Of(world());
    const LevelOutlook::Outlook* now = outlook ? outlook->current() : nullptr;
    if (!now) return;  // play has not settled: ask again next frame
    setWaiting(false);
    if (now->winnable && now->firstTap) {
        world().events().publish(HintShown{now->firstTap});
        point(*now->firstTap);
        return;
    }
    world().events().publish(HintShown{nullptr});
    hideHand();
    if (now->known && !now->lost && notice) notice->Show();
}

void Hint::point(const engine::GameObject& raft) {
    pointedAt_ = &raft;
    if (!hand) return;
    const Raft* r = raft.getComponent<Raft>();
    std::optional<engine::Vec2> at = r ? tapPointOn(world(), *r) : std::nullopt;
    if (!at) {
        // No part of its top is in reach of a ray (a neighbour's rim lies
        // over it): point at its middle, where the player sees it.
        if (const engine::Camera* camera = engine::Camera::main(world())) {
            const engine::Vec3 screen = camera->worldToScreenPoint(raft.transform().position());
            at = engine::Vec2(screen.x, screen.y);
        }
    }
    if (at) hand->transform().setPosition({at->x, at->y, 0.0f});
    hand->setActive(true);
    tapMotion();
}

void Hint::setWaiting(bool waiting) {
    if (waiting == waiting_) return;
    waiting_ = waiting;
    engine::Image* image = button ? button->getComponent<engine::Image>() : nullptr;
    if (image) image->setAlpha(waiting ? image->alpha() * kWaitingDim : image->alpha() / kWaitingDim);
}

void Hint::hideHand() {
    pointedAt_ = nullptr;
    if (hand) hand->setActive(false);
}

void Hint::tapMotion() {
    sinceTap_ = 0.0f;
    Hand::press(world().tweens(), *hand);
}

}  // namespace raftline

// UnwinnableNotice.cpp: watching the outlook at settled moments, and showing the notice and the highlighted Retry once.
#include "Scripts/UI/UnwinnableNotice.h"

#include "Scripts/Core/GameEvents.h"
#include "Scripts/Core/LevelComponents.h"
#include "Scripts/Core/Solver/LevelOutlook.h"
#include "Scripts/Managers/GameManager.h"
#include "Scripts/Managers/PlayerSettings.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/core/EventHub.h"
#include "engine/motion/TweenScheduler.h"
#include "engine/ui/Graphic.h"

#include <vector>

namespace raftline {

namespace {

// The warm colour a highlighted Retry takes.
constexpr engine::Color kHighlight{0.96f, 0.55f, 0.16f, 1.0f};
// A share of the button's own scale: at scale 1 the punch is 0.12, at scale 2 it is 0.24.
constexpr float kPulseShare = 0.12f;
constexpr float kPulseSeconds = 0.45f;

// Walks depth first, the object before its children, and takes inactive ones too.
void collectGraphics(engine::GameObject& object, std::vector<engine::Graphic*>& out) {
    for (int i = 0; i < object.componentCount(); ++i) {
        if (auto* graphic = dynamic_cast<engine::Graphic*>(object.componentAt(i))) out.push_back(graphic);
    }
    for (int i = 0; i < object.childCount(); ++i) collectGraphics(*object.child(i), out);
}

}  // namespace

void UnwinnableNotice::awake() {
    levelBegan_ = world().time();
    if (notice) notice->setActive(false);
    if (ownRetry) ownRetry->setActive(false);
}

void UnwinnableNotice::update() {
    // Comes before the shown_ test below, which ends every later update once the notice is up; the
    // pulses would stop otherwise.
    if (highlighted_) {
        sincePulse_ += world().deltaTime();
        if (sincePulse_ >= kPulseEverySeconds) pulse();
    }
    if (shown_ || !settings::isOn(world(), settings::kNotice)) return;
    LevelOutlook* outlook = LevelOutlook::Of(world());
    // No outlook, or one not yet known, counts as no verdict, and the next frame looks again.
    const LevelOutlook::Outlook* now = outlook ? outlook->current() : nullptr;
    // A level lost this very frame says so with its own screen.
    if (now && now->known && !now->winnable && !now->lost) Show();
}

void UnwinnableNotice::Show() {
    if (shown_) return;
    // Set before the event is published, so a listener that calls Show again returns at once.
    shown_ = true;
    GameManager* game = levelComponent<GameManager>(world());
    const std::int32_t level = game ? game->GetCurrentLevel() : 0;
    world().events().publish(UnwinnableNoticed{level, world().time() - levelBegan_});

    if (notice) {
        notice->setActive(true);
        // Fades in: every graphic from nothing to the alpha the data gives it.
        std::vector<engine::Graphic*> graphics;
        collectGraphics(*notice, graphics);
        for (engine::Graphic* g : graphics) {
            // Read before the alpha is zeroed, or the fade would end at nothing: a graphic at 0.8
            // goes from 0 to 0.8.
            const float target = g->alpha();
            g->setAlpha(0.0f);
            world().tweens().floatTo(
                g, *notice, [g] { return g->alpha(); }, [g](float a) { g->setAlpha(a); }, target, kFadeSeconds);
        }
    }
    const bool retryInView = retryButton && retryButton->activeInHierarchy();
    if (!retryInView && ownRetry) ownRetry->setActive(true);
    // Stays null when the level's Retry is out of view and ownRetry is unset; then nothing is
    // coloured and update never pulses.
    highlighted_ = retryInView ? retryButton : ownRetry;
    if (highlighted_) {
        if (auto* image = highlighted_->getComponent<engine::Image>()) image->setColor(kHighlight);
        pulse();
    }
}

// Needs highlighted_ set, which both callers check. Restarting the count here puts the next pulse
// a full interval after this one.
void UnwinnableNotice::pulse() {
    sincePulse_ = 0.0f;
    engine::Transform& t = highlighted_->transform();
    // Rewound before localScale is read, so the new punch is sized from the resting scale and not
    // from one caught mid-swell, which could make the button creep in size.
    world().tweens().rewindTarget(&t);
    world().tweens().punchScale(t, t.localScale() * kPulseShare, kPulseSeconds, 2, 1.0f);
}

}  // namespace raftline

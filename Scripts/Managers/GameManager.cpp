// GameManager.cpp: level number, stage choice, tutorial, result screens and reloads.
#include "Scripts/Managers/GameManager.h"

#include "Scripts/Core/GameEvents.h"
#include "Scripts/Core/Rules.h"
#include "Scripts/Core/DockManager.h"
#include "Scripts/Core/Spawner/RaftSpawnerRandom.h"
#include "Scripts/Core/Spawner/StageRequest.h"
#include "Scripts/Core/Spawner/StressStage.h"
#include "Scripts/Managers/GameSetUpManager.h"
#include "Scripts/Managers/LevelProgress.h"
#include "Scripts/Managers/SoundManager.h"
#include "engine/core/Log.h"
#include "engine/core/WholeNumber.h"
#include "engine/core/World.h"
#include "engine/core/Settings.h"
#include "engine/core/Random.h"
#include "engine/core/EventHub.h"
#include "engine/motion/TweenScheduler.h"
#include "engine/ui/Graphic.h"

#include <optional>
#include <string>

namespace raftline {

namespace {

const std::string kRandomStage = "random";

}  // namespace

std::int32_t GameManager::GetCurrentLevel() {
    if (currentLevel < 0) {
        if (const StressStage* stress = PlayedStressStage()) {
            currentLevel = stress->rulesOfLevel < 1 ? 1 : stress->rulesOfLevel;
        } else {
            // The stored level, unless the player chose another on the level map.
            const std::int32_t stored = LevelProgress::LevelToPlay(world());
            if (stored < 1) {
                engine::logWarning("the stored level " + std::to_string(stored) + " is below 1; playing level 1");
            }
            currentLevel = stored < 1 ? 1 : stored;
        }
    }
    return currentLevel;
}

StressStage* GameManager::PlayedStressStage() {
    if (stressLookedUp) return stressStage;
    stressLookedUp = true;
    const StageRequest* request = world().findFirstActiveInScene<StageRequest>();
    if (!request || request->stage.empty()) return nullptr;
    for (int i = 0; StressStageParent && i < StressStageParent->childCount(); ++i) {
        StressStage* stage = StressStageParent->child(i)->getComponent<StressStage>();
        if (stage && stage->stageName == request->stage) {
            stressStage = stage;
            return stressStage;
        }
    }
    engine::logWarning("the scene data holds no stage \"" + request->stage + "\"; playing the stored level");
    return nullptr;
}

void GameManager::awake() {
    const std::int32_t level = GetCurrentLevel();
    StressStage* stress = PlayedStressStage();

    const std::string label = stress ? stress->stageName : "Level " + std::to_string(level);
    if (currentLevelText) currentLevelText->setText(label);
    world().events().publish(LevelLabelShown{label});

    world().random().seed(level);
    if (stress) {
        // Not a level of the sequence: no tutorial, and nothing for the level analytics.
        ChooseStressStage(*stress, level);
        return;
    }
    ChooseStage(level);
    ShowTutorial(level);

    if (GameSetUpManager* setUp = GameSetUpManager::Instance(world())) setUp->GameStart(level);
}

void GameManager::ChooseStressStage(StressStage& stage, std::int32_t level) {
    for (int i = 0; StageParent && i < StageParent->childCount(); ++i) StageParent->child(i)->setActive(false);
    world().events().publish(LevelStarted{level, stage.stageName, std::nullopt});
    stage.gameObject().setActive(true);
    if (DockManager* docks = gameObject().getComponent<DockManager>()) {
        docks->raftParentObject = stage.RaftParentObj;
        if (stage.rafts > 0) docks->introStaggerSeconds = stage.introSeconds / static_cast<float>(stage.rafts);
    }
    stage.Build();
}

void GameManager::ChooseStage(std::int32_t level) {
    const int stageCount = StageParent ? StageParent->childCount() : 0;
    // Level 6 asks for [6, 5): the generator answers an empty range with its
    // lower bound, so level 6 plays stage 6, as level 7 does.
    const rules::StageChoice choice = rules::chooseStage(level, stageCount, world().random());
    // One stage plays. A stage the data left active would lie over the chosen
    // one, its rafts covering the level's, and the level could never end.
    for (int i = 0; i < stageCount; ++i) {
        if (choice.random || i != choice.stageIndex) StageParent->child(i)->setActive(false);
    }
    if (choice.random) {
        world().events().publish(LevelStarted{level, kRandomStage, choice.maxInitialise});
        if (RandomStageParent) {
            if (auto* spawner = RandomStageParent->getComponent<RaftSpawnerRandom>())
                spawner->InitialiseStage(choice.maxInitialise);
        }
        return;
    }
    world().events().publish(LevelStarted{level, "hand-built " + std::to_string(choice.stageIndex), std::nullopt});
    if (StageParent) {
        if (engine::GameObject* stage = StageParent->child(choice.stageIndex)) stage->setActive(true);
    }
}

void GameManager::ShowTutorial(std::int32_t level) {
    const int index = rules::tutorialIndex(level);
    if (index < 0) return;
    if (TuitorialParent) TuitorialParent->setActive(true);
    if (PowerUpsUIScreen) PowerUpsUIScreen->setActive(false);
    if (TuitorialParent) {
        if (engine::GameObject* tutorial = TuitorialParent->child(index)) tutorial->setActive(true);
    }
    world().events().publish(TutorialShown{index});
}

void GameManager::GameFinished(bool hasWon) {
    // A stress stage is not a level of the sequence: the stored level stays
    // where the player left it, and Next plays the stress stage again.
    if (!stressStage) {
        if (GameSetUpManager* setUp = GameSetUpManager::Instance(world())) setUp->GameFinished(currentLevel, hasWon, 0.0f);
    }
    std::optional<std::int32_t> stored;
    if (hasWon) {
        // The level after this one, or (replaying a level from the map) the
        // stored one when that is further on: progress never goes back. The
        // top level has no next one and stays.
        stored = stressStage ? currentLevel : LevelProgress::RecordWin(world(), currentLevel);
    }
    world().events().publish(LevelFinished{hasWon, currentLevel, stored, stressStage ? &stressStage->stageName : nullptr});
    if (hasWon) {
        SoundManager::PlayCue(world(), SoundManager::Cue::Won);
        ShowResultScreen(ResultWonUI, "won");
    } else {
        SoundManager::PlayCue(world(), SoundManager::Cue::Lost);
        world().tweens().delayedCall(gameObject(), kLossScreenDelay, [this] { ShowResultScreen(ResultLostUI, "lost"); });
    }
}

void GameManager::ShowResultScreen(engine::GameObject* screen, const char* name) {
    // The tutorial speaks of the level, which is over: its shade, hint and hand
    // would lie over the result (the hand over its title).
    if (TuitorialParent) TuitorialParent->setActive(false);
    if (!screen) return;
    screen->setActive(true);
    world().events().publish(ResultScreenShown{name});
    if (engine::Image* image = screen->getComponent<engine::Image>()) {
        world().tweens().floatTo(
            image, *screen, [image] { return image->alpha(); }, [image](float a) { image->setAlpha(a); }, kResultAlpha,
            kResultFadeSeconds);
    }
}

void GameManager::ReplayScene() {
    world().tweens().stopAll();
    world().requestReloadActiveScene();
}

void GameManager::ForceLevelChange(const std::string& val) {
    const std::optional<std::int32_t> level = engine::parseWholeNumber(val);
    if (!level) return;
    // A level chosen by hand is played, not the stress stage the run began with.
    if (StageRequest* request = world().findFirstActiveInScene<StageRequest>()) request->stage.clear();
    LevelProgress::StoreLevel(world(), *level);
    ReplayScene();
}

}  // namespace raftline

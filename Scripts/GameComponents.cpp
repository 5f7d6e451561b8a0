// GameComponents.cpp: every game behaviour, its scene-data name and its fields.
#include "Scripts/GameComponents.h"

#include "Scripts/ColorChanger.h"
#include "Scripts/Core/Customer.h"
#include "Scripts/Core/DockManager.h"
#include "Scripts/Core/LevelDataRules.h"
#include "Scripts/Core/Player.h"
#include "Scripts/Core/RaftNudge.h"
#include "Scripts/Core/Raft.h"
#include "Scripts/Core/Solver/LevelOutlook.h"
#include "Scripts/Core/Spawner/CustomerPredefinedSpawner.h"
#include "Scripts/Core/Spawner/CustomerSpawner.h"
#include "Scripts/Core/Spawner/RaftSpawnerRandom.h"
#include "Scripts/Core/Spawner/StressStage.h"
#include "Scripts/Managers/GameManager.h"
#include "Scripts/Managers/GameSetUpManager.h"
#include "Scripts/Managers/LevelProgress.h"
#include "Scripts/Managers/SoundManager.h"
#include "Scripts/Managers/VibrationManager.h"
#include "Scripts/UI/CutoutMaskUI.h"
#include "Scripts/UI/DevMenu.h"
#include "Scripts/UI/Hand.h"
#include "Scripts/UI/Hint.h"
#include "Scripts/UI/LevelButton.h"
#include "Scripts/UI/LevelMap.h"
#include "Scripts/UI/SceneLink.h"
#include "Scripts/UI/UnwinnableNotice.h"
#include "Scripts/UI/SettingsPanel.h"
#include "engine/render/Renderer.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/ScrollArea.h"

namespace raftline {

// Gives the game's component classes the names by which scene data knows them. Each add call opens
// an entry for one class under a string, and the calls chained on it tie further strings to that
// class's members and methods and attach checks from LevelDataRules. The strings are the contract
// with the data, odd spellings such as TuitorialParent included: a C++ member can be renamed
// alone, but a changed string no longer matches scenes already written.
void registerGameComponents(engine::ComponentRegistry& registry, ReadFor use) {
    // This entry and the three after it bind no fields: scene data can place these components but
    // sets nothing on them.
    registry.add<GameSetUpManager>("GameSetUpManager");
    registry.add<LevelProgress>("LevelProgress");
    registry.add<VibrationManager>("VibrationManager");
    registry.add<SoundManager>("SoundManager");
    // The object fields start as null and GameManager tests them before use, so one left out of
    // the data skips its step: without ResultWonUI a win shows no screen. ForceLevelChange takes
    // its level as text: "12" stores level 12 and reloads the scene, while text that is no whole
    // number changes nothing.
    registry.add<GameManager>("GameManager")
        .field("ResultWonUI", &GameManager::ResultWonUI)
        .field("ResultLostUI", &GameManager::ResultLostUI)
        .field("StageParent", &GameManager::StageParent)
        .field("TuitorialParent", &GameManager::TuitorialParent)
        .field("RandomStageParent", &GameManager::RandomStageParent)
        .field("PowerUpsUIScreen", &GameManager::PowerUpsUIScreen)
        .field("currentLevelText", &GameManager::currentLevelText)
        .field("StressStageParent", &GameManager::StressStageParent)
        .rule(&LevelDataRules::StagesHoldRafts)
        .rule(&LevelDataRules::ResultScreensPlayOn)
        .method("ReplayScene", &GameManager::ReplayScene)
        .method("ForceLevelChange", &GameManager::ForceLevelChange);
    registry.add<ColorChanger>("ColorChanger")
        .field("ColorChangeElements", &ColorChanger::ColorChangeElements)
        .field("ColorChangeSkins", &ColorChanger::ColorChangeSkins)
        .field("ColorChangeSprite", &ColorChanger::ColorChangeSprite)
        .field("selectedColor", &ColorChanger::selectedColor)
        .field("color", &ColorChanger::color);
    // When a stress stage plays, GameManager replaces raftParentObject with that stage's
    // RaftParentObj, so the value bound here counts only for other levels. FindRaftOutOfReach
    // looks for rafts among its direct children.
    registry.add<DockManager>("DockManager")
        .field("Docks", &DockManager::Docks)
        .field("customerParentObject", &DockManager::customerParentObject)
        .field("raftParentObject", &DockManager::raftParentObject)
        .field("custoemrsLeftText", &DockManager::custoemrsLeftText)
        .rule(&LevelDataRules::DocksForEveryLevel)
        .rule(&LevelDataRules::DocksHoldOneRaftEach);
    // primaryMesh also steers taps: tapPointOn aims by this mesh's bounds, and by a collider's
    // only when the field is null. For a box centred at x 0 with half-width 2, the second point
    // tried lies at x 0.5 * 2 = 1.
    registry.add<Raft>("Raft")
        .field("ReferenceCxPositionParent", &Raft::ReferenceCxPositionParent)
        .field("CxPositionParent", &Raft::CxPositionParent)
        .field("SplashVFX", &Raft::SplashVFX)
        .field("FinishVFX", &Raft::FinishVFX)
        .field("SelectionVFX", &Raft::SelectionVFX)
        .field("FloatingVFX", &Raft::FloatingVFX)
        .field("primaryMesh", &Raft::primaryMesh)
        .field("defaultRotationEuler", &Raft::defaultRotationEuler)
        .rule(&LevelDataRules::RaftCanBeTapped)
        .rule(&LevelDataRules::RaftCanSail)
        .method("InitialiseCustomer", &Raft::InitialiseCustomer);
    registry.add<Customer>("Customer")
        .field("WaterSplashVFX", &Customer::WaterSplashVFX)
        .field("JumpVFX", &Customer::JumpVFX)
        .field("QuestionMarkObject", &Customer::QuestionMarkObject)
        .field("ColorEnableVFX", &Customer::ColorEnableVFX)
        .field("primaryMesh", &Customer::primaryMesh)
        .field("primaryHeadMesh", &Customer::primaryHeadMesh)
        .rule(&LevelDataRules::CustomerCanBoard);
    // playerLayer limits what a tap's ray can meet, so a raft whose collider lies on none of these
    // layers cannot be tapped; change the two together.
    registry.add<Player>("Player").field("playerLayer", &Player::playerLayer);
    registry.add<RaftNudge>("RaftNudge")
        .field("shakeDistance", &RaftNudge::shakeDistance)
        .field("shakeSeconds", &RaftNudge::shakeSeconds)
        .field("shakeVibrato", &RaftNudge::shakeVibrato);
    registry.add<LevelOutlook>("LevelOutlook");
    registry.add<CustomerSpawner>("CustomerSpawner")
        .field("CustomerParent", &CustomerSpawner::CustomerParent)
        .field("CxPrefab", &CustomerSpawner::CxPrefab);
    // CustomerParent and CxPrefab are bound for CustomerSpawner too. Field names belong to their
    // component's entry, so the same string can serve several classes, and renaming it in one
    // leaves the others as they were.
    registry.add<CustomerPredefinedSpawner>("CustomerPredefinedSpawner")
        .field("CustomerParent", &CustomerPredefinedSpawner::CustomerParent)
        .field("CxPrefab", &CustomerPredefinedSpawner::CxPrefab)
        .field("customerSpawnerColorString", &CustomerPredefinedSpawner::customerSpawnerColorString)
        .field("customerSpawnerColorDisabled", &CustomerPredefinedSpawner::customerSpawnerColorDisabled)
        .rule(&LevelDataRules::FixedQueueFillsSeats);
    registry.add<DevMenu>("DevMenu").field("panel", &DevMenu::panel);
    registry.add<SettingsPanel>("SettingsPanel")
        .field("panel", &SettingsPanel::panel)
        .field("soundToggle", &SettingsPanel::soundToggle)
        .field("hapticsToggle", &SettingsPanel::hapticsToggle)
        .field("symbolsToggle", &SettingsPanel::symbolsToggle)
        .field("noticeToggle", &SettingsPanel::noticeToggle)
        .method("Open", &SettingsPanel::Open)
        .method("Close", &SettingsPanel::Close)
        .method("FlipSound", &SettingsPanel::FlipSound)
        .method("FlipHaptics", &SettingsPanel::FlipHaptics)
        .method("FlipSymbols", &SettingsPanel::FlipSymbols)
        .method("FlipNotice", &SettingsPanel::FlipNotice);
    registry.add<Hint>("Hint")
        .field("hand", &Hint::hand)
        .field("button", &Hint::button)
        .field("notice", &Hint::notice)
        .method("Show", &Hint::Show);
    registry.add<UnwinnableNotice>("UnwinnableNotice")
        .field("notice", &UnwinnableNotice::notice)
        .field("retryButton", &UnwinnableNotice::retryButton)
        .field("ownRetry", &UnwinnableNotice::ownRetry);
    registry.add<LevelButton>("LevelButton")
        .field("label", &LevelButton::label)
        .field("wonMark", &LevelButton::wonMark)
        .field("currentMark", &LevelButton::currentMark);
    registry.add<LevelMap>("LevelMap")
        .field("area", &LevelMap::area)
        .field("rows", &LevelMap::rows)
        .field("buttonTemplate", &LevelMap::buttonTemplate)
        .field("columns", &LevelMap::columns)
        .field("cellSize", &LevelMap::cellSize)
        .field("spacing", &LevelMap::spacing)
        .field("levelScene", &LevelMap::levelScene)
        .method("Back", &LevelMap::Back);
    registry.add<SceneLink>("SceneLink").field("scene", &SceneLink::scene).method("Open", &SceneLink::Open);
    registry.add<Hand>("Hand").field("uiElement", &Hand::uiElement);
    // The entry is kept in a variable because Image::declareFields needs it, to add the fields
    // that engine::Image declares for itself. Listing them here instead would let the two sets
    // drift apart.
    auto cutout = registry.add<CutoutMaskUI>("CutoutMaskUI");
    engine::Image::declareFields(cutout);
    // GameManager looks for this component on RandomStageParent itself, not on its children;
    // placed lower down, it would not be found and no random cluster would be started.
    registry.add<RaftSpawnerRandom>("RaftSpawnerRandom")
        .field("SpawnerReferenceTransforms", &RaftSpawnerRandom::SpawnerReferenceTransforms)
        .field("BarRaftPrefab", &RaftSpawnerRandom::BarRaftPrefab)
        .field("RaftParentObj", &RaftSpawnerRandom::RaftParentObj)
        .field("ReferenceRaft", &RaftSpawnerRandom::ReferenceRaft)
        .rule(&LevelDataRules::RandomStageCanDraw);
    // stageName must equal the requested stage exactly, and the first match among
    // StressStageParent's direct children plays. rulesOfLevel becomes the level number and the
    // random seed, with values below 1 raised to 1. introSeconds is shared out over rafts: 3
    // seconds for 60 rafts gives a stagger of 0.05 seconds, and a count of 0 or less leaves the
    // dock's stagger alone, which also avoids dividing by zero.
    registry.add<StressStage>("StressStage")
        .field("stageName", &StressStage::stageName)
        .field("rafts", &StressStage::rafts)
        .field("columns", &StressStage::columns)
        .field("layers", &StressStage::layers)
        .field("colors", &StressStage::colors)
        .field("cellWidth", &StressStage::cellWidth)
        .field("cellDepth", &StressStage::cellDepth)
        .field("layerHeight", &StressStage::layerHeight)
        .field("raftScale", &StressStage::raftScale)
        .field("introSeconds", &StressStage::introSeconds)
        .field("rulesOfLevel", &StressStage::rulesOfLevel)
        .field("RaftTemplates", &StressStage::RaftTemplates)
        .field("RaftParentObj", &StressStage::RaftParentObj)
        .rule(&LevelDataRules::StressStageCanBuild);
    // Only this check depends on use; those chained to the entries above are attached for Pictures
    // as well. A caller that passes no use gets Playing, and so this check.
    if (use == ReadFor::Playing) registry.addSceneListRule(&LevelDataRules::ScenesLeadToALevel);
}

}  // namespace raftline

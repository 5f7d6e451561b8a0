// GameFlowTest.cpp: boot, the level number, the stage choice, tutorials and the result screens.
#include "Scripts/Managers/GameManager.h"
#include "Scripts/Managers/GameSetUpManager.h"
#include "Scripts/Managers/VibrationManager.h"
#include "engine/core/Log.h"
#include "engine/services/Haptics.h"
#include "engine/ui/Graphic.h"
#include "app/common/GameApp.h"
#include "Scripts/Core/Raft.h"
#include "engine/services/Analytics.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "tests/support/GameRun.h"
#include "tests/support/LevelScreen.h"
#include "tests/support/TempFolder.h"
#include "engine/core/Settings.h"
#include "engine/platform/MemoryPlatform.h"
#include "engine/world/RunningWorld.h"
#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <limits>

using testing_support::GameRun;

namespace {

// Searches direct children alone and returns the first match, active or not. The parent test sits
// in the loop condition, so a null parent gives null and a failed root lookup can be passed
// straight in.
engine::GameObject* findChild(engine::GameObject* parent, const std::string& name) {
    for (int i = 0; parent && i < parent->childCount(); ++i) {
        if (parent->child(i)->name() == name) return parent->child(i);
    }
    return nullptr;
}

engine::GameObject* rootNamed(engine::World& world, const std::string& name) {
    // Looks at the active scene's roots and no deeper; a nested object needs findChild on the
    // result.
    engine::Scene& scene = *world.activeScene();
    for (int i = 0; i < scene.rootCount(); ++i) {
        if (scene.root(i)->name() == name) return scene.root(i);
    }
    return nullptr;
}

// Reads each child's own flag, so an active child counts even under an inactive parent. Returns -1
// for a null parent or when no child is active. With several active, the failure is recorded and
// the last index is returned.
int activeChildIndex(engine::GameObject* parent) {
    int found = -1;
    for (int i = 0; parent && i < parent->childCount(); ++i) {
        if (parent->child(i)->activeSelf()) {
            EXPECT_EQ(found, -1) << "more than one active child";
            found = i;
        }
    }
    return found;
}

}  // namespace

TEST(GameFlow, BootOpensTheLevelSceneWithNoUserAction) {
    GameRun run(3);
    run.untilLevelLoaded();
    ASSERT_TRUE(run.levelLive());
    const auto loads = run.events("scene_loaded");
    // The start-up, boot and level scenes load once each, as indices 0, 1 and 2 in that order.
    ASSERT_EQ(loads.size(), 3u);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(loads[i]["index"], i);
    EXPECT_EQ(run.world().targetFrameRate(), 300);
    ASSERT_NE(raftline::GameSetUpManager::Instance(run.world()), nullptr);
    // Living in the persistent scene lets the manager outlast reloads of the level scene.
    EXPECT_EQ(&raftline::GameSetUpManager::Instance(run.world())->gameObject().scene(), &run.world().persistentScene());
    EXPECT_NE(raftline::VibrationManager::Instance(run.world()), nullptr);
}

// Two games alive in one process (as the level checker runs them, and tests):
// each one's services are its own, whichever was made last.
TEST(GameFlow, TwoGamesSideBySideReachOnlyTheirOwnManagers) {
    GameRun first(3);
    GameRun second(3);
    first.untilPlayable();
    second.untilPlayable();
    for (GameRun* run : {&first, &second}) {
        EXPECT_EQ(&raftline::VibrationManager::Instance(run->world())->world(), &run->world());
        EXPECT_EQ(&raftline::GameSetUpManager::Instance(run->world())->world(), &run->world());
    }
    // The baselines are taken once both games are playable, since starting a level already sends a
    // report.
    const std::size_t firstReports = first.memoryPlatform()->analyticsLines().size();
    const std::size_t secondReports = second.memoryPlatform()->analyticsLines().size();
    const std::size_t secondSounds = second.memoryPlatform()->soundsPlayed();

    raftline::Raft* raft = nullptr;
    // There is no break, so the last selectable raft found is the one tapped; which one it is
    // makes no difference to the checks.
    for (raftline::Raft* candidate : testing_support::activeInScene<raftline::Raft>(first.world())) {
        if (candidate->isEnabledToBeSelected()) raft = candidate;
    }
    ASSERT_NE(raft, nullptr);
    first.tapAt(testing_support::screenPointOf(first.world(), *raft));
    ASSERT_EQ(first.events("tap").size(), 1u);
    first.runFor(1.0);
    EXPECT_EQ(first.world().haptics().totalPlayCount(), 1) << "the sent raft buzzes its own game";
    EXPECT_EQ(second.world().haptics().totalPlayCount(), 0) << "and never the other";
    EXPECT_EQ(second.memoryPlatform()->soundsPlayed(), secondSounds);

    // Ending the first game's level reports to its own analytics only.
    first.gameManager().GameFinished(false);
    // GameFinished sends its report within the call, so the counts can be compared without running
    // a step.
    EXPECT_EQ(first.memoryPlatform()->analyticsLines().size(), firstReports + 1);
    EXPECT_EQ(second.memoryPlatform()->analyticsLines().size(), secondReports);
}

TEST(GameFlow, StageChoiceByLevel) {
    struct Case {
        int level;
        const char* stage;  // "hand-built i" or "random"
        int maxInitialise;  // for a random stage
        int tutorial;       // -1: none
    };
    // The random/hand-built outcomes follow from each level's seeded first draw.
    const Case cases[] = {
        {1, "hand-built 0", 0, 0},   {2, "hand-built 1", 0, -1}, {5, "hand-built 4", 0, 1},
        {6, "random", 5, -1},        {7, "hand-built 6", 0, -1}, {10, "hand-built 9", 0, 2},
        {19, "hand-built 18", 0, 3}, {24, "random", 5, -1},      {25, "hand-built 10", 0, -1},  // drawn from [6, 24)
        {34, "random", 9, -1},       {35, "random", 25, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        GameRun run(c.level);
        run.untilLevelLoaded();
        const auto starts = run.events("level_start");
        ASSERT_EQ(starts.size(), 1u);
        EXPECT_EQ(starts[0]["level"], c.level);
        EXPECT_EQ(starts[0]["stage"], std::string(c.stage));
        if (std::string(c.stage) == "random") {
            EXPECT_EQ(starts[0].value("maxInitialise", -1), c.maxInitialise);
        }

        raftline::GameManager& gm = run.gameManager();
        EXPECT_EQ(gm.currentLevelText->text(), "Level " + std::to_string(c.level));
        // The prefix "hand-built " is 11 characters long, so "hand-built 18" gives 18. A random
        // stage leaves the hand-built children inactive, which activeChildIndex reports as -1.
        const int stage = std::string(c.stage) == "random" ? -1 : std::stoi(std::string(c.stage).substr(11));
        EXPECT_EQ(activeChildIndex(gm.StageParent), stage);
        EXPECT_EQ(gm.TuitorialParent->activeSelf(), c.tutorial >= 0);
        EXPECT_EQ(activeChildIndex(gm.TuitorialParent), c.tutorial);
        // The tutorial and the power-up screen exclude each other: level 5 shows tutorial 1 and
        // hides the power-ups, level 2 does the reverse.
        EXPECT_EQ(gm.PowerUpsUIScreen->activeSelf(), c.tutorial < 0);
        const auto tutorials = run.events("tutorial");
        EXPECT_EQ(tutorials.size(), c.tutorial >= 0 ? 1u : 0u);
    }
}

// A stage template whose root the data leaves active (its "active": false
// lost in an edit) lies over the chosen stage, its rafts covering every raft
// of the level, which then can neither be played nor end.
TEST(GameFlow, OnlyTheChosenStageIsActiveWhateverTheDataLeftActive) {
    const testing_support::TempFolder folder("active-stage");
    // Edited and untouched files are both written out, so the folder holds a complete set for
    // scenesDir.
    for (const engine::DataFile& f : raftline::embeddedSceneFiles()) {
        std::string text = f.text;
        if (f.path == "Stages/Stage01.template.json" || f.path == "Stages/Stage12.template.json") {
            // Just the first occurrence is changed, and the text searched for is 15 characters
            // long. The assertion keeps the test from passing on unedited data should the spacing
            // in the file ever change.
            const std::size_t at = text.find("\"active\": false");
            ASSERT_NE(at, std::string::npos);
            text.replace(at, 15, "\"active\": true");
        }
        std::filesystem::create_directories((folder / f.path).parent_path());
        // The temporary stream closes at the end of the statement, so the text is written out
        // before a game reads it, and binary mode keeps the line endings as they are.
        std::ofstream(folder / f.path, std::ios::binary) << text;
    }
    raftline::Options options;
    options.scenesDir = folder.string();
    // Level 6 builds a random stage, so there both templates forced active have to be switched
    // off, giving -1.
    for (const auto& [level, stage] : {std::pair{19, 18}, std::pair{1, 0}, std::pair{6, -1}}) {
        SCOPED_TRACE(level);
        GameRun run(level, options);
        run.untilLevelLoaded();
        EXPECT_EQ(activeChildIndex(run.gameManager().StageParent), stage);
    }
}

TEST(GameFlow, TheSameLevelChoosesTheSameStageOnEveryReplay) {
    // Level 7 has a hand-built stage and level 34 a random one, so both kinds of choice are
    // replayed.
    for (int level : {7, 34, 40}) {
        GameRun run(level);
        run.untilLevelLoaded();
        run.gameManager().ReplayScene();
        // The reload has taken effect after a step, so each request gets its own. Both replays are
        // then held against the first start, which would expose a draw that carries on from the
        // previous one.
        run.step();
        run.gameManager().ReplayScene();
        run.step();
        const auto starts = run.events("level_start");
        ASSERT_EQ(starts.size(), 3u);
        EXPECT_EQ(starts[1]["stage"], starts[0]["stage"]);
        EXPECT_EQ(starts[2]["stage"], starts[0]["stage"]);
    }
}

TEST(GameFlow, AWinStoresTheNextLevelAndTheLabelKeepsThisOne) {
    GameRun run(7);
    run.untilLevelLoaded();
    raftline::GameManager& gm = run.gameManager();
    gm.GameFinished(true);
    // No step has run, so the store happens inside GameFinished. The label and GetCurrentLevel
    // stay at 7 because the finished level remains loaded until the reload.
    EXPECT_EQ(run.world().settings().getInt("Level", 1), 8);
    EXPECT_EQ(gm.currentLevelText->text(), "Level 7");
    EXPECT_EQ(gm.GetCurrentLevel(), 7);
    // The winning screen is switched on within the call, unlike the losing one, which waits 0.5 s.
    // Its image has reached its final alpha of 0.75 by 2.5 s.
    EXPECT_TRUE(gm.ResultWonUI->activeSelf());
    const auto* image = gm.ResultWonUI->getComponent<engine::Image>();
    run.runFor(2.5);
    EXPECT_NEAR(image->alpha(), 0.75f, 1e-5f);
    ASSERT_EQ(run.events("screen").size(), 1u);
    EXPECT_EQ(run.events("screen")[0]["screen"], "won");
    // Next reloads into level 8.
    gm.ReplayScene();
    run.step();
    EXPECT_EQ(run.events("level_start").back()["level"], 8);
}

TEST(GameFlow, ALossStoresNothingAndShowsItsScreenHalfASecondLater) {
    GameRun run(4);
    run.untilLevelLoaded();
    raftline::GameManager& gm = run.gameManager();
    const double lostAt = run.world().time();
    gm.GameFinished(false);
    EXPECT_FALSE(run.world().settings().hasKey("Level") && run.world().settings().getInt("Level", 1) != 4);
    // The fallback is 1, so reading 4 shows that the key is present and unchanged.
    EXPECT_EQ(run.world().settings().getInt("Level", 1), 4);
    // Stops one step short of 0.5 s, so the single step after it is the one that must show the
    // screen.
    run.runFor(0.5 - raftline::GameApp::kFixedStep);
    EXPECT_FALSE(gm.ResultLostUI->activeSelf());
    run.step();
    EXPECT_TRUE(gm.ResultLostUI->activeSelf());
    EXPECT_NEAR(run.events("screen").at(0)["t"].get<double>() - lostAt, 0.5, 1e-6);
    const auto* image = gm.ResultLostUI->getComponent<engine::Image>();
    EXPECT_LT(image->alpha(), 0.75f);
    // Runs whatever is left of 3 s counted from the loss: 0.5 s of waiting plus 2.5 s for the
    // fade, the same time the win test allows.
    run.runFor(3.0 - (run.world().time() - lostAt));
    EXPECT_NEAR(run.world().time() - lostAt, 3.0, 1e-6);
    EXPECT_NEAR(image->alpha(), 0.75f, 1e-5f);
}

TEST(GameFlow, AReplayDuringTheLossWaitCancelsTheLossScreen) {
    GameRun run(4);
    run.untilLevelLoaded();
    run.gameManager().GameFinished(false);
    // Halfway through the 0.5 s wait; the second that follows the replay runs well past the moment
    // the screen would have appeared.
    run.runFor(0.25);
    run.gameManager().ReplayScene();
    run.runFor(1.0);
    EXPECT_TRUE(run.events("screen").empty());
    // The manager is fetched again after the reload, so the check looks at the new level's screen
    // and not at an object of the old scene.
    EXPECT_FALSE(run.gameManager().ResultLostUI->activeSelf());
    EXPECT_EQ(run.events("level_start").size(), 2u);
}

TEST(GameFlow, ForceLevelChangeStoresAWholeNumberAndReloads) {
    struct Case {
        const char* text;
        int stored;  // what "Level" holds afterwards
        bool reloads;
        const char* label;  // after the reload
    };
    // Accepted text is a whole number with at most one sign, and spaces around it are allowed.
    // Letters, empty text, doubled signs and 99999999999, which is too large for an int, leave
    // level 4 in place with no reload. -3 is stored as given yet played as level 1, so the lower
    // limit applies when the level is read, not when it is stored.
    const Case cases[] = {{"12", 12, true, "Level 12"}, {" -3 ", -3, true, "Level 1"},        {"abc", 4, false, "Level 4"},
                          {"", 4, false, "Level 4"},    {"99999999999", 4, false, "Level 4"}, {"+8", 8, true, "Level 8"},
                          {"+-3", 4, false, "Level 4"}, {"-+3", 4, false, "Level 4"},         {"--3", 4, false, "Level 4"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        GameRun run(4);
        run.untilLevelLoaded();
        run.gameManager().ForceLevelChange(c.text);
        run.step();
        EXPECT_EQ(run.world().settings().getInt("Level", 1), c.stored);
        EXPECT_EQ(run.events("level_start").size(), c.reloads ? 2u : 1u);
        EXPECT_EQ(run.gameManager().currentLevelText->text(), c.label);
    }
}

TEST(GameFlow, StoredLevelBelowOneIsPlayedAsLevelOneWithOneWarning) {
    // The capture has to exist before the game does, or warnings given while the level loads would
    // be missed.
    const engine::ScopedLogCapture log;
    GameRun run(-3);
    run.untilLevelLoaded();
    raftline::GameManager& gm = run.gameManager();
    EXPECT_EQ(gm.GetCurrentLevel(), 1);
    EXPECT_EQ(log.count(), 1) << log.text();
    EXPECT_NE(log.text().find("the stored level -3 is below 1; playing level 1"), std::string::npos) << log.text();
    EXPECT_EQ(run.events("level_start")[0]["stage"], "hand-built 0");
    EXPECT_EQ(run.events("analytics")[0]["level"], "1");
    gm.GameFinished(true);
    // The next level is counted from the level played, 1 + 1 = 2, and not from the stored number,
    // which would give -2.
    EXPECT_EQ(run.world().settings().getInt("Level", 1), 2);
}

TEST(GameFlow, WinningTheTopLevelDoesNotOverflow) {
    const int top = std::numeric_limits<int>::max();
    GameRun run(top);
    run.untilLevelLoaded();
    EXPECT_EQ(run.gameManager().currentLevelText->text(), "Level 2147483647");
    run.gameManager().GameFinished(true);
    // Adding one would overflow a signed int, which is undefined behaviour in C++, so the stored
    // level stays at the maximum.
    EXPECT_EQ(run.world().settings().getInt("Level", 1), top);
}

TEST(GameFlow, AnalyticsReportsTheLevelStartAndFinishInOrder) {
    GameRun run(7);
    run.untilLevelLoaded();
    run.gameManager().GameFinished(false);
    // Both reports exist without a further step: the start was sent as the level loaded, the
    // finish inside GameFinished, ahead of the delayed loss screen. The level is reported as text,
    // not as a number.
    const auto reports = run.events("analytics");
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_EQ(reports[0]["kind"], "level_start");
    EXPECT_EQ(reports[0]["level"], "7");
    EXPECT_EQ(reports[1]["kind"], "level_finish");
    EXPECT_EQ(reports[1]["complete"], false);
    EXPECT_EQ(reports[1]["score"], 0.0);
    EXPECT_EQ(reports[1]["level"], "7");
}

TEST(GameFlow, WithoutTheBootSceneLevelsPlayWithNoReportAndNoError) {
    GameRun run(5);
    // Straight into the level scene, before the start-up scene has opened the boot scene.
    ASSERT_TRUE(run.world().loadSceneNow(2));
    ASSERT_TRUE(run.levelLive());
    // The set-up manager arrives with the boot scene, so Instance gives null here and both the win
    // and the replay have to cope without it. The second start is level 6, so storing progress
    // does not depend on it either.
    EXPECT_EQ(raftline::GameSetUpManager::Instance(run.world()), nullptr);
    raftline::GameManager& gm = run.gameManager();
    gm.GameFinished(true);
    gm.ReplayScene();
    run.step();
    EXPECT_TRUE(run.events("analytics").empty());
    EXPECT_EQ(run.events("level_start").size(), 2u);
    EXPECT_EQ(run.events("level_start")[1]["level"], 6);
}

TEST(GameFlow, TheDeveloperMenuShowsOnlyInDeveloperMode) {
    for (bool dev : {false, true}) {
        raftline::Options options;
        options.dev = dev;
        GameRun run(3, options);
        run.untilLevelLoaded();
        // Should Canvas not be found, the null passes through findChild and the assertion on the
        // menu reports it.
        engine::GameObject* menu = findChild(rootNamed(run.world(), "Canvas"), "DeveloperMenu");
        ASSERT_NE(menu, nullptr);
        // The menu object itself exists in both modes; its first child is what the option shows or
        // hides.
        EXPECT_EQ(menu->child(0)->activeSelf(), dev);
    }
}

// LevelMapTest.cpp: progress (the stored level and the best) never going back, and the level map: opening it, playing a level from it, leaving it.
#include "Scripts/Managers/LevelProgress.h"
#include "Scripts/UI/LevelButton.h"
#include "Scripts/UI/LevelMap.h"
#include "app/common/Autoplay.h"
#include "engine/input/Input.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/ScrollArea.h"
#include "engine/platform/MemoryPlatform.h"
#include "engine/core/Scene.h"
#include "tests/support/GameRun.h"
#include "tests/support/LevelScreen.h"
#include "Scripts/Managers/GameManager.h"
#include "app/common/GameApp.h"
#include "engine/core/Settings.h"
#include "engine/world/RunningWorld.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <limits>

namespace {

using raftline::LevelProgress;
using testing_support::GameRun;

raftline::LevelMap* mapOf(GameRun& run) { return run.world().findFirstActiveInScene<raftline::LevelMap>(); }

void openTheMap(GameRun& run) {
    testing_support::tapNamed(run, "LevelsButton");
    ASSERT_TRUE(run.runUntil([&] { return mapOf(run) != nullptr; }, 2.0)) << "the map did not open";
    run.step();  // its buttons are laid out at its start
}

raftline::LevelButton* buttonFor(GameRun& run, std::int32_t level) {
    for (raftline::LevelButton* button : mapOf(run)->buttons()) {
        if (button->gameObject().activeInHierarchy() && button->level() == level) return button;
    }
    return nullptr;
}

void untilLevel(GameRun& run, std::int32_t level) {
    ASSERT_TRUE(run.runUntil([&] { return run.levelLive() && run.gameManager().GetCurrentLevel() == level; }, 3.0))
        << "level " << level << " did not start";
}

// Wins the level being played with the planning player.
void winIt(GameRun& run) {
    const std::size_t wins = run.events("won").size();
    raftline::Autoplay player(run.world(), 1, *run.memoryPlatform(), raftline::Autoplay::Style::Plan);
    run.world().input().setSource(&player);
    // The player joins as the level starts: a fresh start of the level being played.
    run.gameManager().ReplayScene();
    ASSERT_TRUE(run.runUntil([&] { return run.events("won").size() > wins; }, 120.0));
    run.world().input().setSource(nullptr);
}

}  // namespace

// What a win stores, and what storing a level by hand keeps: the stored level
// and the best never go back through play, and an older store without a best
// reads it as the level before its stored one.
TEST(LevelProgress, AWinNeverLowersTheStoredLevelOrTheBest) {
    constexpr std::int32_t kTop = std::numeric_limits<std::int32_t>::max();
    struct Case {
        const char* what;
        std::optional<std::int32_t> level, best;
        std::int32_t won;
        std::int32_t storedAfter, bestAfter;
    };
    const Case cases[] = {
        {"a first win", std::nullopt, std::nullopt, 1, 2, 1},
        {"the stored level won", 7, std::nullopt, 7, 8, 7},
        {"an older store: best read as level - 1", 12, std::nullopt, 12, 13, 12},
        {"a level below the stored one replayed", 6, 5, 2, 6, 5},
        {"a level past the stored one (stored lowered by hand)", 3, 9, 5, 6, 9},
        {"the top level stays", kTop, std::nullopt, kTop, kTop, kTop},
        {"a stored level below 1 played as level 1", -3, std::nullopt, 1, 2, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        engine::RunningWorld world;
        world.setSettings(std::make_unique<engine::MemorySettingsStore>());
        if (c.level) world.settings().setInt("Level", *c.level);
        if (c.best) world.settings().setInt("Best", *c.best);
        EXPECT_EQ(LevelProgress::RecordWin(world, c.won), c.storedAfter);
        EXPECT_EQ(world.settings().getInt("Level", -1), c.storedAfter);
        EXPECT_EQ(world.settings().getInt("Best", -1), c.bestAfter);
    }

    // Storing a level by hand (the developer menu, --level) keeps the best as
    // it read, so the map keeps every level reached.
    engine::RunningWorld world;
    world.setSettings(std::make_unique<engine::MemorySettingsStore>());
    world.settings().setInt("Level", 10);
    LevelProgress::StoreLevel(world, 3);
    EXPECT_EQ(LevelProgress::StoredLevel(world), 3);
    EXPECT_EQ(LevelProgress::BestLevel(world), 9);
    EXPECT_EQ(LevelProgress::HighestReached(world), 10);
}

// The issue's own path: levels 1 to 5 won in turn; level 2 replayed from the
// map and won; the stored level stays 6 and the best 5, and Next goes back to
// level 6. Retry after a replayed level's loss plays it again.
TEST(LevelMap, AfterLevelsOneToFiveAReplayOfTwoFromTheMapLeavesTheStoredLevelAtSix) {
    raftline::Options options;
    options.autoplay = true;
    options.levels = 5;
    options.seed = 3;
    GameRun run(1, options);
    ASSERT_TRUE(run.runUntil([&] { return run.app().finished(); }, 600.0));
    ASSERT_EQ(run.events("won").size(), 5u);
    testing_support::tapNamed(run, "NextButton");  // the built-in player stops on the fifth win screen
    ASSERT_NO_FATAL_FAILURE(untilLevel(run, 6));
    run.untilPlayable();
    EXPECT_EQ(LevelProgress::StoredLevel(run.world()), 6);

    ASSERT_NO_FATAL_FAILURE(openTheMap(run));
    raftline::LevelMap& map = *mapOf(run);
    EXPECT_EQ(map.highest(), 6);
    EXPECT_EQ(map.current(), 6);
    for (std::int32_t level = 1; level <= 6; ++level) {
        const raftline::LevelButton* button = buttonFor(run, level);
        ASSERT_NE(button, nullptr) << "level " << level;
        EXPECT_EQ(button->wonMark->activeSelf(), level <= 5) << "level " << level;
        EXPECT_EQ(button->currentMark->activeSelf(), level == 6) << "level " << level;
    }
    EXPECT_EQ(buttonFor(run, 7), nullptr) << "no level past the highest reached";
    ASSERT_EQ(run.events("level_map").size(), 1u);
    EXPECT_EQ(run.events("level_map").front()["highest"], 6);

    run.tapAt(testing_support::screenCentreOf(buttonFor(run, 2)->gameObject()));
    ASSERT_NO_FATAL_FAILURE(untilLevel(run, 2));
    EXPECT_EQ(run.events("level_chosen").back()["level"], 2);
    EXPECT_EQ(run.gameManager().currentLevelText->text(), "Level 2");
    EXPECT_EQ(LevelProgress::StoredLevel(run.world()), 6) << "choosing a level stores nothing";

    // A loss, then Retry: the replayed level again.
    run.untilPlayable();
    run.gameManager().GameFinished(false);
    run.gameManager().ReplayScene();
    ASSERT_NO_FATAL_FAILURE(untilLevel(run, 2));

    ASSERT_NO_FATAL_FAILURE(winIt(run));
    EXPECT_EQ(run.events("won").back()["level"], 2);
    EXPECT_EQ(run.events("won").back()["next"], 6);
    EXPECT_EQ(run.world().settings().getInt("Level", -1), 6);
    EXPECT_EQ(run.world().settings().getInt("Best", -1), 5);
    run.gameManager().ReplayScene();  // Next
    ASSERT_NO_FATAL_FAILURE(untilLevel(run, 6));
}

// Back and Escape both leave the map for the level that was being played,
// which starts afresh; neither stores anything.
TEST(LevelMap, BackAndEscapeReturnToTheLevelBeingPlayed) {
    for (bool escape : {false, true}) {
        SCOPED_TRACE(escape ? "Escape" : "the back button");
        GameRun run(4);
        run.untilPlayable();
        const std::size_t starts = run.events("level_start").size();
        ASSERT_NO_FATAL_FAILURE(openTheMap(run));
        if (escape) {
            run.world().input().pushKey(engine::Key::Escape);
            run.step();
        } else {
            testing_support::tapNamed(run, "BackButton");
        }
        ASSERT_NO_FATAL_FAILURE(untilLevel(run, 4));
        EXPECT_EQ(run.events("level_start").size(), starts + 1) << "the level starts again";
        EXPECT_EQ(LevelProgress::StoredLevel(run.world()), 4);
        EXPECT_FALSE(run.world().settings().hasKey("Best"));
    }
}

// However far the player has come, the map makes buttons for the rows in view
// only, opens on the current level's row, and a drag to its end shows the
// highest level, exactly.
TEST(LevelMap, AMapOfAnyLengthMakesOnlyTheRowsInView) {
    for (std::int32_t stored : {50000, std::numeric_limits<std::int32_t>::max()}) {
        SCOPED_TRACE(stored);
        GameRun run(stored);
        run.untilPlayable();
        ASSERT_NO_FATAL_FAILURE(openTheMap(run));
        raftline::LevelMap& map = *mapOf(run);
        EXPECT_EQ(map.highest(), stored);
        EXPECT_LE(map.buttons().size(), 70u);
        ASSERT_NE(buttonFor(run, stored), nullptr) << "the current level is in view";
        EXPECT_TRUE(buttonFor(run, stored)->currentMark->activeSelf());
        EXPECT_TRUE(buttonFor(run, stored - 1)->wonMark->activeSelf());

        map.area->setOffset(0.0);
        run.step();
        ASSERT_NE(buttonFor(run, 1), nullptr) << "scrolled to the top, level 1 shows";
        EXPECT_EQ(buttonFor(run, stored), nullptr);
        map.area->setOffset(map.area->range());
        run.step();
        EXPECT_NE(buttonFor(run, stored), nullptr) << "and at the end, the highest";
    }
}

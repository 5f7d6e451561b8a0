// DataFolderGameTest.cpp: whole games on a data folder, as the desktop keeps one: what the
// game stores reaches the folder's settings file, and what the file holds reaches the game.
#include "Scripts/Managers/GameManager.h"
#include "Scripts/Managers/LevelProgress.h"
#include "Scripts/Managers/PlayerSettings.h"
#include "app/desktop/DesktopPlatform.h"
#include "engine/core/Log.h"
#include "engine/ui/Graphic.h"
#include "tests/support/GameRun.h"
#include "tests/support/LevelScreen.h"
#include "tests/support/TempFolder.h"
#include "app/common/Options.h"
#include "engine/world/RunningWorld.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>

namespace {

using testing_support::GameRun;
using testing_support::tapNamed;
using testing_support::textShownBy;

// The desktop's platform on `folder`, storing settings in the background as the game does.
std::unique_ptr<engine::Platform> onFolder(const std::string& folder) {
    return std::make_unique<raftline::desktop::DesktopPlatform>(
        folder, raftline::desktop::DesktopPlatform::SettingsStoring::InTheBackground);
}

// Level 2: a hand-built stage with no tutorial over it.
constexpr int kLevel = 2;

TEST(GameFlow, AStrayLineInTheSettingsFileKeepsTheStoredLevelThroughAWin) {
    testing_support::TempFolder folder("stray-line");
    std::ofstream(folder / "settings.txt", std::ios::binary) << "\xEF\xBB\xBFLevel=12\nFoo=bar\n";
    {
        engine::ScopedLogCapture log;
        GameRun run(std::nullopt, {}, onFolder(folder.string()));
        run.untilLevelLoaded();
        EXPECT_EQ(run.gameManager().currentLevelText->text(), "Level 12");
        EXPECT_EQ(log.count(), 1);
        run.gameManager().GameFinished(true);
    }
    std::ifstream in(folder / "settings.txt", std::ios::binary);
    // The stray line is gone; the win keeps the level and, beside it, the best level won.
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "Best=12\nLevel=13\n");
}

class SettingsFolder : public ::testing::Test {
protected:
    // A game whose settings live in the fixture's folder.
    GameRun gameOnFolder(std::optional<int> level = std::nullopt) const { return GameRun(level, {}, onFolder(folder_.string())); }

    testing_support::TempFolder folder_{"settings-panel"};
};

TEST_F(SettingsFolder, TheOptionsChosenOnThePanelSurviveARestart) {
    {
        // The first game lives in a block of its own, so its writes are on the disk before the
        // second one reads them.
        GameRun run = gameOnFolder(kLevel);
        run.untilPlayable();
        tapNamed(run, "SettingsButton");
        tapNamed(run, "HapticsToggle");
        tapNamed(run, "SymbolsToggle");
    }
    // Started without a level, so the "Level 2" checked at the end has to come from what the first
    // game stored.
    GameRun again = gameOnFolder();
    again.untilPlayable();
    EXPECT_FALSE(raftline::settings::isOn(again.world(), raftline::settings::kHaptics));
    EXPECT_TRUE(raftline::settings::isOn(again.world(), raftline::settings::kSymbols));
    // Sound was never tapped, so it must keep its default while the two options beside it change.
    EXPECT_TRUE(raftline::settings::isOn(again.world(), raftline::settings::kSound));
    tapNamed(again, "SettingsButton");
    EXPECT_EQ(textShownBy(again.world(), "SoundToggle"), "On");
    EXPECT_EQ(textShownBy(again.world(), "HapticsToggle"), "Off");
    EXPECT_EQ(textShownBy(again.world(), "SymbolsToggle"), "On");
    EXPECT_EQ(again.events("label").at(0)["text"], "Level " + std::to_string(kLevel));
}

TEST_F(SettingsFolder, AFileWrittenBeforeTheOptionsReadsAsTheDefaultsAndKeepsItsLevel) {
    // The unnamed stream closes at the end of this statement, so the line is in the file before
    // the game opens it.
    std::ofstream(folder_ / "settings.txt") << "Level=7\n";
    GameRun run = gameOnFolder();
    run.untilPlayable();
    // Stops the test here if no label was logged, since the next line indexes the first one.
    ASSERT_FALSE(run.events("label").empty());
    EXPECT_EQ(run.events("label")[0]["text"], "Level 7");
    tapNamed(run, "SettingsButton");
    EXPECT_EQ(textShownBy(run.world(), "SoundToggle"), "On");
    EXPECT_EQ(textShownBy(run.world(), "HapticsToggle"), "On");
    EXPECT_EQ(textShownBy(run.world(), "SymbolsToggle"), "Off");
}

// A file from before the best level was kept: its level plays, the map
// counts every level below it won, and a win writes the best beside the level,
// keeping the options the file held.
TEST_F(SettingsFolder, AnOlderFileWithoutTheBestKeepsItsLevelAndReadsTheLevelsBelowItAsWon) {
    std::ofstream(folder_ / "settings.txt") << "Level=7\nSound=0\n";
    {
        GameRun run = gameOnFolder();
        run.untilPlayable();
        EXPECT_EQ(run.gameManager().GetCurrentLevel(), 7);
        EXPECT_EQ(raftline::LevelProgress::BestLevel(run.world()), 6);
        EXPECT_EQ(raftline::LevelProgress::HighestReached(run.world()), 7);
        run.gameManager().GameFinished(true);
    }
    std::ifstream in(folder_ / "settings.txt", std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "Best=7\nLevel=8\nSound=0\n");
}

}  // namespace

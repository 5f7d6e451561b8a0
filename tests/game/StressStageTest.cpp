// StressStageTest.cpp: the stress stages: their layout, their queue, the autoplayer's win, and the stored level left alone.
#include "Scripts/ColorChanger.h"
#include "Scripts/Core/Customer.h"
#include "Scripts/Core/DockManager.h"
#include "Scripts/Core/LevelComponents.h"
#include "Scripts/Core/Raft.h"
#include "Scripts/Core/Rules.h"
#include "Scripts/Core/Spawner/StressStage.h"
#include "tests/support/GameRun.h"
#include "engine/core/Settings.h"
#include "Scripts/Managers/GameManager.h"
#include "app/common/GameApp.h"
#include "app/common/Options.h"
#include "engine/world/RunningWorld.h"
#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <map>

namespace {

using raftline::StressStage;
using testing_support::GameRun;

constexpr int kStoredLevel = 7;

raftline::Options stressOptions(bool autoplay) {
    raftline::Options options;
    options.stage = "stress-100";
    options.seed = 1;
    options.autoplay = autoplay;
    return options;
}

}  // namespace

TEST(StressStage, LayersFillFromTheBottomWithEachUpperLayerOneCellSmaller) {
    struct Case {
        int rafts, columns, layers;
        std::vector<int> perLayer;
    };
    const Case cases[] = {
        {100, 8, 3, {48, 35, 17}},  // six rows: 8 x 6, 7 x 5, and the rest on top
        {1, 5, 3, {1}},
        {10, 1, 3, {10}},   // one column: every upper layer is empty
        {8, 2, 2, {6, 2}},  // the fewest rows that hold them: 2 x 3 below, 1 x 2 above
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.rafts) + " rafts in " + std::to_string(c.columns) + " columns");
        const std::vector<StressStage::Cell> cells = StressStage::Layout(c.rafts, c.columns, c.layers);
        ASSERT_EQ(static_cast<int>(cells.size()), c.rafts);
        std::vector<int> perLayer(c.perLayer.size(), 0);
        int lastLayer = 0;
        for (const StressStage::Cell& cell : cells) {
            EXPECT_GE(cell.layer, lastLayer) << "the rafts below come first";
            lastLayer = cell.layer;
            EXPECT_LT(cell.column, c.columns - cell.layer);
            if (cell.layer < static_cast<int>(perLayer.size())) ++perLayer[static_cast<std::size_t>(cell.layer)];
        }
        EXPECT_EQ(perLayer, c.perLayer);
    }
}

// The whole stage played by the autoplayer, as --stage stress-100 --autoplay does.
TEST(StressStage, Stress100AutoplaysToTheWinAndLeavesTheStoredLevelAlone) {
    GameRun run(kStoredLevel, stressOptions(true));
    run.untilLevelLoaded();
    ASSERT_EQ(run.events("level_start").size(), 1u);
    EXPECT_EQ(run.events("level_start")[0].value("stage", ""), "stress-100");

    // The queue, once built, holds exactly one customer per seat of each colour.
    raftline::DockManager& docks = *raftline::levelComponent<raftline::DockManager>(run.world());
    // The customers name their parent to the dock manager as they start.
    ASSERT_TRUE(run.runUntil([&] { return docks.customerParentObject != nullptr; }, 5.0));
    ASSERT_NE(docks.raftParentObject, nullptr);
    ASSERT_NE(docks.customerParentObject, nullptr);
    engine::GameObject& cluster = *docks.raftParentObject;
    EXPECT_EQ(cluster.childCount(), 100);
    std::map<int, int> seats, customers;
    int covered = 0;
    for (int i = 0; i < cluster.childCount(); ++i) {
        const raftline::Raft* raft = cluster.child(i)->getComponent<raftline::Raft>();
        ASSERT_NE(raft, nullptr);
        seats[raftline::rules::paletteClass(cluster.child(i)->getComponent<raftline::ColorChanger>()->color)] +=
            raft->seatCount();
        if (!raft->isEnabledToBeSelected()) ++covered;
    }
    for (int i = 0; i < docks.customerParentObject->childCount(); ++i) {
        ++customers[raftline::rules::paletteClass(
            docks.customerParentObject->child(i)->getComponent<raftline::ColorChanger>()->color)];
    }
    EXPECT_EQ(customers, seats);
    EXPECT_EQ(seats.count(-1), 0u) << "every raft in a palette colour";
    // Upper rafts lie over lower ones: most of the cluster starts covered.
    EXPECT_GT(covered, 50);

    // Each boarding moves the queue up one place: every customer on the path
    // takes the place of its new sibling index; those past the path's start
    // (where every place clamps) stand at it, and are left there.
    for (int frame = 0; frame < 60 * 60 && run.events("board").size() < 3; ++frame)
        run.app().frame(raftline::GameApp::kFixedStep);
    ASSERT_GE(run.events("board").size(), 3u);
    int onThePath = 0;
    for (int i = 0; i < docks.customerParentObject->childCount(); ++i) {
        const auto* customer = docks.customerParentObject->child(i)->getComponent<raftline::Customer>();
        ASSERT_NE(customer, nullptr);
        if (raftline::Customer::PathPercentFor(i) > 0.0f) {
            EXPECT_EQ(customer->placedIndex(), i);
            ++onThePath;
        } else {
            EXPECT_TRUE(customer->StandsAtThePathStart()) << i;
        }
    }
    EXPECT_EQ(onThePath, 34);  // 0.99 - 0.03 i in single precision is still above 0 at i = 33
    EXPECT_GT(docks.customerParentObject->childCount(), 200);

    // Frames straight through the app, whose debug build stops at the first broken
    // rule of the level: the harness's own check of every frame would double the cost.
    for (int frame = 0; frame < 120 * 60 && !run.app().finished(); ++frame) run.app().frame(raftline::GameApp::kFixedStep);
    ASSERT_TRUE(run.app().finished());
    ASSERT_EQ(run.events("won").size(), 1u);
    EXPECT_TRUE(run.events("lost").empty());
    EXPECT_EQ(run.events("board").size(), run.events("queue_built")[0].value("customers", 0u));
    EXPECT_EQ(run.world().settings().getInt("Level", 0), kStoredLevel);
}

// After the win, Next (the result screen's reload) plays the stress stage again,
// and the stored level is still the one the player left.
TEST(StressStage, NextAfterAWinPlaysTheStressStageAgain) {
    GameRun run(kStoredLevel, stressOptions(false));
    run.untilLevelLoaded();
    run.gameManager().GameFinished(true);
    EXPECT_EQ(run.world().settings().getInt("Level", 0), kStoredLevel);
    ASSERT_EQ(run.events("won").size(), 1u);
    EXPECT_EQ(run.events("won")[0].value("stage", ""), "stress-100");
    run.gameManager().ReplayScene();
    run.step(2);
    run.untilLevelLoaded();
    ASSERT_EQ(run.events("level_start").size(), 2u);
    EXPECT_EQ(run.events("level_start")[1].value("stage", ""), "stress-100");
    EXPECT_EQ(run.world().settings().getInt("Level", 0), kStoredLevel);
}

// A level picked in the developer menu is played, not the stress stage the run began with.
TEST(StressStage, ALevelForcedByHandEndsTheStressStage) {
    GameRun run(kStoredLevel, stressOptions(false));
    run.untilLevelLoaded();
    run.gameManager().ForceLevelChange("3");
    run.step(2);
    run.untilLevelLoaded();
    ASSERT_EQ(run.events("level_start").size(), 2u);
    EXPECT_EQ(run.events("level_start")[1].value("level", 0), 3);
    EXPECT_NE(run.events("level_start")[1].value("stage", ""), "stress-100");
}

// A tap tests again only the rafts its raft lay over (in the stress layout a
// raft's box lies over at most four cells of each layer below it, so over at
// most eight rafts), not the whole cluster; and that is all
// a test of every raft left would change: after each tap, testing them all
// uncovers nothing more. Played to the win by the autoplayer.
TEST(StressStage, ATapTestsAgainOnlyTheRaftsItLayOverAndAFullTestWouldUncoverNothingMore) {
    GameRun run(kStoredLevel, stressOptions(true));
    run.untilLevelLoaded();
    raftline::DockManager& docks = *raftline::levelComponent<raftline::DockManager>(run.world());
    ASSERT_TRUE(run.runUntil([&] { return docks.raftParentObject && docks.raftParentObject->childCount() == 100; }, 5.0));
    engine::GameObject& cluster = *docks.raftParentObject;
    int taps = 0, retests = 0;
    for (int frame = 0; frame < 60 * 300 && cluster.childCount() > 0; ++frame) {
        const int before = cluster.childCount();
        run.step();
        if (cluster.childCount() == before) continue;
        ASSERT_EQ(cluster.childCount(), before - 1) << "one raft a frame";
        ++taps;
        retests += docks.coverRetestsLastTap();
        ASSERT_LE(docks.coverRetestsLastTap(), 8) << "tap " << taps;
        std::vector<bool> selectable;
        for (int i = 0; i < cluster.childCount(); ++i) {
            selectable.push_back(cluster.child(i)->getComponent<raftline::Raft>()->isEnabledToBeSelected());
        }
        for (int i = 0; i < cluster.childCount(); ++i) cluster.child(i)->getComponent<raftline::Raft>()->CheckIfBlocked();
        for (int i = 0; i < cluster.childCount(); ++i) {
            ASSERT_EQ(cluster.child(i)->getComponent<raftline::Raft>()->isEnabledToBeSelected(),
                      selectable[static_cast<std::size_t>(i)])
                << "tap " << taps << " left " << cluster.child(i)->name() << " covered where a full test uncovers it";
        }
    }
    EXPECT_EQ(taps, 100);
    // Every raft under another was tested again when the last above it left, at least.
    EXPECT_GT(retests, 0);
    ASSERT_TRUE(run.runUntil([&] { return !run.events("won").empty(); }, 300.0));
}

// InvariantsTest.cpp: the level's invariant checker catches each kind of break.
#include "Scripts/Core/Customer.h"
#include "Scripts/Core/LevelInvariants.h"
#include "Scripts/Core/Solver/LevelReader.h"
#include "engine/core/Log.h"
#include "app/common/GameApp.h"
#include "engine/core/Scene.h"
#include "tests/support/GameRun.h"
#include "Scripts/Core/DockManager.h"
#include "Scripts/Core/Raft.h"
#include "engine/core/GameObject.h"
#include "engine/physics/Collider.h"
#include "engine/world/RunningWorld.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using testing_support::Harbour;

TEST(LevelInvariants, EachBreakIsNamed) {
    struct Case {
        const char* what;
        std::function<void(Harbour&)> breakIt;
        const char* message;
    };
    const Case cases[] = {
        {"a lost customer", [](Harbour& h) { h.customers().child(0)->setParent(nullptr); }, "neither queued nor seated"},
        {"an overfull raft",
         [](Harbour& h) {
             for (int i = 0; i < 3; ++i) h.world.createObject("Stowaway", h.raft(0).CxPositionParent);
         },
         "customers on 2 seats"},
        {"two rafts in one dock",
         [](Harbour& h) {
             h.rafts().child(0)->setParent(h.dockManager().Docks[0]);
             h.rafts().child(0)->setParent(h.dockManager().Docks[0]);
         },
         "holds 2 rafts"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Harbour h(1, {{"Raft2", 0, {-2, 0, 9}}, {"Raft2", 1, {2, 0, 9}}}, "0011");
        h.step(2);
        EXPECT_TRUE(raftline::FindLevelInvariantBreaks(h.world).empty());
        c.breakIt(h);
        const auto breaks = raftline::FindLevelInvariantBreaks(h.world);
        ASSERT_EQ(breaks.size(), 1u);
        EXPECT_NE(breaks[0].find(c.message), std::string::npos) << breaks[0];
    }
}

// A raft whose cover has left the cluster without the raft being asked again
// stays covered, and the level could never end: the rule is named.
TEST(LevelInvariants, ARaftLeftCoveredWithNothingOverItIsNamed) {
    Harbour h(1, {{"Raft2", 0, {0, 0, 9}}, {"Raft3", 1, {0, 0.35f, 9}}}, "00111");
    h.untilPlayable();
    ASSERT_FALSE(h.raft(0).isEnabledToBeSelected()) << "raft 1 lies over it";
    EXPECT_TRUE(raftline::FindLevelInvariantBreaks(h.world).empty());
    // The cover's collider goes off as a sent raft's does, but nothing asks raft 0 again.
    h.raft(1).gameObject().findInSelfOrActiveDescendants<engine::Collider>()->setEnabled(false);
    const auto breaks = raftline::FindLevelInvariantBreaks(h.world);
    ASSERT_EQ(breaks.size(), 1u);
    EXPECT_EQ(breaks[0],
              "raft " + h.raft(0).gameObject().name() + " shows covered with no raft it waits for left in the cluster");
}

TEST(LevelInvariants, HoldThroughAWholeAutoplayedLevel) {
    // Harbour checks after every frame; a full level from the first tap to the win.
    Harbour h(1, {{"Raft2", 0, {-2, 0, 9}}, {"Raft3", 1, {2, 0, 9}}, {"Raft2", 2, {0, 0.35f, 9}}}, "2201110");
    h.untilPlayable();
    h.dockManager().SetRaftToDoc(h.rafts().child(2));
    h.dockManager().SetRaftToDoc(h.rafts().child(0));
    h.dockManager().SetRaftToDoc(h.rafts().child(0));
    EXPECT_TRUE(h.runUntil([&] { return !h.events("won").empty(); }, 15.0));
}

// A rule broken in the whole game is a test's failure naming the rule, and the
// run goes on: the harness checks after every frame, where a debug build of
// the game on its own would stop the process.
TEST(LevelInvariants, ABreakInAWholeGameIsAFailureNamingTheRule) {
    testing_support::GameRun run(1);
    run.untilLevelLoaded();
    run.runFor(3.0);  // the queue stands
    raftline::Customer* customer = run.world().findFirstActiveInScene<raftline::Customer>();
    ASSERT_NE(customer, nullptr);
    customer->gameObject().setParent(nullptr);
    EXPECT_NONFATAL_FAILURE(run.step(), "is neither queued nor seated");
    EXPECT_NONFATAL_FAILURE(run.step(), "is neither queued nor seated");
}

// The same in a harbour, which steps its world without the game around it.
TEST(LevelInvariants, ABreakInAHarbourIsAFailureNamingTheRule) {
    Harbour h(1, {{"Raft2", 0, {-2, 0, 9}}, {"Raft2", 1, {2, 0, 9}}}, "0011");
    h.untilPlayable();
    h.customers().child(0)->setParent(nullptr);
    EXPECT_NONFATAL_FAILURE(h.step(), "is neither queued nor seated");
    EXPECT_NONFATAL_FAILURE(h.step(), "is neither queued nor seated");
}

// An optimised build does not stop the process: the first time play comes to
// rest after a rule is broken, the level ends as a loss ends it, with one
// logged line, and the loss screen's Retry plays it again. Until play rests,
// nothing is walked.
TEST(LevelInvariants, AnOptimisedGameEndsALevelThatBreaksARuleWithOneLine) {
    testing_support::GameRun run(1);
    run.stopCheckingRules();
    run.app().setBrokenRules(raftline::GameApp::BrokenRules::EndTheLevel);
    run.untilPlayable();
    ASSERT_TRUE(run.runUntil([&] { return raftline::levelSettled(run.world()); }, 5.0));
    engine::ScopedLogCapture log;
    raftline::Customer* customer = run.world().findFirstActiveInScene<raftline::Customer>();
    ASSERT_NE(customer, nullptr);
    customer->gameObject().setParent(nullptr);
    // The queue closes up behind the lost customer; once it rests, the rules are walked.
    EXPECT_TRUE(run.runUntil([&] { return !run.events("lost").empty(); }, 3.0));
    EXPECT_EQ(log.count(), 1) << log.text();
    EXPECT_NE(log.text().find("level invariant broken at t="), std::string::npos) << log.text();
    EXPECT_NE(log.text().find("is neither queued nor seated; the level ends as lost"), std::string::npos) << log.text();
    ASSERT_EQ(run.events("lost").size(), 1u);
    ASSERT_TRUE(run.runUntil([&] { return !run.events("screen").empty(); }, 2.0));
    // Said once, though the rule stays broken while the loss screen waits.
    run.runFor(3.0);
    EXPECT_EQ(log.count(), 1) << log.text();
    EXPECT_EQ(run.events("lost").size(), 1u);
}

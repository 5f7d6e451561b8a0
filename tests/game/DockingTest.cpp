// DockingTest.cpp: docking, boarding, departures, and the win and loss tests, on the Parts' timelines.
#include "Scripts/ColorChanger.h"
#include "Scripts/Core/Customer.h"
#include "Scripts/Core/Player.h"
#include "engine/core/FrameStep.h"
#include "tests/support/GameRun.h"
#include "engine/core/Settings.h"
#include "Scripts/Core/DockManager.h"
#include "Scripts/Core/Raft.h"
#include "engine/core/GameObject.h"
#include "engine/world/RunningWorld.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using testing_support::Harbour;
using testing_support::RaftPlacement;

namespace {

// Rafts side by side, nothing covering anything.
std::vector<RaftPlacement> row(const std::vector<std::pair<std::string, int>>& rafts) {
    std::vector<RaftPlacement> out;
    for (std::size_t i = 0; i < rafts.size(); ++i) {
        // Rafts stand 3 units apart on x starting from -4.5, so four of them sit at -4.5, -1.5,
        // 1.5 and 4.5. The int of each pair becomes the raft's colour, the digit that the queue
        // strings are matched against.
        out.push_back({rafts[i].first, rafts[i].second, {-4.5f + 3.0f * static_cast<float>(i), 0.0f, 9.0f}});
    }
    return out;
}

double at(const nlohmann::json& line) { return line["t"].get<double>(); }

}  // namespace

// Boardings come 0.14 s apart and a jump lasts 0.4 s. Counting from the first boarding, they fall
// at 0, 0.14 and 0.28 s and the landings at 0.4, 0.54 and 0.68 s. All three jumps are under way
// before the first one ends, yet landings keep the seat order, which lets index i pair a boarding
// with its landing.
TEST(Boarding, ThreeCustomersLandOnSeatsZeroToTwoFourTenthsAfterBoarding) {
    Harbour h(1, row({{"Raft3", 0}}), "000");
    h.untilPlayable();
    h.dockManager().SetRaftToDoc(h.rafts().child(0));
    ASSERT_TRUE(h.runUntil([&] { return h.events("land").size() == 3; }, 5.0));
    const auto boards = h.events("board");
    const auto lands = h.events("land");
    ASSERT_EQ(boards.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(boards[i]["seat"], i);
        EXPECT_EQ(lands[i]["seat"], i);
        // Events fall on fixed steps, so a wait may come out up to one step off; the extra 1e-6
        // absorbs rounding in the subtraction.
        EXPECT_NEAR(at(lands[i]) - at(boards[i]), 0.4, engine::kFixedStep + 1e-6);
        if (i > 0) {
            EXPECT_NEAR(at(boards[i]) - at(boards[i - 1]), 0.14, engine::kFixedStep + 1e-6);
        }
    }
    // The boarding started when the jump into the dock ended: 0.375 s after the tap, then 0.05 s.
    EXPECT_NEAR(at(boards[0]) - at(h.events("docked")[0]), 0.05, engine::kFixedStep + 1e-6);
}

TEST(Boarding, AOneSeatRaftLeavesAfterItsBoardingAndFreesItsDock) {
    Harbour h(1, row({{"Raft2", 1}, {"Raft3", 0}}), "11000");
    h.untilPlayable();
    // A one-seat raft: the two-seat template with its second seat marker taken away.
    engine::GameObject* oneSeat = h.rafts().child(0);
    // Detached before the raft is sent, so that the first customer already fills it. The queue's
    // second colour-1 customer is left without a seat, which does not matter because the test
    // stops once the dock is reused.
    h.raft(0).ReferenceCxPositionParent->child(1)->setParent(nullptr);
    h.dockManager().SetRaftToDoc(oneSeat);
    ASSERT_TRUE(h.runUntil([&] { return !h.events("depart").empty(); }, 5.0));
    // With one seat the first boarding is also the last, so the wait before leaving can be
    // measured from it.
    EXPECT_NEAR(at(h.events("depart")[0]) - at(h.events("board")[0]), 0.625, engine::kFixedStep + 1e-6);
    EXPECT_EQ(oneSeat->parent(), nullptr);
    // The dock it left takes the next raft.
    engine::GameObject* next = h.rafts().child(0);
    h.dockManager().SetRaftToDoc(next);
    // The parent is set within the call, so no step is needed. Scene dock 1 is the first dock in
    // play on level 1, the one just vacated.
    EXPECT_EQ(next->parent(), h.dockObject(1));
}

TEST(Boarding, TheWinComesAfterTheLastRaftsDepartureAndOnlyTheLaterOfTwoCanReportIt) {
    Harbour h(1, row({{"Raft2", 0}, {"Raft2", 1}}), "0011");
    h.untilPlayable();
    h.dockManager().SetRaftToDoc(h.rafts().child(0));
    h.dockManager().SetRaftToDoc(h.rafts().child(0));  // the second raft is child 0 now
    ASSERT_TRUE(h.runUntil([&] { return !h.events("won").empty(); }, 10.0));
    const auto boards = h.events("board");
    ASSERT_EQ(boards.size(), 4u);
    ASSERT_EQ(h.events("depart").size(), 2u);
    EXPECT_EQ(h.events("won").size(), 1u);
    // A full raft leaves 0.625 s after its last boarding and the win follows 0.4 s later: 0.625 +
    // 0.4 = 1.025. Two waits run back to back here, hence room for two steps instead of one.
    EXPECT_NEAR(at(h.events("won")[0]) - at(boards[3]), 1.025, 2 * engine::kFixedStep + 1e-6);
    EXPECT_GT(at(h.events("won")[0]), at(h.events("depart")[1]));
    // The fallback of 1 differs from the expected 2, so a missing key cannot pass for a stored
    // level.
    EXPECT_EQ(h.world.settings().getInt("Level", 1), 2);
}

TEST(Docking, TwoTapsFillDocksInTapOrderWhileTheFirstRaftIsInTheAir) {
    Harbour h(1, row({{"Raft2", 0}, {"Raft2", 1}, {"Raft2", 2}}), "012012");
    h.untilPlayable();
    // Both pointers are taken before either raft is sent, because a sent raft leaves the cluster
    // and the child numbers can shift. The raft with the highest index goes first, so that tap
    // order and cluster order disagree.
    engine::GameObject* first = h.rafts().child(2);
    engine::GameObject* second = h.rafts().child(0);
    h.dockManager().SetRaftToDoc(first);
    h.step();
    h.dockManager().SetRaftToDoc(second);
    // Levels 1 to 10 use the scene's docks 1 to 3.
    EXPECT_EQ(first->parent(), h.dockObject(1));
    EXPECT_EQ(second->parent(), h.dockObject(2));
    // The dock becomes the raft's parent at the tap, which reserves it, while isDocked waits for
    // the end of the 0.375 s jump.
    EXPECT_FALSE(first->getComponent<raftline::Raft>()->isDocked);
    EXPECT_EQ(h.dockManager().animationsInFlight(), 2);
}

TEST(Docking, ARaftSentAwayUncoversTheRaftBelowAtOnce) {
    Harbour h(1, {{"Raft2", 0, {0, 0, 9}}, {"Raft3", 1, {0, 0.35f, 9}}}, "00111");
    h.untilPlayable();
    // Raft 1 shares x and z with raft 0 but sits 0.35 higher, so it covers raft 0 and blocks its
    // selection.
    EXPECT_FALSE(h.raft(0).isEnabledToBeSelected());
    EXPECT_TRUE(h.raft(1).isEnabledToBeSelected());
    h.dockManager().SetRaftToDoc(h.rafts().child(1));
    EXPECT_TRUE(h.raft(0).isEnabledToBeSelected());  // before the raft has landed
}

TEST(DockTrimming, ByLevelWithFiveDocks) {
    struct Case {
        int level;
        std::vector<int> inPlay;    // scene dock indices
        std::vector<bool> markers;  // closed markers of docks 0 and 4 still shown
    };
    // The rows sit on both sides of each change: scene dock 0 joins at level 11 and scene dock 4
    // at level 19. As dock 0 goes in front, Docks[0] is scene dock 1 at level 10 but scene dock 0
    // at level 11, so list positions and scene indices must not be mixed up.
    const Case cases[] = {{10, {1, 2, 3}, {true, true}},
                          {11, {0, 1, 2, 3}, {false, true}},
                          {18, {0, 1, 2, 3}, {false, true}},
                          {19, {0, 1, 2, 3, 4}, {false, false}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        Harbour h(c.level, row({{"Raft2", 0}}), "00");
        // Asserted rather than expected, because a shorter list would make the loop below index
        // past its end.
        ASSERT_EQ(h.dockManager().Docks.size(), c.inPlay.size());
        for (std::size_t i = 0; i < c.inPlay.size(); ++i) EXPECT_EQ(h.dockManager().Docks[i], h.dockObject(c.inPlay[i]));
        EXPECT_EQ(h.dockObject(0)->child(1)->activeSelf(), c.markers[0]);
        EXPECT_EQ(h.dockObject(4)->child(1)->activeSelf(), c.markers[1]);
    }
}

TEST(Loss, NeedsEveryDockToHoldADockedRaftWithAFreeSeatAndNoMatch) {
    // Three docks in play, three rafts of colours the head does not want.
    Harbour h(1, row({{"Raft2", 0}, {"Raft2", 1}, {"Raft2", 2}, {"Raft2", 3}}), "33001122");
    h.untilPlayable();
    h.dockManager().SetRaftToDoc(h.rafts().child(0));  // colour 0
    h.dockManager().SetRaftToDoc(h.rafts().child(0));  // colour 1
    // One second covers the jump, so both rafts have docked and the free dock is what holds off
    // the loss.
    h.runFor(1.0);
    EXPECT_TRUE(h.events("lost").empty()) << "an empty dock prevents the loss";
    h.dockManager().SetRaftToDoc(h.rafts().child(0));  // colour 2: now every dock is taken
    h.step();
    EXPECT_TRUE(h.events("lost").empty()) << "a raft in the air prevents the loss";
    ASSERT_TRUE(h.runUntil([&] { return !h.events("lost").empty(); }, 2.0));
    EXPECT_FALSE(h.camera().getComponent<raftline::Player>()->enabled());
    EXPECT_FALSE(h.dockManager().enabled());
    EXPECT_EQ(h.world.settings().getInt("Level", 1), 1);
}

TEST(Loss, AFullRaftWaitingToLeaveHoldsItOff) {
    Harbour h(1, row({{"Raft2", 0}, {"Raft2", 1}, {"Raft2", 2}, {"Raft2", 3}}), "00331122");
    h.untilPlayable();
    for (int i = 0; i < 3; ++i) h.dockManager().SetRaftToDoc(h.rafts().child(0));
    // Raft 0 fills (two customers of colour 0) and waits 0.625 s to leave; the
    // head (colour 3) matches nothing, yet no loss while the full raft is there.
    ASSERT_TRUE(h.runUntil([&] { return h.events("board").size() == 2; }, 3.0));
    // 0.5 s is past the 0.4 s landing but short of the 0.625 s departure, so the raft is full and
    // still in its dock at the check.
    h.runFor(0.5);
    EXPECT_TRUE(h.events("lost").empty());
    // Once it has left, its dock is free: still no loss; a tap on the colour-3 raft goes there.
    ASSERT_TRUE(h.runUntil([&] { return !h.events("depart").empty(); }, 2.0));
    h.runFor(1.0);
    EXPECT_TRUE(h.events("lost").empty());
}

TEST(Boarding, TheHeadMatchingDocksZeroAndTwoFillsDockZeroFirst) {
    Harbour h(1, row({{"Raft2", 0}, {"Raft2", 1}, {"Raft2", 0}}), "000011");
    h.untilPlayable();
    for (int i = 0; i < 3; ++i) h.dockManager().SetRaftToDoc(h.rafts().child(0));
    ASSERT_TRUE(h.runUntil([&] { return h.events("board").size() >= 4; }, 5.0));
    const auto boards = h.events("board");
    // The event's dock counts from 0 along the docks in play, so 0 and 2 are scene docks 1 and 3
    // here. Dock 0 takes customers until its two seats are gone; boarding then goes on at dock 2,
    // past the colour-1 raft in between.
    EXPECT_EQ(boards[0]["dock"], 0);
    EXPECT_EQ(boards[1]["dock"], 0);
    EXPECT_EQ(boards[2]["dock"], 2);
    EXPECT_EQ(boards[3]["dock"], 2);
}

TEST(RemainingCount, ShowsTheQueueAfterEachBoardingAndSettlesAtItsScale) {
    Harbour h(1, row({{"Raft3", 0}}), "000");
    h.untilPlayable();
    // Read before the first boarding, while the label is at rest; the exact comparison at the end
    // fails if the scale drifts even slightly.
    const engine::Vec3 rest = h.find("Left")->transform().localScale();
    h.dockManager().SetRaftToDoc(h.rafts().child(0));
    ASSERT_TRUE(h.runUntil([&] { return h.events("board").size() == 3; }, 5.0));
    const auto remaining = h.events("remaining");
    ASSERT_GE(remaining.size(), 3u);
    EXPECT_EQ(remaining.back()["text"], "0");
    h.runFor(1.0);
    EXPECT_EQ(h.find("Left")->transform().localScale(), rest);
}

TEST(DockManagerMath, GetRotationAngles) {
    Harbour h(1, row({{"Raft2", 0}}), "00");
    const engine::Vec3 a = h.dockManager().GetRotationAngles({0, 0, 0}, {0, 1, 1});
    const engine::Vec3 b = h.dockManager().GetRotationAngles({0, 0, 0}, {1, 0, 1});
    // With equal height and depth x is 45 degrees, and with no height it is 90, so x measures the
    // tilt away from straight up. Equal sideways and forward offsets give a z of -45, its sign
    // opposite to the offset's.
    EXPECT_NEAR(a.x, 45.0f, 1e-4f);
    EXPECT_EQ(a.y, 0.0f);
    EXPECT_NEAR(a.z, 0.0f, 1e-4f);
    EXPECT_NEAR(b.x, 90.0f, 1e-4f);
    EXPECT_NEAR(b.z, -45.0f, 1e-4f);
}

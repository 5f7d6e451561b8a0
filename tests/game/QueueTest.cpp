// QueueTest.cpp: the queue built from the rafts: groups, shuffles, hidden customers.
#include "Scripts/ColorChanger.h"
#include "Scripts/Core/Customer.h"
#include "Scripts/Core/Player.h"
#include "Scripts/Core/Spawner/CustomerSpawner.h"
#include "engine/core/Random.h"
#include "engine/render/Renderer.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Graphic.h"
#include "tests/support/GameRun.h"
#include "Scripts/Core/Raft.h"
#include "engine/world/RunningWorld.h"
#include "Scripts/Core/DockManager.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <map>

using testing_support::Harbour;
using testing_support::RaftPlacement;

namespace {

// Builds small harbours of rafts, runs them past the moment the queue is built, and checks the
// customers that come out. The tests place rafts through this helper, give each raft a palette
// colour, and read the queue back as palette numbers from the head on, so a customer's number
// tells which raft it was made for. The order within a group depends on the seed, so group
// contents are compared sorted, and seeds are set before the run that builds the queue. The later
// tests cover hidden customers and the waiting label. The helper lays rafts out five to a row:
// raft 6 stands at x = -3, z = 10.
std::vector<RaftPlacement> spread(const std::vector<std::pair<std::string, int>>& rafts) {
    std::vector<RaftPlacement> out;
    for (std::size_t i = 0; i < rafts.size(); ++i) {
        out.push_back({rafts[i].first,
                       rafts[i].second,
                       {-6.0f + 3.0f * static_cast<float>(i % 5), 0.0f, 7.0f + 3.0f * static_cast<float>(i / 5)}});
    }
    return out;
}

// The comparison is exact, not the game's tolerant colour match, and the lowest equal index wins.
// A colour outside the first eight entries gives -1, which no expected list contains.
int paletteIndexOf(const engine::Color& c) {
    const auto& palette = raftline::ColorChanger::Palette();
    for (int i = 0; i < 8; ++i) {
        if (palette[static_cast<std::size_t>(i)] == c) return i;
    }
    return -1;
}

// Child order is queue order, with child 0 at the head. Each child must carry a ColorChanger,
// since the result is dereferenced unchecked.
std::vector<int> queueColors(Harbour& h) {
    std::vector<int> out;
    for (int i = 0; i < h.customers().childCount(); ++i) {
        out.push_back(paletteIndexOf(h.customers().child(i)->getComponent<raftline::ColorChanger>()->color));
    }
    return out;
}

}  // namespace

TEST(RaftQueue, GroupSizesByLevel) {
    // The pairs sit on both sides of each step: 10 and 11, then 18 and 19.
    const std::pair<int, int> cases[] = {{1, 3}, {10, 3}, {11, 4}, {18, 4}, {19, 5}, {40, 5}};
    for (auto [level, size] : cases) EXPECT_EQ(raftline::CustomerSpawner::GroupSizeFor(level), size) << level;
}

TEST(RaftQueue, SevenRaftsAtLevelOneAreShuffledInGroupsFromTheLastRaftDown) {
    // Two seats each, seven colours: the queue is {6,5,4} x2 shuffled, {3,2,1} x2, then {0} x2.
    std::vector<std::pair<std::string, int>> rafts;
    // Every raft gets its own colour, so the sorted colours of a slice name the rafts of that
    // group.
    for (int i = 0; i < 7; ++i) rafts.push_back({"Raft2", i});
    for (std::uint64_t seed : {1u, 2u, 3u}) {
        SCOPED_TRACE(seed);
        Harbour h(1, spread(rafts), std::nullopt);
        // The seeded source must be in place before the run, because the queue is shuffled during
        // those 2.2 seconds.
        h.world.setEntropy(std::make_unique<engine::SystemEntropySource>(seed));
        h.runFor(2.2);
        const std::vector<int> q = queueColors(h);
        // This has to stop the test on a short queue, as the slices below step 12 places into the
        // vector.
        ASSERT_EQ(q.size(), 14u);
        std::vector<int> first(q.begin(), q.begin() + 6), second(q.begin() + 6, q.begin() + 12), last(q.begin() + 12, q.end());
        std::sort(first.begin(), first.end());
        std::sort(second.begin(), second.end());
        EXPECT_EQ(first, (std::vector<int>{4, 4, 5, 5, 6, 6}));
        EXPECT_EQ(second, (std::vector<int>{1, 1, 2, 2, 3, 3}));
        EXPECT_EQ(last, (std::vector<int>{0, 0}));
        const auto built = h.events("queue_built");
        ASSERT_EQ(built.size(), 1u);
        EXPECT_EQ(built[0]["customers"], 14);
        EXPECT_EQ(built[0]["seats"], 14);
    }
}

TEST(RaftQueue, TheSameSeedGivesTheSameOrderAndAnotherSeedUsuallyDoesNot) {
    // Three rafts of six seats form one group at level 1, so 18 customers are shuffled together.
    // They have about 17 million distinct colour orders, which makes a chance match between two
    // seeds very unlikely.
    std::vector<std::pair<std::string, int>> rafts = {{"Raft6", 0}, {"Raft6", 1}, {"Raft6", 2}};
    // Each call builds a fresh harbour, so nothing but the seed can differ between two results.
    auto build = [&](std::uint64_t seed) {
        Harbour h(1, spread(rafts), std::nullopt);
        h.world.setEntropy(std::make_unique<engine::SystemEntropySource>(seed));
        h.runFor(2.2);
        return queueColors(h);
    };
    EXPECT_EQ(build(7), build(7));
    EXPECT_NE(build(7), build(8));
}

TEST(RaftQueue, ARaftWithNoSeatsYieldsNoCustomerButCountsInItsGroup) {
    Harbour h(1, spread({{"Raft2", 0}, {"Raft2", 1}, {"Raft2", 2}, {"Raft2", 3}}), std::nullopt);
    // Raft 3 loses both seat markers before the build.
    engine::GameObject* seats = h.raft(3).ReferenceCxPositionParent;
    while (seats->childCount() > 0) seats->child(0)->setParent(nullptr);
    h.runFor(2.2);
    const std::vector<int> q = queueColors(h);
    ASSERT_EQ(q.size(), 6u);
    // The first group is rafts 3, 2, 1: only 2 and 1 give customers; raft 0 comes last.
    std::vector<int> first(q.begin(), q.begin() + 4);
    std::sort(first.begin(), first.end());
    EXPECT_EQ(first, (std::vector<int>{1, 1, 2, 2}));
    // Raft 0 is fourth from the end and so falls into the second group. If the seatless raft took
    // no place in its group, raft 0 would be shuffled in with rafts 2 and 1, and its customers
    // could stand anywhere among the six.
    EXPECT_EQ(q[4], 0);
    EXPECT_EQ(q[5], 0);
}

TEST(RaftQueue, AnEmptyRaftParentBuildsNothing) {
    Harbour h(1, {}, std::nullopt);
    h.runFor(2.2);
    EXPECT_EQ(h.customers().childCount(), 0);
    // The build still reports itself once with no rafts, so a listener waiting for the event is
    // not left hanging.
    ASSERT_EQ(h.events("queue_built").size(), 1u);
    EXPECT_EQ(h.events("queue_built")[0]["customers"], 0);
}

TEST(RaftQueue, FromLevelTenCustomersAfterTheHeadHideOnADrawAboveEightTenths) {
    std::vector<std::pair<std::string, int>> rafts;
    // Ten rafts of six seats make 60 customers, enough for the share of hidden ones to be judged
    // by loose bounds.
    for (int i = 0; i < 10; ++i) rafts.push_back({"Raft6", i % 4});
    // Level 9 is the last on which nobody hides, level 10 the first on which customers may.
    for (int level : {9, 10, 25}) {
        SCOPED_TRACE(level);
        Harbour h(level, spread(rafts), std::nullopt);
        // The draws: one per customer, after whatever the level's stage drew.
        h.runFor(2.2);
        int hidden = 0;
        for (int i = 0; i < h.customers().childCount(); ++i) {
            const auto* c = h.customers().child(i)->getComponent<raftline::Customer>();
            if (c->isHidden()) ++hidden;
        }
        const auto* head = h.customers().child(0)->getComponent<raftline::Customer>();
        EXPECT_FALSE(head->isHidden());
        if (level < 10) {
            EXPECT_EQ(hidden, 0);
        } else {
            // 59 draws above the head: some exceed 0.8, and not most.
            EXPECT_GT(hidden, 3);
            EXPECT_LT(hidden, 25);
        }
    }
}

// The label read the scene's text until the first boarding; now it shows the
// queue as soon as its head has grown in, also when a raft sent before the
// queue existed has its first customer board at once.
TEST(RaftQueue, TheLabelShowsHowManyWaitOnceTheHeadHasGrownIn) {
    for (const bool earlyTap : {false, true}) {
        SCOPED_TRACE(earlyTap ? "a raft sent before the queue" : "no tap");
        // 3 + 2 + 2 seats make the seven customers expected below when nobody taps.
        Harbour h(1, spread({{"Raft3", 0}, {"Raft2", 1}, {"Raft2", 2}}), std::nullopt);
        const engine::WorldText& label = *h.find("Left")->getComponent<engine::WorldText>();
        const raftline::Player& player = *h.camera().getComponent<raftline::Player>();
        ASSERT_TRUE(h.runUntil([&] { return player.isActiveAndEnabled(); }, 2.0));
        // The early tap means something only in the gap between taps opening and the queue being
        // built, so the test first proves that gap exists.
        ASSERT_TRUE(h.events("queue_built").empty()) << "taps open before the queue is built";
        if (earlyTap) h.dockManager().SetRaftToDoc(h.rafts().child(2));
        ASSERT_TRUE(h.runUntil([&] { return !h.events("queue_built").empty(); }, 3.0));
        EXPECT_EQ(label.text(), "-") << "the build itself leaves the label";
        // Enough time for the head to grow in, which is when the label first changes.
        h.runFor(0.15);
        // Compared with the live count, because after an early tap some customers may already have
        // boarded and seven would be wrong.
        EXPECT_EQ(label.text(), std::to_string(h.customers().childCount()));
        if (!earlyTap) {
            EXPECT_EQ(label.text(), "7");
            EXPECT_TRUE(h.events("board").empty());
        }
        h.runFor(3.0);
        EXPECT_EQ(label.text(), std::to_string(h.customers().childCount()));
    }
}

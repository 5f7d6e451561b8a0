// EarlyTapTest.cpp: the first seconds of a level on the shipped scenes: taps made
// before the queue exists, through the real tap path.
#include "Scripts/ColorChanger.h"
#include "Scripts/Core/DockManager.h"
#include "Scripts/Core/LevelComponents.h"
#include "Scripts/Core/Player.h"
#include "Scripts/Core/Raft.h"
#include "Scripts/Core/TapPoint.h"
#include "Scripts/Core/Spawner/CustomerSpawner.h"
#include "app/common/GameApp.h"
#include "engine/core/GameObject.h"
#include "tests/support/GameRun.h"
#include "app/common/Options.h"
#include "engine/world/RunningWorld.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <array>
#include <map>

using testing_support::GameRun;

namespace {

raftline::Options autoplayed(std::uint64_t seed) {
    raftline::Options options;
    options.autoplay = true;  // it waits for the queue, so the first taps are the test's own
    options.levels = 1;
    options.seed = seed;
    return options;
}

raftline::DockManager& docks(GameRun& run) { return *raftline::levelComponent<raftline::DockManager>(run.world()); }

bool tapsOpen(GameRun& run) {
    const auto* player = raftline::levelComponent<raftline::Player>(run.world());
    return player && player->enabled();
}

bool queueBuilt(GameRun& run) { return !run.events("queue_built").empty(); }
bool finished(GameRun& run) { return !run.events("won").empty() || !run.events("lost").empty(); }

// Seats by colour: what a queue built from these rafts must hold.
using ColorCount = std::map<std::array<float, 3>, int>;

ColorCount seatsOfCluster(GameRun& run) {
    ColorCount seats;
    engine::GameObject& rafts = *docks(run).raftParentObject;
    for (int i = 0; i < rafts.childCount(); ++i) {
        raftline::Raft* raft = rafts.child(i)->getComponent<raftline::Raft>();
        auto* changer = rafts.child(i)->getComponent<raftline::ColorChanger>();
        const engine::Color c = changer->GetChoseColor();
        seats[{c.r, c.g, c.b}] += raft->seatCount();
    }
    return seats;
}

ColorCount queuedCustomers(GameRun& run) {
    ColorCount customers;
    engine::GameObject& queue = *raftline::levelComponent<raftline::CustomerSpawner>(run.world())->CustomerParent;
    for (int i = 0; i < queue.childCount(); ++i) {
        const engine::Color c = queue.child(i)->getComponent<raftline::ColorChanger>()->color;
        customers[{c.r, c.g, c.b}] += 1;
    }
    return customers;
}

int total(const ColorCount& counts) {
    int sum = 0;
    for (const auto& [color, n] : counts) sum += n;
    return sum;
}

// A selectable raft in the cluster that a finger can reach, with where to tap it.
std::optional<std::pair<raftline::Raft*, engine::Vec2>> reachableRaft(GameRun& run) {
    engine::GameObject& rafts = *docks(run).raftParentObject;
    for (int i = 0; i < rafts.childCount(); ++i) {
        raftline::Raft* raft = rafts.child(i)->getComponent<raftline::Raft>();
        if (!raft || !raft->isEnabledToBeSelected()) continue;
        if (auto point = raftline::tapPointOn(run.world(), *raft)) return std::make_pair(raft, *point);
    }
    return std::nullopt;
}

}  // namespace

// A raft sent before the queue is built still yields one customer per seat, and
// the level stays winnable: without them it could never fill and never leave.
TEST(EarlyTaps, ARaftSentAsSoonAsTapsOpenStillGetsItsCustomersAndTheLevelCanBeWon) {
    for (int level : {2, 3, 4, 6, 14, 40}) {
        SCOPED_TRACE("level " + std::to_string(level));
        bool won = false;
        for (std::uint64_t seed = 1; seed <= 4 && !won; ++seed) {
            SCOPED_TRACE("seed " + std::to_string(seed));
            GameRun run(level, autoplayed(seed));
            run.untilLevelLoaded();
            ASSERT_TRUE(run.runUntil([&] { return tapsOpen(run); }, 5.0));
            ASSERT_FALSE(queueBuilt(run)) << "taps open after the queue on this level: pick another";
            const ColorCount seats = seatsOfCluster(run);

            const auto early = reachableRaft(run);
            ASSERT_TRUE(early);
            engine::GameObject& sent = early->first->gameObject();
            run.tapAt(early->second);
            ASSERT_NE(sent.parent(), docks(run).raftParentObject);
            ASSERT_EQ(run.events("tap").size(), 1u);

            ASSERT_TRUE(run.runUntil([&] { return queueBuilt(run); }, 3.0));
            EXPECT_EQ(queuedCustomers(run), seats);
            const nlohmann::json built = run.events("queue_built")[0];
            EXPECT_EQ(built["seats"], total(seats));
            EXPECT_EQ(built["customers"], total(seats));

            ASSERT_TRUE(run.runUntil([&] { return finished(run); }, 600.0));
            won = !run.events("won").empty();
        }
        EXPECT_TRUE(won) << "no shuffle could be won after one early tap";
    }
}

// Every dock filled before any customer exists: nobody waits in vain, so the
// level is not lost; once the queue comes, its head boards one of them.
TEST(EarlyTaps, FillingEveryDockBeforeTheQueueExistsDoesNotLoseTheLevel) {
    GameRun run(1, autoplayed(1));
    run.untilLevelLoaded();
    ASSERT_TRUE(run.runUntil([&] { return tapsOpen(run); }, 5.0));
    const int dockCount = static_cast<int>(docks(run).Docks.size());
    ASSERT_EQ(dockCount, 3);
    for (int i = 0; i < dockCount; ++i) {
        const auto raft = reachableRaft(run);
        ASSERT_TRUE(raft) << "tap " << i;
        run.tapAt(raft->second);
    }
    ASSERT_EQ(run.events("tap").size(), 3u);
    ASSERT_FALSE(queueBuilt(run));
    ASSERT_EQ(docks(run).firstFreeDock(), nullptr);

    ASSERT_TRUE(run.runUntil([&] { return queueBuilt(run) || finished(run); }, 3.0));
    EXPECT_TRUE(run.events("lost").empty()) << "lost at t=" << run.events("lost")[0]["t"];
    ASSERT_TRUE(run.runUntil([&] { return finished(run); }, 60.0));
    EXPECT_FALSE(run.events("won").empty());
}

// A tap on a free raft while every dock holds one sends nothing, and the trace
// says so instead of showing a move.
TEST(EarlyTaps, ATapWithEveryDockTakenIsTracedAsRefusedAndSendsNothing) {
    GameRun run(2, autoplayed(1));
    run.untilLevelLoaded();
    ASSERT_TRUE(run.runUntil([&] { return tapsOpen(run); }, 5.0));
    for (std::size_t i = 0; i < docks(run).Docks.size(); ++i) run.tapAt(reachableRaft(run)->second);
    ASSERT_FALSE(queueBuilt(run));  // nothing has left a dock yet
    const auto extra = reachableRaft(run);
    ASSERT_TRUE(extra);
    const int inCluster = docks(run).raftParentObject->childCount();
    const int inFlight = docks(run).animationsInFlight();
    run.tapAt(extra->second);

    EXPECT_EQ(run.events("tap").size(), docks(run).Docks.size());
    ASSERT_EQ(run.events("tap_refused").size(), 1u);
    EXPECT_EQ(run.events("tap_refused")[0]["raft"], extra->first->gameObject().name());
    EXPECT_EQ(extra->first->gameObject().parent(), docks(run).raftParentObject);
    EXPECT_TRUE(extra->first->isEnabledToBeSelected());
    EXPECT_EQ(docks(run).raftParentObject->childCount(), inCluster);
    EXPECT_EQ(docks(run).animationsInFlight(), inFlight);
}

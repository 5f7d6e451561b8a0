// GameEventsTest.cpp: the game's typed events, in the order things happen, each after its trace line.
#include "Scripts/Core/GameEvents.h"
#include "engine/core/GameObject.h"
#include "tests/support/GameRun.h"
#include "Scripts/Core/DockManager.h"
#include "engine/core/EventHub.h"
#include "engine/world/RunningWorld.h"
#include "engine/core/Trace.h"
#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using testing_support::Harbour;

namespace {

// What a listener heard, and the trace's last line at that moment.
struct Heard {
    std::string what;
    std::string lastTraced;
};

}  // namespace

// A raft of two seats docks, takes the two customers of its colour and leaves,
// which wins the level: a listener subscribed after the trace hears each event
// once the trace has written its line, and hears them in the order they happen.
TEST(GameEvents, ListenersHearARaftsWholeVisitInOrderAfterTheTraceLine) {
    Harbour h(1, {{"Raft2", 0, {0.0f, 0.0f, 9.0f}}}, "00");
    h.untilPlayable();
    std::vector<Heard> heard;
    auto note = [&](std::string what) {
        heard.push_back({std::move(what), h.trace.empty() ? "" : h.trace.back().value("event", "")});
    };
    engine::EventHub& events = h.world.events();
    events.subscribe<raftline::RaftDocked>(
        [&](const raftline::RaftDocked& e) { note("docked " + e.raft.name() + " at " + (e.dock ? e.dock->name() : "?")); });
    events.subscribe<raftline::CustomerBoarded>([&](const raftline::CustomerBoarded& e) {
        note("board " + e.raft.name() + " seat " + std::to_string(e.seat) + " dock " + std::to_string(e.dock));
    });
    events.subscribe<raftline::CustomerLanded>(
        [&](const raftline::CustomerLanded& e) { note("land " + e.raft.name() + " seat " + std::to_string(e.seat)); });
    events.subscribe<raftline::RaftDeparted>(
        [&](const raftline::RaftDeparted& e) { note("depart " + e.raft.name() + " dock " + std::to_string(e.dock)); });
    events.subscribe<raftline::LevelFinished>([&](const raftline::LevelFinished& e) {
        note(std::string(e.won ? "won" : "lost") + " level " + std::to_string(e.level) + " next " +
             (e.next ? std::to_string(*e.next) : "none"));
    });
    events.subscribe<raftline::ResultScreenShown>(
        [&](const raftline::ResultScreenShown& e) { note(std::string("screen ") + e.screen); });

    const std::string raft = h.rafts().child(0)->name();
    const std::string dock = h.dockManager().Docks.front()->name();  // the first dock in play
    h.dockManager().SetRaftToDoc(h.rafts().child(0));
    ASSERT_TRUE(h.runUntil([&] { return !h.events("screen").empty(); }, 10.0));

    const std::vector<std::pair<std::string, std::string>> expected = {
        {"docked " + raft + " at " + dock, "docked"},
        {"board " + raft + " seat 0 dock 0", "board"},
        {"board " + raft + " seat 1 dock 0", "board"},
        {"land " + raft + " seat 0", "land"},
        {"land " + raft + " seat 1", "land"},
        {"depart " + raft + " dock 0", "depart"},
        {"won level 1 next 2", "won"},
        {"screen won", "screen"},
    };
    ASSERT_EQ(heard.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(heard[i].what, expected[i].first) << "event " << i;
        EXPECT_EQ(heard[i].lastTraced, expected[i].second) << heard[i].what << ": the trace's line comes first";
    }
}

// The built-in players and tools hear the game even when nothing is traced.
TEST(GameEvents, AreHeardWithTheTraceOff) {
    Harbour h(1, {{"Raft2", 0, {0.0f, 0.0f, 9.0f}}}, "00");
    h.world.trace().setLevel(engine::TraceLevel::Off);
    h.untilPlayable();
    int boardings = 0;
    std::optional<bool> won;
    h.world.events().subscribe<raftline::CustomerBoarded>([&](const raftline::CustomerBoarded&) { ++boardings; });
    h.world.events().subscribe<raftline::LevelFinished>([&](const raftline::LevelFinished& e) { won = e.won; });
    h.dockManager().SetRaftToDoc(h.rafts().child(0));
    ASSERT_TRUE(h.runUntil([&] { return won.has_value(); }, 10.0));
    EXPECT_TRUE(*won);
    EXPECT_EQ(boardings, 2);
    EXPECT_TRUE(h.events("board").empty()) << "nothing is written with the trace off";
}

// StateReportTest.cpp: the read-only report of the level that the browser tests play from.
#include "app/common/StateReport.h"
#include "tests/support/GameRun.h"
#include "engine/world/RunningWorld.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using testing_support::GameRun;

namespace {

const nlohmann::json* raftNamed(const nlohmann::json& state, const std::string& name) {
    for (const auto& raft : state["rafts"]) {
        if (raft["name"] == name) return &raft;
    }
    return nullptr;
}

engine::Vec2 pointOf(const nlohmann::json& screen) { return {screen[0].get<float>(), screen[1].get<float>()}; }

}  // namespace

// Level 1 played from the report alone: tap what it calls selectable, at the
// point it gives, until the level is won.
TEST(StateReport, LevelOneCanBeWonByTappingWhereTheReportSays) {
    GameRun run(1);
    run.untilLevelLoaded();
    ASSERT_TRUE(run.runUntil([&] { return raftline::reportState(run.world())["tapsOpen"] == true; }, 5.0));
    nlohmann::json state = raftline::reportState(run.world());
    EXPECT_EQ(state["level"], 1);
    EXPECT_EQ(state["result"], "playing");
    ASSERT_EQ(state["rafts"].size(), 3u);
    ASSERT_EQ(state["docks"].size(), 3u);
    EXPECT_TRUE(state["queue"].empty());  // the queue comes two seconds in

    // Only the top raft can be tapped; the two under it give no point.
    int selectable = 0;
    for (const auto& raft : state["rafts"]) {
        EXPECT_EQ(raft["state"], "cluster");
        if (raft["selectable"] == true) {
            ++selectable;
            EXPECT_FALSE(raft["screen"].is_null());
        }
    }
    EXPECT_EQ(selectable, 1);

    // The page mapping is applied to every point it reports.
    const nlohmann::json mapped = raftline::reportState(
        run.world(), [](const engine::Vec2& p) { return engine::Vec2(p.x / 2.0f, 1000.0f - p.y); });
    for (std::size_t i = 0; i < mapped["rafts"].size(); ++i) {
        const auto& screen = state["rafts"][i]["screen"];
        if (screen.is_null()) continue;
        EXPECT_FLOAT_EQ(mapped["rafts"][i]["page"][0].get<float>(), screen[0].get<float>() / 2.0f);
    }

    std::string firstSent;
    for (int taps = 0; taps < 10 && state["result"] == "playing"; ++taps) {
        bool tapped = false;
        for (const auto& raft : state["rafts"]) {
            if (raft["selectable"] == true && !raft["screen"].is_null()) {
                if (firstSent.empty()) firstSent = raft["name"];
                run.tapAt(pointOf(raft["screen"]));
                tapped = true;
                break;
            }
        }
        if (!tapped) run.runFor(0.5);
        state = raftline::reportState(run.world());
        if (taps == 0) {
            const nlohmann::json* sent = raftNamed(state, firstSent);
            ASSERT_NE(sent, nullptr);
            EXPECT_EQ((*sent)["state"], "sent");
            EXPECT_EQ(state["docks"][0]["raft"], firstSent);
        }
    }
    ASSERT_TRUE(run.runUntil([&] { return raftline::reportState(run.world())["result"] != "playing"; }, 30.0));
    state = raftline::reportState(run.world());
    EXPECT_EQ(state["result"], "won");
    EXPECT_EQ(state["departed"], 3);
    EXPECT_TRUE(state["rafts"].empty());
    EXPECT_TRUE(state["queue"].empty());
}

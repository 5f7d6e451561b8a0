// HintTest.cpp: the level's outlook, the hint and the "no way to win" notice against the solver and the real game.
#include "Scripts/Core/DockManager.h"
#include "Scripts/Core/LevelComponents.h"
#include "Scripts/Core/Raft.h"
#include "Scripts/Core/Solver/LevelOutlook.h"
#include "Scripts/Core/Solver/LevelReader.h"
#include "Scripts/Core/Solver/LevelSolver.h"
#include "Scripts/Core/TapPoint.h"
#include "Scripts/Managers/PlayerSettings.h"
#include "Scripts/UI/Hint.h"
#include "Scripts/UI/UnwinnableNotice.h"
#include "app/common/RandomTapper.h"
#include "engine/ui/Graphic.h"
#include "tests/support/GameRun.h"
#include "tests/support/HintStates.h"
#include "tests/support/LevelScreen.h"
#include "app/common/GameApp.h"
#include "app/common/Options.h"
#include "engine/platform/MemoryPlatform.h"
#include "engine/world/RunningWorld.h"
#include "tests/support/TempFolder.h"
#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>

namespace {

using raftline::LevelOutlook;
using raftline::levels::DockModel;
using raftline::levels::LevelSolver;
using testing_support::findNamed;
using testing_support::GameRun;
using testing_support::Harbour;
using testing_support::TappedState;

raftline::DockManager& docksOf(engine::World& world) { return *raftline::levelComponent<raftline::DockManager>(world); }

// The cluster's raft of that name, or none.
raftline::Raft* clusterRaft(engine::World& world, const std::string& name) {
    engine::GameObject& cluster = *docksOf(world).raftParentObject;
    for (int i = 0; i < cluster.childCount(); ++i) {
        if (cluster.child(i)->name() == name) return cluster.child(i)->getComponent<raftline::Raft>();
    }
    return nullptr;
}

bool levelOver(testing_support::TracedRun& run) { return !run.events("won").empty() || !run.events("lost").empty(); }

}  // namespace

// The solver from a state in play: docked rafts and their loads, and covered
// rafts among those left. Each case is small enough to see by hand.
TEST(LevelSolver, SolvesFromWherePlayStands) {
    struct Case {
        const char* what;
        LevelSolver::Puzzle puzzle;
        bool winnable;
        std::vector<int> plan;
    };
    const std::uint32_t a = 1u << 0, b = 1u << 1;
    const Case cases[] = {
        {"a docked raft with one seat left takes the head, then the other raft wins",
         {2, {0, 1}, {2, 2}, {0, 0}, {a, b, b}, {{0, 1}, {-1, 0}}},
         true,
         {1}},
        {"one dock held by a raft the queue never wants again: nothing can land",
         {1, {0, 1}, {2, 2}, {0, 0}, {b, b}, {{0, 0}}},
         false,
         {}},
        {"a raft still covered by one in the cluster waits for it",
         {2, {0, 1}, {2, 2}, {0b10, 0}, {a, a, b, b}, {{-1, 0}, {-1, 0}}},
         true,
         {1, 0}},
        {"the raft the head needs lies under one no dock can take in time",
         {1, {0, 1}, {2, 2}, {0b10, 0}, {a, a, b, b}, {{-1, 0}}},
         false,
         {}},
        {"more free seats of a colour than customers still to come: lost at once",
         {2, {0}, {3}, {0}, {a, a}, {{0, 0}, {-1, 0}}},
         false,
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const LevelSolver::Result result = LevelSolver::solve(c.puzzle);
        EXPECT_TRUE(result.unsupported.empty()) << result.unsupported;
        EXPECT_EQ(result.winnable, c.winnable);
        EXPECT_EQ(result.plan, c.plan);
    }
    LevelSolver::Puzzle overfull{2, {0}, {2}, {0}, {a, a}, {{0, 2}}};
    EXPECT_FALSE(LevelSolver::solve(overfull).unsupported.empty()) << "a dock's load must be below its raft's seats";
}

// Every tap order of a small harbour is played in the real game; at every
// settled step of every order, the outlook (read from the live level and
// solved) must say winnable exactly when some way on from that step wins in
// the game, and its first tap must be the start of such a way.
TEST(LevelOutlook, AtEveryStepOfEveryTapOrderItGivesTheAnswerTheRealGameGives) {
    const std::vector<testing_support::RaftPlacement> rafts = {{"Raft2", 0, {-1.0f, 0.0f, 9.0f}},
                                                               {"Raft2", 1, {1.0f, 0.0f, 9.0f}},
                                                               {"Raft3", 2, {0.0f, 0.35f, 9.2f}},  // over both
                                                               {"Raft2", 3, {-3.6f, 0.0f, 9.0f}}};
    // The covering raft first, then the colours as the queue wants them; the
    // raft of colour 3, sent early, takes a dock the middle of the queue needs.
    const std::string queue = "2 2 2 0 1 0 1 3 3";
    // Level 1 cuts a row of four docks to two.
    // The outlook at each step, with its first tap by name: the game it came from is gone by the time it is read.
    struct Step {
        LevelOutlook::Outlook outlook;
        std::string firstTap;
    };
    auto playOrder = [&](const std::vector<std::string>& order, std::map<std::vector<std::string>, Step>& seen) {
        Harbour harbour(1, rafts, queue, "", 4);
        harbour.untilPlayable();
        std::vector<std::string> prefix;
        for (const std::string& name : order) {
            if (!harbour.runUntil([&] { return raftline::levelSettled(harbour.world) || levelOver(harbour); }, 30.0) ||
                levelOver(harbour)) {
                break;
            }
            const LevelOutlook::Outlook now = LevelOutlook::Of(harbour.world)->solveAsItStands();
            seen[prefix] = {now, now.firstTap ? now.firstTap->name() : std::string()};
            raftline::Raft* raft = clusterRaft(harbour.world, name);
            if (!raft || !raft->isEnabledToBeSelected()) return false;  // no such way on: a covered raft
            const auto point = raftline::tapPointOn(harbour.world, *raft);
            if (!point) return false;
            harbour.world.input().pushPointerDown(*point);
            harbour.step();
            harbour.world.input().pushPointerUp(*point);
            harbour.step();
            prefix.push_back(name);
        }
        harbour.runUntil([&] { return levelOver(harbour); }, 60.0);
        return !harbour.events("won").empty();
    };
    std::vector<std::string> order = {"Raft 0", "Raft 1", "Raft 2", "Raft 3"};
    std::set<std::vector<std::string>> wins;
    std::map<std::vector<std::string>, Step> seen;
    do {
        if (playOrder(order, seen)) wins.insert(order);
    } while (std::next_permutation(order.begin(), order.end()));

    int winnableSteps = 0, unwinnableSteps = 0;
    for (const auto& [prefix, step] : seen) {
        const LevelOutlook::Outlook& outlook = step.outlook;
        SCOPED_TRACE(::testing::Message() << "after " << ::testing::PrintToString(prefix));
        ASSERT_TRUE(outlook.known) << outlook.unknownBecause;
        const bool wayOn = std::any_of(wins.begin(), wins.end(), [&](const std::vector<std::string>& w) {
            return std::equal(prefix.begin(), prefix.end(), w.begin());
        });
        EXPECT_EQ(outlook.winnable, wayOn);
        if (outlook.lost) continue;
        (outlook.winnable ? winnableSteps : unwinnableSteps)++;
        if (!outlook.winnable) continue;
        std::vector<std::string> next = prefix;
        next.push_back(step.firstTap);
        EXPECT_TRUE(
            std::any_of(wins.begin(), wins.end(),
                        [&](const std::vector<std::string>& w) { return std::equal(next.begin(), next.end(), w.begin()); }))
            << "the first tap " << step.firstTap << " leads nowhere that wins";
    }
    EXPECT_FALSE(wins.empty());
    EXPECT_GT(winnableSteps, 0);
    EXPECT_GT(unwinnableSteps, 0) << "the harbour should let some orders go wrong before they are lost";
}

// A press while a raft is in the air is taken at once (an analytics line with
// the level and the taps so far, the button dimmed) and answered at the first
// settled moment: the hand stands on the raft the solver, asked afresh there,
// sends first, and a tap on it keeps the level winnable.
TEST(Hint, APressDuringAJumpWaitsForPlayToSettleThenPointsAtAWinningFirstTap) {
    raftline::Options options;
    options.seed = 1;
    GameRun run(3, options);
    run.untilPlayable();
    ASSERT_TRUE(run.runUntil([&] { return raftline::levelSettled(run.world()); }, 5.0));
    LevelOutlook& outlook = *LevelOutlook::Of(run.world());
    const LevelOutlook::Outlook start = outlook.solveAsItStands();
    ASSERT_TRUE(start.winnable);
    run.tapAt(*raftline::tapPointOn(run.world(), *start.firstTap->getComponent<raftline::Raft>()));
    ASSERT_GT(docksOf(run.world()).animationsInFlight(), 0) << "the raft should be in the air";

    raftline::Hint& hint = *run.world().findFirstActiveInScene<raftline::Hint>();
    const float buttonAlpha = hint.button->getComponent<engine::Image>()->alpha();
    testing_support::tapNamed(run, "HintButton");
    const auto asked = run.memoryPlatform()->analyticsLines();
    ASSERT_FALSE(asked.empty());
    const nlohmann::json press = nlohmann::json::parse(asked.back());
    EXPECT_EQ(press["kind"], "hint");
    EXPECT_EQ(press["level"], "3");
    EXPECT_EQ(press["taps"], 1);
    EXPECT_TRUE(hint.waiting());
    EXPECT_TRUE(run.events("hint").empty()) << "no answer while the raft is in the air";
    EXPECT_LT(hint.button->getComponent<engine::Image>()->alpha(), buttonAlpha);

    double settledAt = -1.0;
    ASSERT_TRUE(run.runUntil(
        [&] {
            if (settledAt < 0.0 && raftline::levelSettled(run.world())) settledAt = run.world().time();
            return !run.events("hint").empty();
        },
        10.0));
    const nlohmann::json answer = run.events("hint").front();
    EXPECT_NEAR(answer["t"].get<double>(), settledAt, raftline::GameApp::kFixedStep * 1.5) << "answered as play settles";
    EXPECT_FALSE(hint.waiting());
    EXPECT_FLOAT_EQ(hint.button->getComponent<engine::Image>()->alpha(), buttonAlpha);
    const LevelOutlook::Outlook now = outlook.solveAsItStands();
    ASSERT_TRUE(now.winnable);
    ASSERT_NE(hint.pointedAt(), nullptr);
    EXPECT_EQ(hint.pointedAt(), now.firstTap);
    EXPECT_EQ(answer["raft"], now.firstTap->name());
    const raftline::Raft& pointed = *hint.pointedAt()->getComponent<raftline::Raft>();
    EXPECT_TRUE(pointed.isEnabledToBeSelected());
    ASSERT_TRUE(hint.hand->activeInHierarchy());
    const engine::Vec2 at = *raftline::tapPointOn(run.world(), pointed);
    EXPECT_NEAR(hint.hand->transform().position().x, at.x, 0.5f);
    EXPECT_NEAR(hint.hand->transform().position().y, at.y, 0.5f);

    run.tapAt(at);
    EXPECT_FALSE(hint.hand->activeInHierarchy()) << "the hand goes once a raft is sent";
    ASSERT_TRUE(run.runUntil([&] { return raftline::levelSettled(run.world()) || levelOver(run); }, 10.0));
    EXPECT_TRUE(levelOver(run) || outlook.solveAsItStands().winnable);
}

namespace {

// A random tapper on `level` until the notice shows, or the level ends.
struct NoticeRun {
    explicit NoticeRun(std::int32_t level, std::int32_t seed, bool noticeOn = true, const std::string& scenesDir = "")
        : run(level, withSeed(scenesDir)), tapper(run.world(), seed) {
        raftline::settings::setOn(run.world(), raftline::settings::kNotice, noticeOn);
        tapper.setFramesToLook(3);  // so the notice shows before the next tap moves play on
        run.world().input().setSource(&tapper);
    }
    static raftline::Options withSeed(const std::string& scenesDir) {
        raftline::Options options;
        options.seed = 7;
        options.scenesDir = scenesDir;
        return options;
    }
    raftline::UnwinnableNotice& notice() { return *raftline::levelComponent<raftline::UnwinnableNotice>(run.world()); }
    bool untilNoticeOrEnd() {
        run.untilLevelLoaded();
        return run.runUntil([&] { return notice().shown() || levelOver(run); }, 200.0) && notice().shown();
    }
    GameRun run;
    raftline::RandomTapper tapper;
};

// The first tapper seed whose game on `level` reaches a state no order wins
// from before it is lost.
std::int32_t seedThatStrandsTheLevel(std::int32_t level, const std::string& scenesDir = "") {
    for (std::int32_t seed = 1; seed < 60; ++seed) {
        for (const TappedState& s : testing_support::statesOfRandomPlay(level, seed, 7, scenesDir)) {
            if (!s.lost && s.known && !s.winnable) return seed;
        }
    }
    return -1;
}

}  // namespace

// Level 5's tutorial over a stage of its own that random taps can strand (the
// shipped tutorials are kind: a random tapper there loses only by filling the
// last dock, not stranded with one still free, in every shuffle tried).
const char* const kStrandableTutorialStage =
    R"({"template": "Stage05", "root": {"name": "Stage 05", "active": false, "children": [
    {"name": "Rafts", "children": [
        {"instance": "Raft6", "name": "Raft 1", "position": [0.0, 0.0, 10.5], "components": [{"type": "ColorChanger", "selectedColor": 0}]},
        {"instance": "Raft3", "name": "Raft 2", "position": [-2.4, 0.0, 8.0], "components": [{"type": "ColorChanger", "selectedColor": 1}]},
        {"instance": "Raft3", "name": "Raft 3", "position": [2.4, 0.0, 8.0], "components": [{"type": "ColorChanger", "selectedColor": 2}]},
        {"instance": "Raft2", "name": "Raft 4", "position": [-1.2, 0.35, 9.6], "components": [{"type": "ColorChanger", "selectedColor": 3}]},
        {"instance": "Raft2", "name": "Raft 5", "position": [1.2, 0.35, 9.6], "components": [{"type": "ColorChanger", "selectedColor": 1}]},
        {"instance": "Raft2", "name": "Raft 6", "position": [0.0, 0.35, 7.9], "components": [{"type": "ColorChanger", "selectedColor": 0}]},
        {"instance": "Raft4", "name": "Raft 7", "position": [0.0, 0.7, 8.9], "components": [{"type": "ColorChanger", "selectedColor": 2}]},
        {"instance": "Raft2", "name": "Raft 8", "position": [-2.6, 0.35, 9.2], "components": [{"type": "ColorChanger", "selectedColor": 3}]}]}]}})";

// Once, gently, and play goes on: the notice shows in the frame the state is
// first seen unwinnable, the trace has one "unwinnable" line with the time,
// and the way back is highlighted: the level screen's Restart, or on a
// tutorial level (whose power-ups bar is hidden) the notice's own Retry.
TEST(UnwinnableNotice, SaysOnceThatNoWayIsLeftHighlightsRetryAndLetsPlayGoOn) {
    testing_support::TempFolder scenes("strandable-tutorial");
    for (const engine::DataFile& f : raftline::embeddedSceneFiles()) {
        std::filesystem::create_directories((scenes / f.path).parent_path());
        std::ofstream(scenes / f.path, std::ios::binary)
            << (f.path == "Stages/Stage05.template.json" ? kStrandableTutorialStage : f.text);
    }
    struct Case {
        std::int32_t level;
        const char* highlighted;
        const char* hidden;
        std::string scenesDir;
    };
    for (const Case& c :
         {Case{6, "RestartButton", "NoticeRetry", ""}, Case{5, "NoticeRetry", "RestartButton", scenes.string()}}) {
        SCOPED_TRACE(::testing::Message() << "level " << c.level);
        const std::int32_t seed = seedThatStrandsTheLevel(c.level, c.scenesDir);
        ASSERT_GT(seed, 0) << "no random tapper strands this level";
        NoticeRun noticed(c.level, seed, true, c.scenesDir);
        ASSERT_TRUE(noticed.untilNoticeOrEnd());
        GameRun& run = noticed.run;
        const LevelOutlook::Outlook now = LevelOutlook::Of(run.world())->solveAsItStands();
        EXPECT_TRUE(now.known && !now.winnable) << "shown where the solver finds no way";
        ASSERT_EQ(run.events("unwinnable").size(), 1u);
        const nlohmann::json line = run.events("unwinnable").front();
        EXPECT_EQ(line["level"], c.level);
        EXPECT_GT(line["seconds"].get<double>(), 2.0);
        EXPECT_LT(line["seconds"].get<double>(), line["t"].get<double>());
        engine::GameObject* message = findNamed(run.world(), "NoWinNotice");
        EXPECT_TRUE(message->activeInHierarchy());
        EXPECT_EQ(testing_support::textShownBy(run.world(), "NoWinNotice"), "No way to win from here");
        EXPECT_TRUE(findNamed(run.world(), c.highlighted)->activeInHierarchy());
        EXPECT_FALSE(findNamed(run.world(), c.hidden)->activeInHierarchy());
        const engine::Color shown = findNamed(run.world(), c.highlighted)->getComponent<engine::Image>()->color();
        EXPECT_GT(shown.r, 0.9f) << "the highlighted Retry takes the warm colour";
        EXPECT_FALSE(message->getComponent<engine::Image>()->raycastTarget()) << "the notice takes no taps";

        // The level plays on under it: a finger's tap still sends a raft. The
        // notice stays said once, and the level ends lost.
        noticed.tapper.setPaused(true);
        ASSERT_TRUE(run.runUntil([&] { return raftline::levelSettled(run.world()) || levelOver(run); }, 10.0));
        {
            const std::size_t tapsBefore = run.events("tap").size();
            raftline::Raft* raft = nullptr;
            for (raftline::Raft* r : testing_support::activeInScene<raftline::Raft>(run.world())) {
                if (!raft && r->isEnabledToBeSelected() && !r->isDocked && raftline::tapPointOn(run.world(), *r)) raft = r;
            }
            ASSERT_NE(raft, nullptr);
            run.tapAt(*raftline::tapPointOn(run.world(), *raft));
            EXPECT_EQ(run.events("tap").size(), tapsBefore + 1) << "taps still send rafts";
        }
        noticed.tapper.setPaused(false);
        run.runUntil([&] { return levelOver(run); }, 200.0);
        EXPECT_EQ(run.events("unwinnable").size(), 1u);
        EXPECT_FALSE(run.events("lost").empty()) << "no way to win, and none was found";
    }
}

// The option off: the same game says nothing; a hint then asked for finds no
// raft to point at and shows the notice, since the player asked.
TEST(UnwinnableNotice, TheOptionOffKeepsItQuietUntilAHintFindsNoWay) {
    const std::int32_t seed = seedThatStrandsTheLevel(6);
    ASSERT_GT(seed, 0);
    NoticeRun quiet(6, seed, false);
    GameRun& run = quiet.run;
    run.untilLevelLoaded();
    LevelOutlook* outlook = nullptr;
    ASSERT_TRUE(run.runUntil(
        [&] {
            outlook = LevelOutlook::Of(run.world());
            const LevelOutlook::Outlook* now = outlook ? outlook->current() : nullptr;
            return now && now->known && !now->winnable && !now->lost;
        },
        200.0));
    quiet.tapper.setPaused(true);
    run.runFor(2.0);
    EXPECT_FALSE(quiet.notice().shown());
    EXPECT_TRUE(run.events("unwinnable").empty());
    testing_support::tapNamed(run, "HintButton");
    ASSERT_TRUE(run.runUntil([&] { return !run.events("hint").empty(); }, 2.0));
    EXPECT_TRUE(run.events("hint").front()["raft"].is_null());
    EXPECT_TRUE(quiet.notice().shown());
    EXPECT_EQ(run.events("unwinnable").size(), 1u);
}

// A level the notice calls lost-in-advance is lost: the player who sees only
// what a player sees (who taps while customers still board, which settled play
// never does) plays levels 40-64, moving on after each loss, and no level that
// traced "unwinnable" is won. (Over levels 1-200 it strands about one level
// in thirty and wins none of them; with this shuffle seed these hold three.)
TEST(UnwinnableNotice, NeverAppearsInALevelTheAutoplayerThenWins) {
    raftline::Options options;
    options.autoplay = true;
    options.autoplayGreedy = true;
    options.autoplayOnward = true;
    options.levels = 25;
    options.seed = 7;
    GameRun run(40, options);
    ASSERT_TRUE(run.runUntil([&] { return run.app().finished(); }, 3000.0));
    std::int32_t level = 0;
    bool noticed = false;
    int noticedLevels = 0;
    for (const nlohmann::json& line : run.trace) {
        const std::string event = line.value("event", "");
        if (event == "level_start") {
            level = line["level"];
            noticed = false;
        } else if (event == "unwinnable") {
            noticed = true;
            ++noticedLevels;
        } else if (event == "won") {
            EXPECT_FALSE(noticed) << "level " << level << " was won after the notice";
        }
    }
    EXPECT_GT(noticedLevels, 0) << "the greedy player should strand a few of these levels";
}

// Levels across 1-200, each played to its end by a random tapper: every
// settled state met is checked (the notice shows exactly in those the solver
// calls unwinnable, from the first on), and from every state it calls winnable
// the hints alone, followed in a fresh game, win the level. The full 10,000
// states run in scripts/reliability's long form.
TEST(HintStates, FromRandomTapperStatesTheHintsAloneWinAndTheNoticeShowsExactlyWhereNothingWins) {
    const auto began = std::chrono::steady_clock::now();
    int states = 0, unwinnable = 0, followed = 0;
    for (std::int32_t level = 3; level <= 200; level += 11) {
        const std::int32_t seed = level * 31;
        const std::vector<TappedState> played = testing_support::statesOfRandomPlay(level, seed, 7);
        for (const TappedState& s : played) {
            SCOPED_TRACE(::testing::Message()
                         << "level " << level << ", tapper seed " << seed << ", after " << s.taps << " taps");
            ASSERT_TRUE(s.known);
            if (s.lost) continue;
            ++states;
            EXPECT_EQ(s.noticeShown, !s.winnable);
            if (!s.winnable) {
                ++unwinnable;
                continue;
            }
            std::string why;
            EXPECT_TRUE(testing_support::hintsAloneWinFrom(level, seed, 7, s.taps, why)) << why;
            ++followed;
        }
    }
    std::printf("%d states, %d unwinnable, %d followed by hints to a win, %.1f s\n", states, unwinnable, followed,
                std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count());
    EXPECT_GT(unwinnable, 0);
    EXPECT_GT(followed, 0);
}

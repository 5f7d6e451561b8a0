// LevelCheckerTest.cpp: the level checker against stages whose answers are known, against the real game's taps and queues, and the shipped data.
#include "Scripts/ColorChanger.h"
#include "Scripts/Core/DockManager.h"
#include "Scripts/Core/LevelComponents.h"
#include "Scripts/Core/Player.h"
#include "Scripts/Core/Raft.h"
#include "Scripts/Core/TapPoint.h"
#include "Scripts/Core/Rules.h"
#include "Scripts/Core/Solver/LevelReader.h"
#include "Scripts/Core/Solver/LevelSolver.h"
#include "Scripts/Core/Spawner/CustomerPredefinedSpawner.h"
#include "engine/core/Random.h"
#include "app/common/GameApp.h"
#include "engine/world/RunningWorld.h"
#include "engine/core/GameObject.h"
#include "engine/input/Input.h"
#include "tests/support/GameRun.h"
#include "tools/levels/LevelCheck.h"
#include "tools/levels/LevelDifficulty.h"
#include "tools/levels/LevelLoader.h"
#include "tools/levels/Walkthrough.h"
#include "tools/levels/DifficultyTargets.h"
#include "Scripts/Managers/GameManager.h"
#include "tools/levels/SceneValidator.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <functional>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <unistd.h>

using raftline::levels::LevelCheck;
using raftline::levels::LevelLoader;
using raftline::levels::LevelModel;
using raftline::levels::LevelSolver;
using testing_support::GameRun;
using testing_support::Harbour;
using testing_support::RaftPlacement;

namespace {

namespace fs = std::filesystem;

// A scenes folder of its own for each use, removed when done.
class ScenesFolder {
public:
    ScenesFolder() : folder_("levels") {}
    void write(const std::string& file, const std::string& text) const {
        fs::create_directories((folder_ / file).parent_path());
        std::ofstream(folder_ / file, std::ios::binary) << text;
    }
    // The game's own files, with `replaced` written over them.
    void writeGameFiles(const std::map<std::string, std::string>& replaced = {}) const {
        for (const engine::DataFile& f : raftline::embeddedSceneFiles()) {
            const auto it = replaced.find(f.path);
            write(f.path, it == replaced.end() ? f.text : it->second);
        }
    }
    std::string path() const { return folder_.string(); }

private:
    testing_support::TempFolder folder_;
};

// A one-scene level built from the game's templates: the rafts, a fixed queue,
// and a row of docks (level 1 keeps all but the first and the last).
void writeHarbour(const ScenesFolder& folder, const std::vector<RaftPlacement>& rafts, const std::string& colors,
                  int sceneDocks) {
    folder.writeGameFiles({{"build.json", R"({"scenes": ["Harbour"]})"}});
    folder.write("Harbour.scene.json", Harbour::sceneJson(rafts, colors, "", sceneDocks));
}

raftline::DockManager& docks(GameRun& run) { return *raftline::levelComponent<raftline::DockManager>(run.world()); }

bool finished(GameRun& run) { return !run.events("won").empty() || !run.events("lost").empty(); }

// Plays a tap order in the real game, each tap a finger's press and release on
// the raft once play has settled; true when the level is won.
bool playOrder(GameRun& run, const std::vector<std::string>& order) {
    for (const std::string& name : order) {
        if (!run.runUntil([&] { return raftline::levelSettled(run.world()) || finished(run); }, 30.0) || finished(run)) break;
        engine::GameObject& cluster = *docks(run).raftParentObject;
        raftline::Raft* raft = nullptr;
        for (int i = 0; i < cluster.childCount() && !raft; ++i) {
            if (cluster.child(i)->name() == name) raft = cluster.child(i)->getComponent<raftline::Raft>();
        }
        if (!raft || !raft->isEnabledToBeSelected()) break;  // this order cannot go on: a covered raft
        const auto point = raftline::tapPointOn(run.world(), *raft);
        EXPECT_TRUE(point) << "no screen point reaches " << name;
        if (!point) return false;
        run.world().input().pushPointerDown(*point);
        run.step();
        run.world().input().pushPointerUp(*point);
        run.step();
    }
    run.runUntil([&] { return finished(run); }, 60.0);
    return !run.events("won").empty();
}

// The difficulty figures of the real game: every order of taps played by
// finger, each tap once play has settled, a random tapper taking each raft he
// may tap as likely as the others.
struct GameTree {
    double randomWin = 0.0;
    double expectedCritical = 0.0;
    bool winnable = false;
    bool canBeLost = false;
    int firstMoves = 0;
    int winningFirstMoves = 0;
};

GameTree playEveryOrder(const ScenesFolder& folder, std::vector<std::string> prefix, int* games) {
    raftline::Options options;
    options.scenesDir = folder.path();
    GameRun run(1, options);
    ++*games;
    // Play the prefix, then see what the settled level offers.
    std::vector<std::string> tappable;
    for (std::size_t step = 0; step <= prefix.size(); ++step) {
        EXPECT_TRUE(run.runUntil([&] { return raftline::levelSettled(run.world()) || finished(run); }, 30.0));
        run.runFor(0.3);  // a loss is told once play has settled
        if (finished(run)) break;
        engine::GameObject& cluster = *docks(run).raftParentObject;
        tappable.clear();
        raftline::Raft* next = nullptr;
        for (int i = 0; i < cluster.childCount(); ++i) {
            raftline::Raft* raft = cluster.child(i)->getComponent<raftline::Raft>();
            if (!raft || !raft->isEnabledToBeSelected()) continue;
            tappable.push_back(cluster.child(i)->name());
            if (step < prefix.size() && cluster.child(i)->name() == prefix[step]) next = raft;
        }
        if (step == prefix.size()) break;
        if (!next) {
            ADD_FAILURE() << "the game no longer offers " << prefix[step];
            return {};
        }
        const auto point = raftline::tapPointOn(run.world(), *next);
        if (!point) {
            ADD_FAILURE() << "no screen point reaches " << prefix[step];
            return {};
        }
        run.world().input().pushPointerDown(*point);
        run.step();
        run.world().input().pushPointerUp(*point);
        run.step();
    }
    GameTree node;
    if (finished(run) || tappable.empty()) {
        run.runUntil([&] { return finished(run); }, 60.0);
        node.winnable = !run.events("won").empty();
        node.randomWin = node.winnable ? 1.0 : 0.0;
        node.canBeLost = !node.winnable;
        return node;
    }
    int winning = 0;
    double critical = 0.0;
    for (const std::string& name : tappable) {
        std::vector<std::string> longer = prefix;
        longer.push_back(name);
        const GameTree after = playEveryOrder(folder, longer, games);
        node.randomWin += after.randomWin / static_cast<double>(tappable.size());
        node.canBeLost = node.canBeLost || after.canBeLost;
        if (after.winnable) {
            ++winning;
            critical += after.expectedCritical;
        }
    }
    node.winnable = winning > 0;
    if (node.winnable) node.expectedCritical = (winning < static_cast<int>(tappable.size()) ? 1.0 : 0.0) + critical / winning;
    node.firstMoves = static_cast<int>(tappable.size());
    node.winningFirstMoves = winning;
    return node;
}

std::vector<std::string> namesOf(const LevelModel& model, const std::vector<int>& plan) {
    std::vector<std::string> names;
    for (int r : plan) names.push_back(model.rafts[static_cast<std::size_t>(r)].name);
    return names;
}

}  // namespace

// Three tiny stages: every tap order is played in the real game, and the
// checker's answer must agree with what the game does with them.
TEST(LevelChecker, TinyStagesHaveTheAnswersTheRealGameGives) {
    const RaftPlacement left{"Raft2", 0, {-1.0f, 0.0f, 9.0f}};
    const RaftPlacement right{"Raft2", 1, {1.0f, 0.0f, 9.0f}};
    const RaftPlacement onTop{"Raft3", 2, {0.0f, 0.35f, 9.2f}};  // lies over both
    struct Case {
        const char* what;
        std::vector<RaftPlacement> rafts;
        std::string colors;
        int sceneDocks;  // level 1 plays all but the first and last
        int winningOrders;
    };
    const Case cases[] = {
        {"two docks: either order wins", {left, right}, "0101", 4, 2},
        {"one dock, interleaved queue: no order wins", {left, right}, "0101", 3, 0},
        {"one dock under a covering raft: one order only", {left, right, onTop}, "222 11 00", 3, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScenesFolder folder;
        writeHarbour(folder, c.rafts, c.colors, c.sceneDocks);
        LevelLoader loader(folder.path());
        std::string error;
        LevelModel model;
        ASSERT_TRUE(loader.init(error)) << error;
        ASSERT_TRUE(loader.load(1, model, error)) << error;
        const LevelSolver::Result solved = LevelSolver::solve(LevelSolver::puzzleFor(model, LevelCheck::queueFor(model, 1)));
        EXPECT_EQ(solved.winnable, c.winningOrders > 0);

        std::vector<std::string> order;
        for (const auto& raft : model.rafts) order.push_back(raft.name);
        std::sort(order.begin(), order.end());
        std::set<std::vector<std::string>> wins;
        do {
            raftline::Options options;
            options.scenesDir = folder.path();
            GameRun run(1, options);
            if (playOrder(run, order)) wins.insert(order);
        } while (std::next_permutation(order.begin(), order.end()));
        EXPECT_EQ(static_cast<int>(wins.size()), c.winningOrders);
        if (solved.winnable) {
            EXPECT_TRUE(wins.count(namesOf(model, solved.plan))) << "the solver's plan loses in the game";
        }
    }
}

// The difficulty figures the checker computes on its model must be those of the
// real game: small stages where some orders lose, every order played by finger.
TEST(LevelChecker, DifficultyFiguresAreThoseOfEveryTapOrderInTheRealGame) {
    const RaftPlacement left{"Raft2", 0, {-1.0f, 0.0f, 9.0f}};
    const RaftPlacement right{"Raft2", 1, {1.0f, 0.0f, 9.0f}};
    const RaftPlacement onTop{"Raft3", 2, {0.0f, 0.35f, 9.2f}};  // lies over both
    const RaftPlacement aside{"Raft2", 3, {3.4f, 0.0f, 9.0f}};
    struct Case {
        const char* what;
        std::vector<RaftPlacement> rafts;
        std::string colors;
        int sceneDocks;  // level 1 plays all but the first and last
    };
    const Case cases[] = {
        {"one dock under a covering raft: half the choices below it win", {left, right, onTop}, "222 11 00", 3},
        {"two docks and a raft aside: the dock it takes may be the one the queue needs",
         {left, right, onTop, aside},
         "222 11 33 00",
         4},
        {"two docks, the raft aside wanted last", {left, right, onTop, aside}, "222 00 11 33", 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScenesFolder folder;
        writeHarbour(folder, c.rafts, c.colors, c.sceneDocks);
        LevelLoader loader(folder.path());
        std::string error;
        LevelModel model;
        ASSERT_TRUE(loader.init(error)) << error;
        ASSERT_TRUE(loader.load(1, model, error)) << error;
        const raftline::levels::LevelDifficulty::Figures figures = raftline::levels::LevelDifficulty::measure(
            LevelSolver::puzzleFor(model, model.queue));
        int games = 0;
        const GameTree game = playEveryOrder(folder, {}, &games);
        EXPECT_GT(game.randomWin, 0.0) << "a case where some order wins";
        EXPECT_LT(game.randomWin, 1.0) << "and some order loses";
        EXPECT_NEAR(figures.randomWin, game.randomWin, 1e-12);
        EXPECT_NEAR(figures.expectedCritical, game.expectedCritical, 1e-12);
        EXPECT_EQ(figures.winnable, game.winnable);
        EXPECT_EQ(figures.canBeLost, game.canBeLost);
        EXPECT_EQ(figures.firstMoves, game.firstMoves);
        EXPECT_EQ(figures.winningFirstMoves, game.winningFirstMoves);
    }
}

TEST(LevelChecker, TheLoaderReadsCoversDocksAndTheFixedQueueFromTheLiveLevel) {
    ScenesFolder folder;
    writeHarbour(folder, {{"Raft2", 0, {-1.0f, 0.0f, 9.0f}}, {"Raft2", 7, {1.0f, 0.0f, 9.0f}}, {"Raft3", 2, {0.0f, 0.35f, 9.2f}}},
                 "2224400", 5);
    LevelLoader loader(folder.path());
    std::string error;
    LevelModel model;
    ASSERT_TRUE(loader.init(error)) << error;
    ASSERT_TRUE(loader.load(12, model, error)) << error;
    EXPECT_EQ(model.docks, 4);  // level 12 drops the last dock
    ASSERT_EQ(model.rafts.size(), 3u);
    EXPECT_EQ(model.rafts[0].coveredBy, 0b100u);
    EXPECT_EQ(model.rafts[1].coveredBy, 0b100u);
    EXPECT_EQ(model.rafts[2].coveredBy, 0u);
    EXPECT_EQ(model.rafts[2].seats, 3);
    EXPECT_TRUE(model.fixedQueue);
    std::vector<int> queue;
    for (const engine::Color& c : model.queue) queue.push_back(raftline::rules::paletteClass(c));
    EXPECT_EQ(queue, (std::vector<int>{2, 2, 2, 4, 4, 0, 0}));
    // Colour 7's raft takes the customers of colour 4.
    const LevelSolver::Result solved = LevelSolver::solve(LevelSolver::puzzleFor(model, model.queue));
    EXPECT_TRUE(solved.winnable);
}

// The checker derives each seed's queue instead of playing the game for it; it
// must be the queue the game builds with that seed.
TEST(LevelChecker, DerivedShufflesAreTheQueuesTheGameBuilds) {
    LevelLoader loader("");
    std::string error;
    ASSERT_TRUE(loader.init(error)) << error;
    for (int level : {2, 6, 12, 19, 40}) {
        LevelModel model;
        ASSERT_TRUE(loader.load(level, model, error)) << error;
        ASSERT_FALSE(model.fixedQueue) << level;
        for (std::uint64_t seed : {1u, 2u, 77u}) {
            SCOPED_TRACE("level " + std::to_string(level) + " seed " + std::to_string(seed));
            std::vector<engine::Color> played;
            ASSERT_TRUE(loader.playedQueue(level, seed, played, error)) << error;
            EXPECT_EQ(LevelCheck::queueFor(model, seed), played);
        }
    }
}

// Every hand-built stage a level can play, at the first level that plays it
// (past 200 for the stages that only later levels draw), with its fixed queue
// or the queue of shuffle seed 1: the solver's plan, tapped by finger in the
// real game with the same seed, wins. Checker and game cannot drift apart.
TEST(LevelChecker, EachHandBuiltStageIsWonByTappingTheSolversPlan) {
    LevelLoader loader("");
    std::string error;
    ASSERT_TRUE(loader.init(error)) << error;
    // The stages as the scene holds them (each load below builds the scene anew).
    const engine::GameObject& stages = *raftline::levelComponent<raftline::GameManager>(loader.world())->StageParent;
    const int stageCount = stages.childCount();
    int fixedQueuesPlayable = 0;
    for (int i = 0; i < stageCount; ++i) {
        if (i != 5 && stages.child(i)->getComponent<raftline::CustomerPredefinedSpawner>()) ++fixedQueuesPlayable;
    }
    std::set<int> stagesSeen;
    int fixedQueues = 0;
    for (int level = 1; level <= 100000 && static_cast<int>(stagesSeen.size()) < stageCount - 1; ++level) {
        engine::Random random(level);
        const raftline::rules::StageChoice choice = raftline::rules::chooseStage(level, stageCount, random);
        if (choice.random || stagesSeen.count(choice.stageIndex)) continue;
        stagesSeen.insert(choice.stageIndex);
        LevelModel model;
        ASSERT_TRUE(loader.load(level, model, error)) << error;
        SCOPED_TRACE("level " + std::to_string(level) + ", " + model.stage);
        const std::vector<engine::Color> queue = model.fixedQueue ? model.queue : LevelCheck::queueFor(model, 1);
        const LevelSolver::Result solved = LevelSolver::solve(LevelSolver::puzzleFor(model, queue));
        ASSERT_TRUE(solved.winnable);
        raftline::Options options;
        options.seed = 1;
        GameRun run(level, options);
        run.untilLevelLoaded();
        EXPECT_TRUE(playOrder(run, namesOf(model, solved.plan)));
        fixedQueues += model.fixedQueue ? 1 : 0;
    }
    // Index 5 is never played: levels 1 to 5 take 0 to 4, and every later draw
    // starts at 6 (level 6's empty range included).
    EXPECT_EQ(static_cast<int>(stagesSeen.size()), stageCount - 1);
    EXPECT_EQ(stagesSeen.count(5), 0u);
    EXPECT_GE(stageCount, 45);
    EXPECT_EQ(fixedQueues, fixedQueuesPlayable) << "every stage with a fixed queue was played with it";
    EXPECT_GT(fixedQueues, 0);
}

// Each level is played by its own game on one of the checker's threads; no
// game may reach into another's, so the table cannot depend on how many there
// are or on which thread took which level.
TEST(LevelChecker, ManyThreadsPrintTheSameTableAsOne) {
    auto table = [](int threads) {
        LevelCheck::Settings settings;
        settings.first = 1;
        settings.last = 50;
        settings.shuffles = 3;
        settings.playerShuffles = 1;
        settings.threads = threads;
        LevelCheck check(settings);
        std::string error;
        EXPECT_TRUE(check.run(error)) << error;
        std::ostringstream out;
        check.printTable(out, 0.9);
        for (const std::string& failure : check.failures(0.9)) out << failure << "\n";
        return out.str();
    };
    const std::string alone = table(1);
    EXPECT_EQ(table(8), alone);
    EXPECT_EQ(alone.find("error"), std::string::npos) << alone;
}

TEST(LevelChecker, TheShippedScenesHoldEveryExpectation) {
    std::vector<std::string> problems;
    std::string error;
    ASSERT_TRUE(raftline::levels::SceneValidator::validate("", problems, error)) << error;
    for (const std::string& p : problems) ADD_FAILURE() << p;
}

TEST(LevelChecker, ValidationNamesTheFileAndObjectOfEachBrokenExpectation) {
    std::string level;
    for (const engine::DataFile& f : raftline::embeddedSceneFiles()) {
        if (f.path == "Level.scene.json") level = f.text;
    }
    struct Case {
        const char* what;
        std::string from, to;  // a change to the level scene
        const char* expected;
    };
    const Case cases[] = {
        {"a hidden list that does not read", "\"0, 3, 8\"", "\"0,,3\"",
         "StageParent/Stage 10 (rafts in Stages/Stage10.template.json): the hidden-customer list"},
        {"a bar raft template that is no raft", "\"BarRaftPrefab\": \"BarRaft\"", "\"BarRaftPrefab\": \"Stage01\"",
         "Stage01: the bar raft template is not a raft"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string changed = level;
        const auto at = changed.find(c.from);
        ASSERT_NE(at, std::string::npos);
        changed.replace(at, c.from.size(), c.to);
        ScenesFolder folder;
        folder.writeGameFiles({{"Level.scene.json", changed}});
        std::vector<std::string> problems;
        std::string error;
        ASSERT_TRUE(raftline::levels::SceneValidator::validate(folder.path(), problems, error)) << error;
        ASSERT_EQ(problems.size(), 1u);
        EXPECT_NE(problems[0].find(c.expected), std::string::npos) << problems[0];
    }
    // A colour string a customer short is refused as the scenes are read, and validation says so.
    std::string changed = level;
    const std::string full = "\"11011 11330 10111 10100 00300 23220 30322 22222\"";
    const auto at = changed.find(full);
    ASSERT_NE(at, std::string::npos);
    changed.replace(at, full.size(), "\"11011 11330 10111 10100 00300 23220 30322 2222\"");
    ScenesFolder folder;
    folder.writeGameFiles({{"Level.scene.json", changed}});
    std::vector<std::string> problems;
    std::string error;
    EXPECT_FALSE(raftline::levels::SceneValidator::validate(folder.path(), problems, error));
    EXPECT_NE(error.find("customerSpawnerColorString: expected a fixed queue that fills its stage's seats exactly"),
              std::string::npos)
        << error;
}

// What the data cannot show, validation finds by playing: a raft of a stage
// that some level plays, or of a layout the random stage draws, that no tap can
// reach at the level's start.
TEST(LevelChecker, ValidationPlaysEveryStageAndLayoutForRaftsNoTapCanReach) {
    const auto edited = [](const std::string& path, const std::function<void(nlohmann::json&)>& edit) {
        for (const engine::DataFile& f : raftline::embeddedSceneFiles()) {
            if (f.path != path) continue;
            nlohmann::json doc = nlohmann::json::parse(f.text);
            edit(doc);
            return doc.dump();
        }
        return std::string();
    };
    ScenesFolder folder;
    folder.writeGameFiles({
        // A stage that only a drawn level plays: its first raft out of the camera's view.
        {"Stages/Stage12.template.json", edited("Stages/Stage12.template.json",
                                                [](nlohmann::json& s) {
                                                    s["root"]["children"][0]["children"][0]["position"] = {40, 0, 7.3};
                                                })},
        // A layout of the random stage: a slot far past the stage.
        {"Level.scene.json",
         edited("Level.scene.json",
                [](nlohmann::json& l) {
                    l["objects"][3]["children"][1]["children"][6]["children"][0]["children"][0]["position"] = {-3.14, 0.0, 1e6};
                })},
    });
    std::vector<std::string> problems;
    std::string error;
    ASSERT_TRUE(raftline::levels::SceneValidator::validate(folder.path(), problems, error)) << error;
    const std::string reach = "expected every raft within a tap's reach once the rafts above it have gone, but the raft ";
    int stage = 0, layout = 0;
    for (const std::string& p : problems) {
        SCOPED_TRACE(p);
        EXPECT_NE(p.find(reach), std::string::npos);
        if (p.find("\"Raft 1\" of the stage \"Stage 12\"") != std::string::npos) ++stage;
        if (p.find("of the stage \"RandomStageParent\"") != std::string::npos) ++layout;
    }
    EXPECT_EQ(stage, 1);
    EXPECT_EQ(layout, 1) << "once, for the first level that draws the layout";
}

TEST(LevelChecker, AFixedQueueThatCannotBeWonFailsTheCheck) {
    ScenesFolder folder;
    writeHarbour(folder, {{"Raft2", 0, {-1.0f, 0.0f, 9.0f}}, {"Raft2", 1, {1.0f, 0.0f, 9.0f}}}, "0101", 3);
    double threshold = 0.0;
    std::string error;
    ASSERT_TRUE(LevelCheck::readThreshold(folder.path(), threshold, error)) << error;
    EXPECT_DOUBLE_EQ(threshold, 0.9);
    LevelCheck::Settings settings;
    settings.first = settings.last = 2;
    settings.shuffles = 5;
    settings.playerShuffles = 1;
    settings.threads = 2;
    settings.scenesDir = folder.path();
    LevelCheck check(settings);
    ASSERT_TRUE(check.run(error)) << error;
    ASSERT_EQ(check.rows().size(), 1u);
    const raftline::levels::LevelRow& row = check.rows()[0];
    EXPECT_TRUE(row.fixedQueue);
    EXPECT_EQ(row.shuffles, 1);  // one queue, whatever the seed
    EXPECT_EQ(row.winnable, 0);
    EXPECT_EQ(row.playerWon, 0);
    const std::vector<std::string> failures = check.failures(threshold);
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_NE(failures[0].find("level 2"), std::string::npos) << failures[0];
    EXPECT_NE(failures[0].find("its fixed queue cannot be won"), std::string::npos) << failures[0];
}

// A fixed queue that does not fill its seats is refused as the scenes are read,
// before a level is checked.
TEST(LevelChecker, AFixedQueueThatDoesNotFillItsSeatsIsRefusedBeforeTheCheck) {
    for (const char* colors : {"01011", "010"}) {
        SCOPED_TRACE(colors);
        ScenesFolder folder;
        writeHarbour(folder, {{"Raft2", 0, {-1.0f, 0.0f, 9.0f}}, {"Raft2", 1, {1.0f, 0.0f, 9.0f}}}, colors, 4);
        LevelCheck::Settings settings;
        settings.first = settings.last = 2;
        settings.shuffles = 1;
        settings.playerShuffles = 0;
        settings.threads = 1;
        settings.scenesDir = folder.path();
        LevelCheck check(settings);
        std::string error;
        EXPECT_FALSE(check.run(error));
        EXPECT_NE(error.find("expected a fixed queue that fills its stage's seats exactly"), std::string::npos) << error;
    }
}

// Levels past the first forty draw from every hand-built stage a draw can reach
// (index 6 on), so each is graded as the first level that draws it plays it,
// whether or not a level of the checked range does.
TEST(LevelChecker, EveryStageADrawCanReachIsGradedAsALevelThatDrawsItPlaysIt) {
    LevelCheck::Settings settings;
    settings.first = settings.last = 7;
    settings.shuffles = 3;
    settings.playerShuffles = 0;
    settings.threads = 1;
    settings.gradeStagesFrom = 41;
    LevelCheck check(settings);
    std::string error;
    ASSERT_TRUE(check.run(error)) << error;
    LevelLoader loader("");
    ASSERT_TRUE(loader.init(error)) << error;
    const int stageCount = raftline::levelComponent<raftline::GameManager>(loader.world())->StageParent->childCount();
    ASSERT_EQ(static_cast<int>(check.stages().size()), stageCount - 6);
    int index = 6;
    for (const raftline::levels::StageGrade& grade : check.stages()) {
        SCOPED_TRACE("stage " + std::to_string(grade.stageIndex));
        EXPECT_EQ(grade.stageIndex, index++);
        EXPECT_GE(grade.row.level, 41);
        EXPECT_EQ(grade.row.stage, "hand-built " + std::to_string(grade.stageIndex))
            << "the level plays the stage it was chosen for";
        EXPECT_EQ(grade.row.docks, 5);
        EXPECT_TRUE(grade.row.error.empty()) << grade.row.error;
        EXPECT_EQ(grade.row.figures.size(), grade.row.fixedQueue ? 1u : 3u);
    }
}

// --json writes every figure of every shuffle, as the table summarises them.
TEST(LevelChecker, TheJsonHoldsEveryShuffleOfEveryLevelWithItsRafts) {
    ScenesFolder folder;
    writeHarbour(folder, {{"Raft2", 0, {-1.0f, 0.0f, 9.0f}}, {"Raft2", 1, {1.0f, 0.0f, 9.0f}}, {"Raft3", 2, {0.0f, 0.35f, 9.2f}}},
                 "222 11 00", 3);
    raftline::levels::DifficultyTargets targets;
    std::string error;
    ASSERT_TRUE(raftline::levels::DifficultyTargets::read(folder.path(), targets, error)) << error;
    LevelCheck::Settings settings;
    settings.first = 1;
    settings.last = 2;
    settings.shuffles = 4;
    settings.playerShuffles = 1;
    settings.threads = 1;
    settings.scenesDir = folder.path();
    LevelCheck check(settings);
    ASSERT_TRUE(check.run(error)) << error;
    const nlohmann::json doc = nlohmann::json::parse(check.json(targets));
    EXPECT_EQ(doc["shuffles"], 4);
    ASSERT_EQ(doc["rows"].size(), 2u);
    const nlohmann::json& level = doc["rows"][0];
    EXPECT_EQ(level["level"], 1);
    EXPECT_EQ(level["queue"], "fixed");
    ASSERT_EQ(level["shuffles"].size(), 1u) << "a fixed queue counts once";
    EXPECT_DOUBLE_EQ(level["shuffles"][0]["randomTapWin"].get<double>(), 0.5);
    EXPECT_DOUBLE_EQ(level["shuffles"][0]["expectedCritical"].get<double>(), 1.0);
    EXPECT_EQ(level["shuffles"][0]["firstMoves"], 1);
    EXPECT_EQ(level["shuffles"][0]["canBeLost"], true);
    EXPECT_DOUBLE_EQ(level["randomTapWin"]["median"].get<double>(), check.rows()[0].randomWin.median);
    EXPECT_EQ(level["playerGames"], 1);
    ASSERT_EQ(level["rafts"].size(), 3u);
    EXPECT_EQ(level["rafts"][0]["coveredBy"], nlohmann::json::array({2}));
    EXPECT_EQ(level["rafts"][2]["seats"], 3);
    EXPECT_TRUE(doc["failures"].is_array());
}

// The walk-through follows the solver's plan and names the choice that can lose.
TEST(LevelChecker, TheWalkThroughMarksEachChoiceWhereATapLoses) {
    ScenesFolder folder;
    writeHarbour(folder, {{"Raft2", 0, {-1.0f, 0.0f, 9.0f}}, {"Raft2", 1, {1.0f, 0.0f, 9.0f}}, {"Raft3", 2, {0.0f, 0.35f, 9.2f}}},
                 "222 11 00", 3);
    LevelLoader loader(folder.path());
    std::string error;
    LevelModel model;
    ASSERT_TRUE(loader.init(error)) << error;
    ASSERT_TRUE(loader.load(1, model, error)) << error;
    std::string text;
    ASSERT_TRUE(raftline::levels::Walkthrough::tell(model, model.queue, {}, text, error)) << error;
    EXPECT_NE(text.find("random-tap win share 0.500; E[crit] 1.000; 1 of 1 first taps can still win; can be lost"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("tap 2: queue green green yellow yellow (4 waiting)"), std::string::npos) << text;
    EXPECT_NE(text.find("2 raft(s) can be tapped, 1 of them lose: a critical choice"), std::string::npos) << text;
    EXPECT_NE(text.find("Raft 0 (yellow, 2 seats): loses"), std::string::npos) << text;
    EXPECT_NE(text.find("* Raft 1 (green, 2 seats): still wins"), std::string::npos) << text;
    EXPECT_NE(text.find("won after 3 taps, 1 of them critical choices"), std::string::npos) << text;
    // A queue no order wins is said so: the green customers first, under the orange raft, with one dock.
    const engine::Color yellow = model.rafts[0].color, green = model.rafts[1].color, orange = model.rafts[2].color;
    EXPECT_FALSE(
        raftline::levels::Walkthrough::tell(model, {green, green, yellow, yellow, orange, orange, orange}, {}, text, error));
    EXPECT_EQ(error, "no order of taps wins this queue");
}

// The built-in player's share is the same whichever worker plays a level and
// whatever it played before: each of its games starts from the level and the
// shuffle seed alone.
TEST(LevelChecker, TheBuiltInPlayersShareIsTheSameOnAnyThreadAndAfterAnyLevel) {
    const auto playerWins = [](std::int32_t first, std::int32_t last, int threads) {
        LevelCheck::Settings settings;
        settings.first = first;
        settings.last = last;
        settings.shuffles = 4;
        settings.playerShuffles = 4;
        settings.threads = threads;
        LevelCheck check(settings);
        std::string error;
        EXPECT_TRUE(check.run(error)) << error;
        std::map<int, int> wins;
        for (const auto& row : check.rows()) {
            EXPECT_TRUE(row.error.empty()) << row.error;
            EXPECT_EQ(row.playerPlayed, row.fixedQueue ? 1 : 4);
            wins[row.level] = row.playerWon;
        }
        return wins;
    };
    const std::map<int, int> alone = playerWins(78, 78, 1);
    const std::map<int, int> inARange = playerWins(74, 82, 1);
    const std::map<int, int> onThreads = playerWins(74, 82, 3);
    EXPECT_EQ(inARange, onThreads);
    EXPECT_EQ(alone.at(78), inARange.at(78));
}

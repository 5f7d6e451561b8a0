// RecordReplayTest.cpp: a recorded run played back gives the same trace, line for line.
#include "Scripts/Core/DockManager.h"
#include "Scripts/Core/LevelComponents.h"
#include "Scripts/Core/Raft.h"
#include "Scripts/Core/TapPoint.h"
#include "app/common/Autoplay.h"
#include "app/common/RunRecord.h"
#include "engine/core/PrintableText.h"
#include "engine/platform/MemoryPlatform.h"
#include "engine/core/Trace.h"
#include "engine/core/FrameStep.h"
#include "engine/core/GameObject.h"
#include "engine/input/Input.h"
#include "tests/support/GameRun.h"
#include "tests/support/LevelScreen.h"
#include "tests/support/TempFolder.h"
#include "app/common/GameApp.h"
#include "engine/world/RunningWorld.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <sstream>

#include <sys/stat.h>
#include <unistd.h>

using testing_support::GameRun;

namespace {

// The trace as text, without the wall clock's figures (the one thing a replay may change).
std::vector<std::string> lines(const GameRun& run) {
    std::vector<std::string> out;
    // Each line is taken by value, so erasing the wall clock leaves the run's own trace untouched.
    for (nlohmann::json line : run.trace) {
        line.erase("wall_ms");
        out.push_back(line.dump());
    }
    return out;
}

// Taps the first raft a finger can reach, as a front end would push it.
bool tapARaft(GameRun& run) {
    auto* docks = raftline::levelComponent<raftline::DockManager>(run.world());
    for (int i = 0; docks->raftParentObject && i < docks->raftParentObject->childCount(); ++i) {
        const auto* raft = docks->raftParentObject->child(i)->getComponent<raftline::Raft>();
        if (!raft || !raft->isEnabledToBeSelected()) continue;
        if (auto point = raftline::tapPointOn(run.world(), *raft)) {
            run.world().input().pushPointerMove(*point);
            run.world().input().pushPointerDown(*point);
            run.world().input().pushPointerUp(*point);  // the same frame: the input spreads it over two
            return true;
        }
    }
    return false;
}

}  // namespace

// A run with taps of its own (pushed as the front end pushes them, without a
// seed, at a changing frame length and screen size) replays exactly.
TEST(RecordReplay, ARecordedRunWithTapsReplaysToTheSameTrace) {
    const testing_support::TempFolder folder("record");
    const auto path = folder / "taps.txt";
    std::vector<std::string> original;
    {
        raftline::Options options;
        options.record = path.string();
        GameRun run(1, options);  // any shuffle of level 1 boards: the equality covers boardings
        run.world().input().setScreenSize({600.0f, 1000.0f});
        for (int frame = 0; frame < 900; ++frame) {
            if (frame % 40 == 39) tapARaft(run);
            // Uneven, as a front end's frames are: every third a fifth longer.
            run.app().frame(frame % 3 == 0 ? engine::kFixedStep * 1.2f : engine::kFixedStep);
            if (frame == 450) run.world().input().setScreenSize({540.0f, 960.0f});
        }
        original = lines(run);
        EXPECT_FALSE(run.events("tap").empty());
        EXPECT_FALSE(run.events("board").empty());
    }
    std::ifstream in(path);
    const std::string text(std::istreambuf_iterator<char>(in), {});
    EXPECT_NE(text.find("\nseed "), std::string::npos) << "an unseeded run records the seed it drew";
    EXPECT_NE(text.find("\ndown "), std::string::npos);
    EXPECT_NE(text.find("\nend 900"), std::string::npos);

    raftline::Options options;
    options.replay = path.string();
    GameRun replay(std::nullopt, options);
    while (!replay.app().finished()) replay.app().frame(raftline::GameApp::kFixedStep);
    EXPECT_EQ(lines(replay), original);
}

TEST(RecordReplay, ADamagedRecordIsRefusedNamingItsLine) {
    struct Case {
        const char* text;
        const char* error;
    };
    const Case cases[] = {
        {"", "line 1: expected \"raftline-run 1\""},
        {"raftline-run 2\n", "line 1: expected \"raftline-run 1\""},
        {"raftline-run 1\nlevel 3\n", "no seed line"},
        {"raftline-run 1\nseed -4\n", "line 2: expected seed N"},
        {"raftline-run 1\nseed 4\ndown 10 1 2\ndown 9 1 2\n", "line 4: expected down and a frame from 1 to 86400000, in order"},
        {"raftline-run 1\nseed 4\ndt 3 nan\n", "line 3: expected dt FRAME SECONDS"},
        {"raftline-run 1\nseed 4\ntext 3 unquoted\n", "line 3: expected text FRAME"},
        {"raftline-run 1\nseed 4\nfly 3\n", "line 3: expected seed, level"},
        {"raftline-run 1\nseed 4\nautoplay 2 sideways\n", "line 3: expected autoplay K, then greedy or hints"},
        {"raftline-run 1\nseed 4\nautoplay 2 onward onward\n", "line 3: expected autoplay K, then greedy or hints"},
        {"raftline-run 1\nseed 4\nautoplay 2 greedy hints\n", "line 3: expected autoplay K, then greedy or hints"},
        {"raftline-run 1\nseed 4\nwheel 3 far\n", "line 3: expected wheel FRAME NOTCHES"},
        // Frames past a day of play at a thousand a second: an end that would
        // replay until killed, an event whose frame overflows the end a record
        // without one is given.
        {"raftline-run 1\nseed 4\nend 9223372036854775807\n", "line 3: expected end and a frame from 1 to 86400000"},
        {"raftline-run 1\nseed 4\nend 1000000000\n", "line 3: expected end and a frame from 1 to 86400000"},
        {"raftline-run 1\nseed 4\ndown 9223372036854775807 1 2\n", "line 3: expected down and a frame from 1 to 86400000"},
        {"raftline-run 1\nseed 4\ndown 20 1 2\nend 10\n", "line 4: expected end and a frame from 1 to 86400000, not before"},
        // Numbers a float cannot hold, finite as doubles (the run-record fuzzer's).
        {"raftline-run 1\nseed 1\nsize 3 16 81e91\n", "line 3: expected size FRAME W H"},
        {"raftline-run 1\nseed 1\ndown 3 1e39 2\n", "line 3: expected down FRAME X Y"},
        {"raftline-run 1\nseed 1\ndt 3 -0\ndt 4 1e300\n", "line 4: expected dt FRAME SECONDS"},
        // Words after what a line says.
        {"raftline-run 1\nseed 5 junk\n", "line 2: expected seed N and nothing after it, not \"junk\""},
        {"raftline-run 1\nseed 5\nlevel 3 4\n", "line 3: expected level N and nothing after it, not \"4\""},
        {"raftline-run 1\nseed 5\ndt 1 0.016 0.017\n", "line 3: expected dt FRAME SECONDS and nothing after it"},
        {"raftline-run 1\nseed 5\nsize 1 540 960 2\n", "line 3: expected size FRAME W H and nothing after it"},
        {"raftline-run 1\nseed 5\ndown 1 2 3 4\n", "line 3: expected down FRAME X Y and nothing after it"},
        {"raftline-run 1\nseed 5\nkey 1 Enter Enter\n",
         "line 3: expected key FRAME Backspace, Enter or Escape and nothing after it"},
        {"raftline-run 1\nseed 5\ntrace off events\n", "line 3: expected trace off, events or debug and nothing after it"},
        {"raftline-run 1\nseed 5\nstage stress-100 stress-1000\n", "line 3: expected stage NAME and nothing after it"},
        {"raftline-run 1\nseed 5\nend 9 10\n", "line 3: expected end FRAME and nothing after it"},
        {"raftline-run 1\nseed 5\ntext 3 \"7\" \"8\"\n", "line 3: expected text FRAME \"...\", one JSON string"},
        // Whatever the line holds, the message is one line of text.
        {"raftline-run 1\nseed 5\nfly\x1B[2J\xFF\r3\n",
         "line 3: expected seed, level, stage, autoplay, trace, dt, size, down, up, move, "
         "text, key, wheel or end, not \"fly\\x1B[2J\\xFF\""},
        {"raftline-run 1\nseed 5\nwheel 3 1 2\n", "line 3: expected wheel FRAME NOTCHES and nothing after it, not \"2\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::string error;
        EXPECT_FALSE(raftline::RunRecord::parse(c.text, error).has_value());
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
        EXPECT_EQ(engine::printable(error), error);
    }
    std::string error;
    const auto record = raftline::RunRecord::parse(
        "raftline-run 1\nseed 18446744073709551615\nlevel 7\nautoplay 2 onward greedy\ntrace debug\ndt 1 0.0166666675\n"
        "size 1 540 960\ndown 5 1.5 2.25\ntext 6 \"7\\n\"\nkey 7 Enter\nwheel 8 -1.5\nend 9\n",
        error);
    ASSERT_TRUE(record) << error;
    EXPECT_EQ(record->seed, 18446744073709551615u);
    EXPECT_EQ(record->level, 7);
    EXPECT_EQ(record->autoplayLevels, 2);
    EXPECT_TRUE(record->autoplayGreedy);
    EXPECT_TRUE(record->autoplayOnward);
    EXPECT_EQ(record->trace, engine::TraceLevel::Debug);
    ASSERT_EQ(record->events.size(), 4u);
    EXPECT_EQ(record->events[1].event.text, "7\n");
    EXPECT_EQ(record->events[3].event.kind, engine::InputEvent::Kind::Wheel);
    EXPECT_EQ(record->events[3].event.wheel, -1.5f);
    EXPECT_EQ(record->endFrame, 9);
    const auto hinted = raftline::RunRecord::parse("raftline-run 1\nseed 4\nautoplay 3 hints onward\n", error);
    ASSERT_TRUE(hinted) << error;
    EXPECT_TRUE(hinted->autoplayHints);
    EXPECT_FALSE(hinted->autoplayGreedy);
}

// A run that opens the level map, turns the wheel over it and plays a level
// from it replays to the same trace: the wheel's notches are in the record.
TEST(RecordReplay, ARunThroughTheLevelMapWithTheWheelReplaysToTheSameTrace) {
    const testing_support::TempFolder folder("record");
    const auto path = folder / "map.txt";
    std::vector<std::string> original;
    {
        raftline::Options options;
        options.record = path.string();
        options.seed = 4;
        GameRun run(80, options);
        run.untilPlayable();
        testing_support::tapNamed(run, "LevelsButton");
        run.runFor(0.5);
        for (int turn = 0; turn < 6; ++turn) {
            run.world().input().pushPointerMove({270.0f, 480.0f});
            run.world().input().pushWheel(-1.0f);
            run.step(3);
        }
        run.tapAt({270.0f, 480.0f});  // the level under the middle of the screen, whichever the wheel brought there
        run.runFor(3.0);
        original = lines(run);
        ASSERT_EQ(run.events("level_chosen").size(), 1u);
        EXPECT_NE(run.events("level_chosen").front()["level"], 80) << "the wheel scrolled the map away from the current row";
    }
    std::ifstream in(path);
    const std::string text(std::istreambuf_iterator<char>(in), {});
    EXPECT_NE(text.find("\nwheel "), std::string::npos);

    raftline::Options options;
    options.replay = path.string();
    GameRun replay(std::nullopt, options);
    while (!replay.app().finished()) replay.app().frame(raftline::GameApp::kFixedStep);
    EXPECT_EQ(lines(replay), original);
    std::filesystem::remove(path);
}

// Only a regular file of at most RunRecord::kMaxBytes is read: a device never
// ends, a pipe without a writer never starts, and a huge file costs its size.
TEST(RecordReplay, ARecordIsReadOnlyFromAFileOfBoundedSize) {
    const testing_support::TempFolder folder("record-files");
    const std::string pipe = (folder.path() / "pipe").string();
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    const std::string huge = (folder.path() / "huge.txt").string();
    std::ofstream(huge) << "raftline-run 1\nseed 1\n";
    std::filesystem::resize_file(huge, raftline::RunRecord::kMaxBytes + 1);  // sparse: nothing is written
    const std::string good = (folder.path() / "good.txt").string();
    std::ofstream(good) << "raftline-run 1\nseed 1\nend 3\n";
    struct Case {
        std::string path;
        const char* error;  // empty: read
    };
    const Case cases[] = {
        {"/dev/zero", "/dev/zero: cannot read the record (not a regular file)"},
        {pipe, "cannot read the record (not a regular file)"},
        {folder.path().string(), "cannot read the record (a folder, not a file)"},
        {huge, "cannot read the record (larger than 67108864 bytes)"},
        {(folder.path() / "missing.txt").string(), "cannot read the record (No such file or directory)"},
        {good, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        std::string error;
        const auto record = raftline::RunRecord::read(c.path, error);
        EXPECT_EQ(record.has_value(), std::string(c.error).empty());
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
    }
    std::string error;
    EXPECT_EQ(raftline::RunRecord::read(good, error)->lastFrame(), 3);
}

// A run on a stress stage replays on that stage, not on the level stored beside it.
TEST(RecordReplay, ARecordedStressStageRunReplaysOnTheStage) {
    const testing_support::TempFolder folder("stress-record");
    const std::string path = (folder / "record.txt").string();
    {
        engine::MemoryPlatform platform;
        raftline::Options options;
        options.headless = true;
        options.stage = "stress-100";
        // A level is set beside the stage on purpose, so that the replay has two candidates to
        // choose from.
        options.level = 4;
        options.record = path;
        raftline::GameApp app(options, platform);
        std::string error;
        ASSERT_TRUE(app.init(error)) << error;
        app.frame(raftline::GameApp::kFixedStep);
    }
    std::string error;
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    const auto record = raftline::RunRecord::parse(text.str(), error);
    ASSERT_TRUE(record) << error;
    EXPECT_EQ(record->stage, "stress-100");
    EXPECT_EQ(record->level, 4);

    engine::MemoryPlatform platform;
    // Only the replay path is set, so the stage found in the app's options after init must come
    // from the record.
    raftline::Options replay;
    replay.replay = path;
    raftline::GameApp app(replay, platform);
    ASSERT_TRUE(app.init(error)) << error;
    EXPECT_EQ(app.options().stage, "stress-100");
    std::filesystem::remove(path);
}

// CommandLineTest.cpp: the options of raftline, parsed directly and through the real binary.
#include "app/common/Options.h"
#include "engine/core/PrintableText.h"
#include "tests/support/GameBinary.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <sys/wait.h>

namespace {

using testing_support::runGame;
using testing_support::RunResult;

// Puts the program name in front, because parseOptions takes arguments laid out as main gets them,
// with the first entry not an option. The vector is taken by value, so the insertion leaves the
// caller's list alone. No null pointer follows the last entry, so the parser has to go by the
// count: {"--level"} arrives as two entries and nothing may be read after them.
raftline::ParseResult parse(std::vector<const char*> args, raftline::Options& options) {
    args.insert(args.begin(), "raftline");
    return raftline::parseOptions(static_cast<int>(args.size()), args.data(), options);
}


}  // namespace

TEST(Options, ReadsEveryOption) {
    raftline::Options o;
    // Both ways of giving a value are mixed here: as the next argument, as in --level 7, and
    // joined with an equals sign, as in --trace=debug.
    const auto r = parse({"--data-dir", "/tmp/x", "--level", "7", "--headless", "--seconds", "2.5", "--trace=debug", "--dev"}, o);
    ASSERT_TRUE(r.proceed) << r.message;
    EXPECT_EQ(o.dataDir, "/tmp/x");
    EXPECT_EQ(o.level, 7);
    EXPECT_TRUE(o.headless);
    EXPECT_EQ(o.seconds, 2.5);
    EXPECT_EQ(o.trace, engine::TraceLevel::Debug);
    EXPECT_TRUE(o.dev);

    // A fresh Options shows the defaults: --trace with no value means Events, and a level that was
    // not given stays unset instead of holding some number, so callers can tell the two apart.
    raftline::Options plain;
    ASSERT_TRUE(parse({"--trace"}, plain).proceed);
    EXPECT_EQ(plain.trace, engine::TraceLevel::Events);
    EXPECT_FALSE(plain.level.has_value());
}

TEST(Options, BadOptionsAndValuesExitWithCodeTwoAndOneLine) {
    // Each entry breaks a different rule. 99999999999 does not fit 32 bits, and
    // 18446744073709551616 is 2^64, one more than a 64-bit seed can hold. A seed of -1 is listed
    // because C's own unsigned parsing would quietly wrap it to 2^64 - 1. The lone --level has no
    // value following it. The last two carry a line break inside the argument.
    const std::vector<std::vector<const char*>> bad = {
        {"--bogus"},
        {"--level", "abc"},
        {"--level", "99999999999"},
        {"--seconds", "-1"},
        {"--trace=loud"},
        {"--scenes", "/no/such/folder"},
        {"--level"},
        // Values that used to run forever, draw the wrong moment or wrap without a word.
        {"--seconds", "nan"},
        {"--seconds", "inf"},
        {"--seconds", "1e300"},
        {"--seconds", "2x"},
        {"--screenshot", "a.png", "--at", "nan"},
        {"--screenshot", "a.png", "--at", "1e300"},
        {"--seed", "-1"},
        {"--seed", "18446744073709551616"},
        {"--seed", "+3"},
        {"--seed", ""},
        {"--level", "1\n2"},
        {"--bogus\nsecond line"}};
    for (const auto& args : bad) {
        // The arguments are copied into strings first, since GoogleTest prints a char pointer with
        // its address, which would clutter the trace.
        SCOPED_TRACE(testing::PrintToString(std::vector<std::string>(args.begin(), args.end())));
        raftline::Options o;
        const auto r = parse(args, o);
        EXPECT_FALSE(r.proceed);
        EXPECT_EQ(r.exitCode, 2);
        // Exactly one line break, the one ending the message. For "1\n2" this fails if the value
        // is echoed raw, since its own break would make two.
        EXPECT_EQ(std::count(r.message.begin(), r.message.end(), '\n'), 1) << r.message;
    }
}

// Each refusal says what the option takes, in one line of text, whatever the
// value held (a count once printed the largest double, all 309 digits of it).
TEST(Options, FoldersFilesAndCountsAreRefusedSayingWhatTheyTake) {
    const testing_support::TempFolder folder("options");
    const std::string file = (folder / "a-file").string();
    // Leaves an empty regular file behind: a path that exists but is no folder for --data-dir, and
    // one that --record and --replay can both accept further down.
    std::fclose(std::fopen(file.c_str(), "w"));
    // The message is a fragment looked for anywhere in the output, so a case whose text contains
    // the temporary folder's path can stop before it or begin after it.
    struct Case {
        std::vector<std::string> args;
        const char* message;
    };
    const Case cases[] = {
        {{"--data-dir", ""}, "raftline: --data-dir: expected the name of a folder, not an empty one"},
        {{"--data-dir", file}, "--data-dir: expected a folder, but "},
        {{"--levels", "5\n"}, "raftline: --levels: expected a whole number from 1 to 2147483647"},
        {{"--levels", "0"}, "--levels: expected a whole number from 1 to 2147483647"},
        {{"--levels", "-3"}, "--levels: expected a whole number from 1 to 2147483647"},
        {{"--levels", "3000000000"}, "--levels: expected a whole number from 1 to 2147483647"},
        {{"--levels", "2.5"}, "--levels: expected a whole number from 1 to 2147483647"},
        {{"--record", "/no/such/folder/run.txt"},
         "--record: expected a file in a folder that exists, but there is no folder /no/such/folder"},
        {{"--record", folder.string()}, "--record: expected a file to write the record to, but "},
        {{"--record", ""}, "--record: expected the name of a file to write the record to"},
        {{"--replay", "/dev/zero"}, "--replay: expected a recorded run, but /dev/zero is not a regular file"},
        {{"--replay", folder.string()}, "is not a regular file"},
        {{"--replay", "/no/such/run.txt"}, "--replay: expected a recorded run, but there is no file /no/such/run.txt"},
        {{"--bogus\xFF\xFE\x1B"}, "--bogus\\xFF\\xFE\\x1B"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        // These pointers borrow from the strings in c.args, which outlive the call to parse.
        std::vector<const char*> args;
        for (const std::string& a : c.args) args.push_back(a.c_str());
        raftline::Options o;
        const auto r = parse(args, o);
        EXPECT_FALSE(r.proceed);
        EXPECT_EQ(r.exitCode, 2);
        EXPECT_NE(r.message.find(c.message), std::string::npos) << r.message;
        ASSERT_FALSE(r.message.empty());
        EXPECT_EQ(r.message.back(), '\n');
        // The closing line break is cut off before the next check, which wants text that
        // printable() leaves unchanged, so that no raw control or broken byte is left in it. The
        // bytes FF, FE and 1B of the last case must therefore already be spelled out as backslash
        // codes.
        const std::string line = r.message.substr(0, r.message.size() - 1);
        EXPECT_EQ(engine::printable(line), line) << "one line of text";
        EXPECT_LT(line.size(), 200u) << line;
    }
    raftline::Options o;
    const std::string folderName = folder.string();
    // The accepted side of the same rules: the largest count, a folder that exists, and one
    // existing regular file that satisfies both --record and --replay.
    ASSERT_TRUE(
        parse({"--levels", "2147483647", "--data-dir", folderName.c_str(), "--record", file.c_str(), "--replay", file.c_str()}, o)
            .proceed);
    EXPECT_EQ(o.levels, 2147483647);
    EXPECT_EQ(o.dataDir, folder.string());
}

// One rule for level numbers everywhere: a whole number from 1. Below it the
// command line refuses, in the same one line whatever was wrong.
TEST(Options, LevelIsAWholeNumberFromOne) {
    // 2147483647 is the largest 32-bit signed number, so it must pass here, while 2147483648 is
    // refused below.
    for (const char* good : {"1", "7", "2147483647"}) {
        raftline::Options o;
        ASSERT_TRUE(parse({"--level", good}, o).proceed) << good;
        EXPECT_EQ(o.level, std::stoi(good));
    }
    // "+2", " 3" and "3 " are forms that std::stoi would read as numbers. Refusing them shows that
    // the whole text has to be digits, with no sign or space around them.
    for (const char* bad : {"0", "-3", "-5", "abc", "+2", " 3", "3 ", "2147483648", "1.5", ""}) {
        SCOPED_TRACE(bad);
        raftline::Options o;
        const auto r = parse({"--level", bad}, o);
        EXPECT_FALSE(r.proceed);
        EXPECT_EQ(r.exitCode, 2);
        // The whole message is compared, not a fragment, so the refused value cannot appear in it
        // and the wording is the same for every case.
        EXPECT_EQ(r.message, "raftline: --level must be a whole number from 1 to 2147483647 (see --help)\n");
    }
}

TEST(Options, StageNamesAStressStageAndRefusesAnyOther) {
    for (const char* stage : {"stress-100", "stress-1000", "stress-10000"}) {
        raftline::Options o;
        ASSERT_TRUE(parse({"--stage", stage}, o).proceed) << stage;
        EXPECT_EQ(o.stage, stage);
    }
    // An empty stage is what Options holds when no --stage was given, so an empty name given on
    // purpose is refused below rather than passing for none.
    raftline::Options none;
    ASSERT_TRUE(parse({}, none).proceed);
    EXPECT_TRUE(none.stage.empty());
    // Besides unknown names, this tries two valid names joined by a line break: the value has to
    // match as a whole, and the refusal must still be one line.
    for (const char* bad : {"stress-7", "Stage05", "", "stress-100\nstress-1000"}) {
        raftline::Options o;
        const auto r = parse({"--stage", bad}, o);
        EXPECT_FALSE(r.proceed) << bad;
        EXPECT_EQ(r.exitCode, 2);
        EXPECT_EQ(std::count(r.message.begin(), r.message.end(), '\n'), 1) << r.message;
    }
}

TEST(Options, AutoplayPlansUnlessAskedForTheGreedyPlayerOrTheHints) {
    struct Case {
        std::vector<const char*> args;
        bool autoplay, greedy, hints;
    };
    // Greedy and hints are flags on top of autoplay, never both set. Planning has no flag of its
    // own: it is autoplay with the other two false, which is why --autoplay and --autoplay=plan
    // give the same row.
    const Case cases[] = {{{}, false, false, false},
                          {{"--autoplay"}, true, false, false},
                          {{"--autoplay=plan"}, true, false, false},
                          {{"--autoplay=greedy"}, true, true, false},
                          {{"--autoplay=hints"}, true, false, true}};
    for (const Case& c : cases) {
        raftline::Options o;
        ASSERT_TRUE(parse(c.args, o).proceed);
        EXPECT_EQ(o.autoplay, c.autoplay);
        EXPECT_EQ(o.autoplayGreedy, c.greedy);
        EXPECT_EQ(o.autoplayHints, c.hints);
    }
    raftline::Options o;
    EXPECT_EQ(parse({"--autoplay=clever"}, o).exitCode, 2);
}

TEST(Options, SeedsAndTimesAtTheirBoundsAreTaken) {
    raftline::Options o;
    // 18446744073709551615 is 2^64 - 1, the largest seed; one more is among the refused values
    // above. A screenshot time of zero is a real moment and must not be taken for a missing one.
    ASSERT_TRUE(parse({"--seed", "18446744073709551615", "--seconds", "86400", "--screenshot", "a.png", "--at", "0"}, o).proceed);
    EXPECT_EQ(o.seed, 18446744073709551615u);
    EXPECT_EQ(o.seconds, 86400.0);
    EXPECT_EQ(o.screenshotAt, 0.0);
}

TEST(GameBinary, HeadlessRunPrintsTheSceneLoads) {
    const testing_support::TempFolder data("cli-test");
    // A data folder of its own keeps the run away from the settings of whoever runs the tests.
    const RunResult r = runGame("--headless --seconds 1 --trace --data-dir " + data.string());
    EXPECT_EQ(r.exitCode, 0) << r.output;
    EXPECT_NE(r.output.find(R"({"t":0.0,"event":"scene_loaded","index":0,"name":"Startup"})"), std::string::npos) << r.output;
}

// SDL, and the fifty libraries it brings, are opened only for a window, a
// screenshot, sound, rumble or the preference folder: the dynamic loader's own
// account of a headless run (a data folder given) names none of SDL.
TEST(GameBinary, AHeadlessRunLoadsNoSdl) {
    const testing_support::TempFolder data("cli-no-sdl");
    // LD_DEBUG=libs makes the dynamic loader print each library it searches for and opens, and
    // that text is read from the same output as the game's.
    const RunResult r = testing_support::runShell("LD_DEBUG=libs " + std::string(RAFTLINE_BINARY) +
                                                  " --headless --seconds 1 --data-dir " + data.string());
    EXPECT_EQ(r.exitCode, 0) << r.output;
    // This guards the check after it: if the loader printed nothing, libSDL2 would be absent too
    // and the test would pass without having shown anything.
    EXPECT_NE(r.output.find("libstdc++"), std::string::npos) << "the loader's account was not read: " << r.output;
    EXPECT_EQ(r.output.find("libSDL2"), std::string::npos) << r.output;
}

TEST(GameBinary, BadOptionExitsWithCodeTwo) {
    const RunResult r = runGame("--headless --no-such-option");
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_NE(r.output.find("--no-such-option"), std::string::npos);
}

// A bad record path is a bad value like any other, display or none: it used to
// say "no display" first, then fail to write, and exit 1.
TEST(GameBinary, ABadRecordPathWithoutADisplayIsOneLineAndCodeTwo) {
    const testing_support::TempFolder data("cli-record");
    // Without --headless the game would want a window, and with both variables removed it has no
    // display to open one on. Getting the record message and code 2 shows that the path is checked
    // before a display is sought.
    const RunResult r = testing_support::runShell("env -u DISPLAY -u WAYLAND_DISPLAY " + std::string(RAFTLINE_BINARY) +
                                                  " --record /no/such/folder/run.txt --seconds 1 --data-dir " + data.string());
    EXPECT_EQ(r.exitCode, 2) << r.output;
    EXPECT_EQ(std::count(r.output.begin(), r.output.end(), '\n'), 1) << r.output;
    EXPECT_NE(r.output.find("--record: expected a file in a folder that exists"), std::string::npos) << r.output;
}

// An empty --data-dir used to mean the real preference folder: with --level 1
// it overwrote the level stored there.
TEST(GameBinary, AnEmptyDataFolderIsRefusedAndThePreferenceFolderKeepsItsLevel) {
    const testing_support::TempFolder home("cli-home");
    // Lies under the folder that the command below passes as XDG_DATA_HOME, so the preference
    // folder at stake is this temporary one and not the user's own.
    const std::filesystem::path preferences = home / "share/Raftline/Raftline";
    std::filesystem::create_directories(preferences);
    std::FILE* f = std::fopen((preferences / "settings.txt").c_str(), "w");
    std::fputs("Level=57\n", f);
    std::fclose(f);
    const RunResult r = testing_support::runShell("env HOME=" + home.string() + " XDG_DATA_HOME=" + (home / "share").string() +
                                                  " " + std::string(RAFTLINE_BINARY) +
                                                  " --data-dir '' --level 1 --headless --seconds 1");
    EXPECT_EQ(r.exitCode, 2) << r.output;
    EXPECT_EQ(std::count(r.output.begin(), r.output.end(), '\n'), 1) << r.output;
    // The buffer is larger than the nine bytes written above and is then cut to the number read,
    // so the comparison also catches text added after the level.
    std::string stored(64, '\0');
    f = std::fopen((preferences / "settings.txt").c_str(), "r");
    stored.resize(std::fread(stored.data(), 1, stored.size(), f));
    std::fclose(f);
    EXPECT_EQ(stored, "Level=57\n");
}

TEST(GameBinary, BadSceneFolderIsRefusedWithTheFileAndPath) {
    const testing_support::TempFolder folder("bad-scenes");
    // The folder and its build.json exist, but the one scene listed has no file there.
    std::FILE* f = std::fopen((folder / "build.json").c_str(), "w");
    std::fputs(R"({"scenes": ["Nowhere"]})", f);
    std::fclose(f);
    const RunResult r = runGame("--headless --seconds 0 --scenes " + folder.string());
    // Code 1, not the 2 of a bad option: the folder exists, so the command line is accepted, and
    // the failure comes only when build.json is read. A --scenes folder that does not exist gives
    // 2.
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.output.find("build.json: scenes[0]: expected the name of a scene"), std::string::npos) << r.output;
}

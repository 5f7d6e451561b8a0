// DesktopPlatformTest.cpp: the desktop's analytics log file, faults in the data folder (alone and under a whole game), the data-folder-less run and the clocks.
#include "app/desktop/AtomicFile.h"
#include "app/desktop/DesktopPlatform.h"
#include "engine/core/Log.h"
#include "engine/services/Analytics.h"
#include "tests/support/GameRun.h"
#include "app/common/GameApp.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <functional>
#include <fstream>
#include <memory>
#include <regex>

#include <csignal>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

class DesktopPlatformFolder : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = temp_ / "data";
        fs::remove_all(folder_);
    }

    // Opens the file anew at each call, so it sees what has reached the file by then. A missing
    // file gives an empty list.
    std::vector<std::string> analyticsLines() const {
        std::ifstream in(folder_ / "analytics.jsonl", std::ios::binary);
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    }

    testing_support::TempFolder temp_{"desktop-platform"};
    fs::path folder_;
};

// A disk that fills after `bytes`: a write past that offset of any file this
// process writes fails (the limit is the process's, so it is set only for as
// long as a test needs it), as it would on a full disk, a short write included.
class ScopedFullDisk {
public:
    explicit ScopedFullDisk(rlim_t bytes) {
        ::getrlimit(RLIMIT_FSIZE, &previous_);
        previousSignal_ = std::signal(SIGXFSZ, SIG_IGN);  // fail the write, do not kill the process
        rlimit limit = previous_;
        limit.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~ScopedFullDisk() {
        ::setrlimit(RLIMIT_FSIZE, &previous_);
        std::signal(SIGXFSZ, previousSignal_);
    }
    ScopedFullDisk(const ScopedFullDisk&) = delete;
    ScopedFullDisk& operator=(const ScopedFullDisk&) = delete;

private:
    rlimit previous_{};
    void (*previousSignal_)(int) = nullptr;
};

std::string contents(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace

TEST_F(DesktopPlatformFolder, AnalyticsLinesAreAppendedToOneFileMadeWithTheFirstLine) {
    {
        raftline::desktop::DesktopPlatform platform(folder_);
        EXPECT_FALSE(fs::exists(folder_ / "analytics.jsonl"));
        platform.appendAnalyticsLine(R"({"kind":"level_start"})");
        EXPECT_EQ(platform.analyticsPath(), folder_ / "analytics.jsonl");
        // Checked while the platform is still alive, so a line held back in a buffer until closing
        // would fail here.
        EXPECT_EQ(analyticsLines(), (std::vector<std::string>{R"({"kind":"level_start"})"})) << "written at once";
    }
    // The next run adds to the same log.
    raftline::desktop::DesktopPlatform again(folder_);
    // The first line must still be there afterwards: opening the log for a new run adds to it and
    // does not empty it.
    again.appendAnalyticsLine(R"({"kind":"level_finish"})");
    EXPECT_EQ(analyticsLines(), (std::vector<std::string>{R"({"kind":"level_start"})", R"({"kind":"level_finish"})"}));
}

// What goes wrong in the data folder is said once, and the game plays on.
TEST_F(DesktopPlatformFolder, AFullDiskOrAFolderInTheWayIsSaidOnce) {
    fs::create_directories(folder_);
    const std::string report = R"({"time":"2027-01-01T00:00:00Z","kind":"level_start","level":"7"})";
    {
        // The disk fills in the middle of the second report.
        const ScopedFullDisk full(report.size() + 20);
        engine::ScopedLogCapture log;
        raftline::desktop::DesktopPlatform platform(folder_);
        for (int i = 0; i < 3; ++i) platform.appendAnalyticsLine(report);
        EXPECT_EQ(log.count(), 1);
        EXPECT_NE(log.text().find("could not write the analytics log"), std::string::npos) << log.text();
    }
    // With room again, the next game ends the line the full disk cut short
    // before it adds its own: the cut one is lost, no report is joined to it.
    {
        raftline::desktop::DesktopPlatform platform(folder_);
        platform.appendAnalyticsLine(report);
    }
    EXPECT_EQ(analyticsLines(), (std::vector<std::string>{report, report.substr(0, 19), report}));
    fs::remove(folder_ / "analytics.jsonl");
    {
        // A pipe or a device where the log should be is said once, and never waited on.
        ASSERT_EQ(::mkfifo((folder_ / "analytics.jsonl").c_str(), 0600), 0);
        engine::ScopedLogCapture log;
        raftline::desktop::DesktopPlatform platform(folder_);
        for (int i = 0; i < 3; ++i) platform.appendAnalyticsLine(report);
        EXPECT_EQ(log.count(), 1);
        EXPECT_NE(log.text().find("could not open the analytics log"), std::string::npos) << log.text();
    }
    {
        fs::create_directories(folder_ / "settings.txt");
        engine::ScopedLogCapture log;
        raftline::desktop::DesktopPlatform platform(folder_);
        EXPECT_FALSE(platform.readSettingsText().has_value());
        EXPECT_EQ(log.count(), 1);
        EXPECT_NE(log.text().find("is not a file"), std::string::npos) << log.text();
        std::string error;
        EXPECT_FALSE(platform.writeSettingsText("Level=2\n", error));
        EXPECT_FALSE(error.empty());
    }
}

// A log that does not end in a line break (edited by hand, cut by a crash):
// the next report starts a line of its own.
TEST_F(DesktopPlatformFolder, AReportNeverJoinsALineThatWasCutShort) {
    fs::create_directories(folder_);
    std::ofstream(folder_ / "analytics.jsonl", std::ios::binary) << R"({"kind":"level_start"})"
                                                                 << "\n"
                                                                 << R"({"time":"2027)";
    raftline::desktop::DesktopPlatform platform(folder_);
    platform.appendAnalyticsLine(R"({"kind":"level_finish"})");
    platform.appendAnalyticsLine(R"({"kind":"level_start"})");
    EXPECT_EQ(analyticsLines(), (std::vector<std::string>{R"({"kind":"level_start"})", R"({"time":"2027)",
                                                          R"({"kind":"level_finish"})", R"({"kind":"level_start"})"}));
}

// A link where a file of the folder should be would have the game write, as
// the player (or as root), into whatever it leads to: none is followed, the
// file it leads to is left as it was, and the link is said once.
TEST_F(DesktopPlatformFolder, NoFileOfTheFolderIsOpenedThroughALink) {
    fs::create_directories(folder_);
    const fs::path victim = folder_ / "victim.txt";
    const auto plant = [&](const fs::path& link) {
        std::ofstream(victim) << "precious\n";
        fs::remove(link);
        fs::create_symlink(victim, link);
    };
    {
        plant(folder_ / "analytics.jsonl");
        engine::ScopedLogCapture log;
        raftline::desktop::DesktopPlatform platform(folder_);
        for (int i = 0; i < 3; ++i) platform.appendAnalyticsLine(R"({"kind":"level_start"})");
        EXPECT_EQ(contents(victim), "precious\n");
        EXPECT_TRUE(fs::is_symlink(folder_ / "analytics.jsonl"));
        EXPECT_EQ(log.count(), 1);
        EXPECT_NE(log.text().find("is a link, not a file"), std::string::npos) << log.text();
    }
    {
        // A link where this process's temporary settings file goes.
        plant(raftline::desktop::temporaryPathFor(folder_ / "settings.txt"));
        raftline::desktop::DesktopPlatform platform(folder_);
        std::string error;
        ASSERT_TRUE(platform.writeSettingsText("Level=5\n", error)) << error;
        EXPECT_EQ(contents(victim), "precious\n");
        EXPECT_EQ(contents(folder_ / "settings.txt"), "Level=5\n");
        EXPECT_FALSE(fs::is_symlink(folder_ / "settings.txt"));
    }
    {
        // A link as the settings file: not read, and the next save replaces the link itself.
        plant(folder_ / "settings.txt");
        std::ofstream(victim) << "Level=99\n";
        engine::ScopedLogCapture log;
        raftline::desktop::DesktopPlatform platform(folder_);
        EXPECT_FALSE(platform.readSettingsText().has_value());
        EXPECT_EQ(log.count(), 1);
        EXPECT_NE(log.text().find("is a link, not a file"), std::string::npos) << log.text();
        std::string error;
        ASSERT_TRUE(platform.writeSettingsText("Level=6\n", error)) << error;
        EXPECT_EQ(contents(victim), "Level=99\n");
        EXPECT_FALSE(fs::is_symlink(folder_ / "settings.txt"));
        EXPECT_EQ(*platform.readSettingsText(), "Level=6\n");
    }
}

// Two games on one folder each write through a temporary file of their own.
TEST_F(DesktopPlatformFolder, EachProcessWritesThroughItsOwnTemporaryFile) {
    const fs::path file = folder_ / "settings.txt";
    // The process id in the name keeps two games from writing into the same temporary file, as a
    // plain ".tmp" would have them do. It sits beside the settings file because a rename is atomic
    // only within one file system.
    const fs::path mine = raftline::desktop::temporaryPathFor(file);
    EXPECT_NE(mine.string().find(std::to_string(::getpid())), std::string::npos);
    EXPECT_NE(mine, fs::path(file.string() + ".tmp"));
    EXPECT_EQ(mine.parent_path(), file.parent_path());
    // Another process's half-written temporary file is left alone.
    fs::create_directories(folder_);
    // Named as process 1 would name it. Linux keeps that process running as long as the system is
    // up, so this is not a file left by a dead game.
    const fs::path theirs = file.string() + ".1.tmp";
    std::ofstream(theirs) << "Lev";
    raftline::desktop::DesktopPlatform platform(folder_);
    std::string error;
    ASSERT_TRUE(platform.writeSettingsText("Level=5\n", error)) << error;
    EXPECT_EQ(*platform.readSettingsText(), "Level=5\n");
    std::ifstream in(theirs);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "Lev");
    // Once the write has worked, the temporary file has become the settings file, and nothing
    // stays under its own name.
    EXPECT_FALSE(fs::exists(mine));
}

TEST_F(DesktopPlatformFolder, WithoutADataFolderNothingIsWrittenAnywhere) {
    // An empty path joined with "settings.txt" is just "settings.txt", which would land in the
    // current folder. That is why the checks at the end look there.
    const fs::path before = fs::current_path();
    raftline::desktop::DesktopPlatform platform{fs::path()};
    std::string error;
    EXPECT_FALSE(platform.readSettingsText().has_value());
    EXPECT_FALSE(platform.writeSettingsText("Level=3\n", error));
    EXPECT_NE(error.find("no data folder"), std::string::npos) << error;
    // Asked again after the refused write: the refused text must not be handed back as if it had
    // been stored.
    EXPECT_FALSE(platform.readSettingsText().has_value());
    platform.appendAnalyticsLine(R"({"kind":"level_start"})");
    EXPECT_FALSE(fs::exists(before / "settings.txt"));
    EXPECT_FALSE(fs::exists(before / "analytics.jsonl"));
}

TEST(DesktopPlatform, ItsClockNeverGoesBackAndItStampsUtcInTheLogsFormat) {
    raftline::desktop::DesktopPlatform platform{fs::path()};
    double last = platform.monotonicSeconds();
    for (int i = 0; i < 1000; ++i) {
        const double now = platform.monotonicSeconds();
        // Equal readings are allowed, since two calls can fall within one tick of the clock. The
        // assertion ends the loop at the first step back instead of repeating the failure.
        ASSERT_GE(now, last);
        last = now;
    }
    EXPECT_TRUE(std::regex_match(platform.utcTimestamp(), std::regex(R"(\d{4}-\d{2}-\d{2}T\d{2}:\d{2}:\d{2}Z)")))
        << platform.utcTimestamp();
}

// The whole game on a data folder it cannot write: it plays on, the level it
// reached holds for the rest of the run, what is stored stays as it was, and
// each failure (settings, analytics) is said once, however many writes fail.
TEST_F(DesktopPlatformFolder, AGameOnAFolderItCannotWritePlaysOnAndSaysOnceWhatFailed) {
    static constexpr rlim_t kFullDiskBytes = 4096;
    struct Case {
        const char* name;
        std::function<fs::path(const fs::path&)> prepare;  // returns the data folder to play on
        long storedAfter;                                  // what settings.txt holds afterwards (-1: nothing)
    };
    const Case cases[] = {
        {"a full disk under the analytics log, and a settings file that cannot be replaced",
         [](const fs::path& folder) {
             fs::create_directories(folder);
             std::ofstream(folder / "settings.txt") << "Level=7\n";
             // The log already holds as much as the disk takes.
             std::ofstream(folder / "analytics.jsonl") << std::string(kFullDiskBytes - 1, 'x') << "\n";
             fs::create_directories(raftline::desktop::temporaryPathFor(folder / "settings.txt"));
             return folder;
         },
         7},
        {"a folder that cannot be made (a file stands where its parent should be)",
         [](const fs::path& folder) {
             fs::create_directories(folder);
             std::ofstream(folder / "not-a-folder") << "x";
             return folder / "not-a-folder" / "data";
         },
         -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(folder_);
        const fs::path data = c.prepare(folder_);
        raftline::Options options;
        options.dataDir = data.string();
        options.autoplay = true;
        options.levels = 2;
        options.seed = 1;
        ::testing::internal::CaptureStderr();
        std::vector<nlohmann::json> summaries;
        {
            const ScopedFullDisk full(kFullDiskBytes);
            testing_support::GameRun run(
                c.storedAfter < 0 ? std::optional<int>(7) : std::nullopt, options,
                std::make_unique<raftline::desktop::DesktopPlatform>(
                    options.dataDir, raftline::desktop::DesktopPlatform::SettingsStoring::InTheBackground));
            run.runUntil([&] { return run.app().finished(); }, 600.0);
            summaries = run.events("summary");
        }
        const std::string said = ::testing::internal::GetCapturedStderr();
        ASSERT_EQ(summaries.size(), 2u) << said;
        EXPECT_EQ(summaries[0]["level"], 7);
        EXPECT_EQ(summaries[0]["result"], "won");
        EXPECT_EQ(summaries[1]["level"], 8) << "the level won is kept in memory";
        const std::string settingsFailure = "could not save settings", analyticsFailure = "the analytics log";
        auto count = [&](const std::string& words) {
            int n = 0;
            for (std::size_t at = said.find(words); at != std::string::npos; at = said.find(words, at + 1)) ++n;
            return n;
        };
        EXPECT_EQ(count(settingsFailure), 1) << said;
        EXPECT_EQ(count(analyticsFailure), 1) << said;
        std::ifstream stored(data / "settings.txt");
        std::string text((std::istreambuf_iterator<char>(stored)), {});
        EXPECT_EQ(text, c.storedAfter < 0 ? "" : "Level=" + std::to_string(c.storedAfter) + "\n");
    }
}

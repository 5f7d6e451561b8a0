// CrashSafetyTest.cpp: the stored level survives a game killed at any moment, alone or beside another.
#include "app/desktop/AtomicFile.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <random>
#include <regex>
#include <thread>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace fs = std::filesystem;

namespace {

pid_t startWriter(const fs::path& folder) {
    const std::string program = RAFTLINE_SETTINGS_WRITER;
    const std::string dir = folder.string();
    char* args[] = {const_cast<char*>(program.c_str()), const_cast<char*>(dir.c_str()), nullptr};
    pid_t pid = 0;
    EXPECT_EQ(posix_spawn(&pid, program.c_str(), nullptr, nullptr, args, environ), 0);
    return pid;
}

void kill9(pid_t pid) {
    ::kill(pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);
}

// The level the file holds, or -1 when it is missing, empty or anything but one "Level=N" line.
long storedLevel(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return -1;
    const std::string text(std::istreambuf_iterator<char>(in), {});
    std::smatch m;
    if (!std::regex_match(text, m, std::regex("Level=([0-9]+)\n"))) return -1;
    return std::stol(m[1]);
}

// The long form (scripts/reliability) asks for more kills, and reads the figures printed here.
int trialsOr(int fallback) {
    const char* asked = std::getenv("RAFTLINE_KILL_TRIALS");
    return asked && std::atoi(asked) > 0 ? std::atoi(asked) : fallback;
}

void printFigures(int trials, int losses) { std::printf("kill_trials: %d\nkill_losses: %d\n", trials, losses); }

class CrashSafety : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = temp_ / "data";
        fs::remove_all(folder_);
        fs::create_directories(folder_);
        std::ofstream(folder_ / "settings.txt") << "Level=1\n";
    }
    testing_support::TempFolder temp_{"crash"};
    fs::path folder_;
};

}  // namespace

// Killed at random moments while it saves: every time, the file holds the
// old level or a newer one, never garbage, never the default, never less.
// Each writer is let save at least once first (however slow the machine), then
// killed after a random further moment, which lands inside a save as often as not.
TEST_F(CrashSafety, AGameKilledWhileSavingLeavesTheOldLevelOrTheNewOne) {
    const int trials = trialsOr(200);
    std::mt19937 random(::testing::UnitTest::GetInstance()->random_seed());
    std::uniform_int_distribution<int> microseconds(0, 3000);
    long last = 1;
    int losses = 0;
    for (int i = 0; i < trials; ++i) {
        const pid_t writer = startWriter(folder_);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (storedLevel(folder_ / "settings.txt") <= last && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        }
        std::this_thread::sleep_for(std::chrono::microseconds(microseconds(random)));
        kill9(writer);
        const long now = storedLevel(folder_ / "settings.txt");
        if (now <= last) {
            ++losses;
            ADD_FAILURE() << "trial " << i << ": the level went back, stood still or the file was damaged (" << now << ")";
        }
        last = std::max(last, now);
    }
    printFigures(trials, losses);
    // The killed writers' temporary files are tidied by the next game to start.
    raftline::desktop::removeStaleTemporaries(folder_ / "settings.txt");
    for (const auto& entry : fs::directory_iterator(folder_)) EXPECT_EQ(entry.path().filename(), "settings.txt");
}

// Two games on one folder, both saving, both killed: the file is never left empty.
TEST_F(CrashSafety, TwoGamesSavingIntoOneFolderNeverLeaveItEmpty) {
    const int rounds = trialsOr(200) / 5;
    int losses = 0;
    for (int i = 0; i < rounds; ++i) {
        const pid_t a = startWriter(folder_);
        const pid_t b = startWriter(folder_);
        std::this_thread::sleep_for(std::chrono::milliseconds(2 + i % 5));
        kill9(a);
        kill9(b);
        if (storedLevel(folder_ / "settings.txt") <= 0) {
            ++losses;
            ADD_FAILURE() << "round " << i << ": the file was left empty or damaged";
        }
    }
    printFigures(rounds, losses);
}

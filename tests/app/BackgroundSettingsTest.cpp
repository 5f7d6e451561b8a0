// BackgroundSettingsTest.cpp: the desktop's settings stored on the writer thread: the game never waits for the disk, writes made meanwhile come down to the newest, failures are still said once, and nothing waiting is lost at exit.
#include "app/desktop/AtomicFile.h"
#include "app/desktop/DesktopPlatform.h"
#include "engine/core/Log.h"
#include "engine/platform/PlatformSettingsStore.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>


namespace fs = std::filesystem;
using raftline::desktop::DesktopPlatform;

namespace {

// A disk whose writes wait until the test lets them through: each write says
// it has begun, then holds until release(). Nothing here is timed; the long
// wait is only there so that a game thread that blocks fails the test rather
// than hanging it.
class HeldDisk {
public:
    DesktopPlatform::FileReplacer replacer() {
        return [this](const fs::path& path, std::string_view text, std::string& error) {
            {
                std::unique_lock<std::mutex> lock(mutex_);
                ++writesBegun_;
                changed_.notify_all();
                if (!changed_.wait_for(lock, std::chrono::minutes(1), [this] { return released_; })) heldTooLong_ = true;
            }
            return raftline::desktop::replaceFileAtomically(path, text, error);
        };
    }
    void waitForWritesBegun(int writes) {
        std::unique_lock<std::mutex> lock(mutex_);
        changed_.wait(lock, [&] { return writesBegun_ >= writes; });
    }
    void release() {
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            released_ = true;
        }
        changed_.notify_all();
    }
    int writesBegun() {
        const std::lock_guard<std::mutex> lock(mutex_);
        return writesBegun_;
    }
    bool heldTooLong() {
        const std::lock_guard<std::mutex> lock(mutex_);
        return heldTooLong_;
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    int writesBegun_ = 0;
    bool released_ = false;
    bool heldTooLong_ = false;
};

class BackgroundSettings : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = temp_ / "data";
        fs::remove_all(folder_);
        fs::create_directories(folder_);
    }

    fs::path file() const { return folder_ / "settings.txt"; }
    std::string stored() const {
        std::ifstream in(file(), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    testing_support::TempFolder temp_{"background-settings"};
    fs::path folder_;
};

}  // namespace

TEST_F(BackgroundSettings, AWriteHeldByASlowDiskDoesNotHoldTheGameAndTheWritesMadeMeanwhileComeDownToTheLast) {
    std::ofstream(file(), std::ios::binary) << "Level=1\n";
    HeldDisk disk;
    DesktopPlatform platform(folder_, DesktopPlatform::SettingsStoring::InTheBackground, disk.replacer());
    engine::PlatformSettingsStore store(platform);

    store.setInt("Level", 2);  // returns although its write is held
    disk.waitForWritesBegun(1);
    store.setInt("Level", 3);
    store.setInt("Level", 4);
    store.setInt("Sound", 1);
    EXPECT_EQ(store.getInt("Level", 1), 4) << "the game reads what it stored at once";
    EXPECT_EQ(stored(), "Level=1\n") << "nothing reaches the file while the disk holds the write";

    disk.release();
    EXPECT_EQ(platform.readSettingsText(), "Level=4\nSound=1\n") << "what was stored reads back, written or not";
    EXPECT_FALSE(disk.heldTooLong()) << "the game thread waited for the disk";
    EXPECT_EQ(stored(), "Level=4\nSound=1\n");
    EXPECT_EQ(disk.writesBegun(), 2) << "the held write, then only the newest of the three made meanwhile";
    EXPECT_EQ(std::distance(fs::directory_iterator(folder_), fs::directory_iterator()), 1) << "no temporary file left";
}

// The text still waiting when the game closes is written before it has gone:
// the store waits for its writes, and so does the platform for what it was handed.
TEST_F(BackgroundSettings, WhatWaitsAtExitIsWrittenBeforeTheStoreOrThePlatformHasGone) {
    {
        HeldDisk disk;
        DesktopPlatform platform(folder_, DesktopPlatform::SettingsStoring::InTheBackground, disk.replacer());
        {
            engine::PlatformSettingsStore store(platform);
            store.setInt("Level", 5);
            disk.waitForWritesBegun(1);
            store.setInt("Level", 6);
            disk.release();
        }
        EXPECT_EQ(stored(), "Level=6\n") << "written by the time the store has gone";
    }
    {
        HeldDisk disk;
        DesktopPlatform platform(folder_, DesktopPlatform::SettingsStoring::InTheBackground, disk.replacer());
        const auto ignored = [](bool, const std::string&) {};
        platform.storeSettingsText("Level=7\n", ignored);
        disk.waitForWritesBegun(1);
        platform.storeSettingsText("Level=8\n", ignored);
        disk.release();
    }
    EXPECT_EQ(stored(), "Level=8\n") << "written by the time the platform has gone";
}

// The warning comes when the write ends, from the writer thread, and the rule
// holds as before: once while the writes keep failing, again after one worked.
TEST_F(BackgroundSettings, AFailingDiskIsSaidOnceUntilAWriteWorksAgain) {
    std::ofstream(file(), std::ios::binary) << "Level=4\n";
    engine::ScopedLogCapture log;
    DesktopPlatform platform(folder_, DesktopPlatform::SettingsStoring::InTheBackground);
    engine::PlatformSettingsStore store(platform);
    // A folder where the temporary file should go makes every write fail.
    const fs::path obstacle = raftline::desktop::temporaryPathFor(file());
    fs::create_directories(obstacle);
    struct Step {
        int level;
        bool diskFails;
        int warningsAfter;
        const char* fileAfter;
    };
    const Step steps[] = {
        {5, true, 1, "Level=4\n"},  {6, true, 1, "Level=4\n"}, {7, true, 1, "Level=4\n"},
        {8, false, 1, "Level=8\n"}, {9, true, 2, "Level=8\n"},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE("Level=" + std::to_string(step.level));
        if (step.diskFails) {
            fs::create_directories(obstacle);
        } else {
            fs::remove_all(obstacle);
        }
        store.setInt("Level", step.level);
        platform.finishStoringSettings();
        EXPECT_EQ(log.count(), step.warningsAfter) << log.text();
        EXPECT_EQ(stored(), step.fileAfter);
    }
    EXPECT_NE(log.text().find(file().string()), std::string::npos) << log.text();
    EXPECT_EQ(store.getInt("Level", 1), 9);
}

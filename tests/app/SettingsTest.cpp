// SettingsTest.cpp: the settings file on the desktop: atomic replace, and unreadable lines skipped without losing the level.
#include "app/desktop/AtomicFile.h"
#include "app/desktop/DesktopPlatform.h"
#include "engine/core/Log.h"
#include "engine/core/PrintableText.h"
#include "engine/core/Settings.h"
#include "engine/platform/MemoryPlatform.h"
#include "engine/platform/PlatformSettingsStore.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>

namespace fs = std::filesystem;

namespace {

class SettingsFile : public ::testing::Test {
protected:
    // The game's folder is a subfolder made empty for each test, so a test can count its entries
    // and find only what the store left there.
    void SetUp() override {
        folder_ = temp_ / "data";
        fs::remove_all(folder_);
        fs::create_directories(folder_);
    }

    // Has to be the name that DesktopPlatform uses inside its folder, as the tests write and read
    // this file behind the store's back.
    fs::path file() const { return folder_ / "settings.txt"; }
    // What the desktop game reads its settings through: the platform on the data folder, and the store on it.
    struct Opened {
        // The store is built on the platform, so platform must stay declared first: members are
        // built in that order and destroyed in reverse.
        explicit Opened(const fs::path& folder) : platform(folder), store(platform) {}
        raftline::desktop::DesktopPlatform platform;
        engine::PlatformSettingsStore store;
    };
    // The stream is a temporary that closes at the end of the statement, so the text is in the
    // file before a store is opened. Binary mode keeps "\r\n" and stray bytes as given.
    void write(const std::string& text) const { std::ofstream(file(), std::ios::binary) << text; }
    // A file that cannot be opened reads as an empty string, the same as an empty file.
    std::string read() const {
        std::ifstream in(file(), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    testing_support::TempFolder temp_{"settings"};
    fs::path folder_;
};

}  // namespace

// No file is the normal first start and logs nothing, unlike a file that exists but is empty,
// which gets a warning in the cases below.
TEST_F(SettingsFile, MissingFileReadsDefaultsSilently) {
    engine::ScopedLogCapture log;
    Opened opened(folder_);
    engine::SettingsStore& store = opened.store;
    EXPECT_EQ(store.getInt("Level", 1), 1);
    EXPECT_EQ(log.count(), 0);
}

TEST_F(SettingsFile, WritesSurviveAReopenAndReplaceTheFileWhole) {
    {
        Opened opened(folder_);
        engine::SettingsStore& store = opened.store;
        store.setInt("Level", 7);
        store.setInt("Level", 8);
        store.setInt("Sound", -2);
    }
    // One line per key, holding the last value set: the 7 was replaced by the 8.
    EXPECT_EQ(read(), "Level=8\nSound=-2\n");
    Opened again(folder_);
    engine::SettingsStore& reopened = again.store;
    EXPECT_EQ(reopened.getInt("Level", 1), 8);
    EXPECT_EQ(reopened.getInt("Sound", 0), -2);
    // Nothing but the file itself is left behind.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder_), fs::directory_iterator()), 1);
}

// A line that cannot be read costs only itself. "Level" falls back to the default 1 when its own
// line is the bad one, and otherwise keeps its value, whether the bad lines come before or after
// it.
TEST_F(SettingsFile, UnreadableLinesAreSkippedWithOneWarningAndTheLevelBesideThemKept) {
    struct Case {
        const char* text;
        int level;     // what "Level" reads as
        int warnings;  // one for the whole file at most
    };
    // 99999999999 does not fit a 32-bit int, so it counts as unreadable and is not clamped. A byte
    // order mark, blanks around key and value, "\r\n", notes, empty lines and a missing last
    // newline are accepted without a warning. When adding a case, remember that a \x escape
    // swallows every hex digit after it.
    const Case cases[] = {
        {"", 1, 1},
        {"Level=abc\n", 1, 1},
        {"Level=99999999999\n", 1, 1},
        {"=3\n", 1, 1},
        {"Level 5\n", 1, 1},
        {"Lev el=5\n", 1, 1},
        {"Level=+-3\n", 1, 1},
        {"Level=5\n\x01\x02garbage", 5, 1},
        {"Level=12\nFoo=bar\n", 12, 1},
        {"Foo=bar\nLevel=12\nBaz\n\xFF\xFE\n", 12, 1},
        {"\xEF\xBB\xBFLevel=12\n", 12, 0},
        {" Level = 12 \n", 12, 0},
        {"\tLevel\t=\t12\r\n", 12, 0},
        {"# a note\n\nLevel=12\n\n", 12, 0},
        {"Level=12", 12, 0},
        {"Level=7\n\xC2\x85\x1B[2J\xC0\xB7\n", 7, 1},
        {"Level=7\nxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx\xC3\x89\xC3\x89\n", 7, 1},
    };
    for (const Case& c : cases) {
        // PrintToString escapes the control bytes, so the trace of a failing case stays readable.
        SCOPED_TRACE(testing::PrintToString(std::string(c.text)));
        // Opening the file for writing truncates it, so nothing of the previous case remains.
        write(c.text);
        // Starts before the store is opened, so the warning is caught whether it comes on opening
        // or on the first read.
        engine::ScopedLogCapture log;
        Opened opened(folder_);
        engine::SettingsStore& store = opened.store;
        EXPECT_EQ(store.getInt("Level", 1), c.level);
        EXPECT_EQ(log.count(), c.warnings);
        if (c.warnings > 0) {
            EXPECT_NE(log.text().find(file().string()), std::string::npos);
            // The line is shown, and shown as text: no control byte, no broken UTF-8.
            const std::string warning = log.text().substr(0, log.text().size() - 1);
            // Text that printable returns unchanged has nothing left to escape. The final
            // character is cut off first because the log's closing newline is not part of the
            // warning.
            EXPECT_EQ(engine::printable(warning), warning);
        }
    }
}

TEST_F(SettingsFile, TheNextWriteKeepsTheLevelAndDropsTheLinesThatWereSkipped) {
    write("\xEF\xBB\xBFLevel=12\nFoo=bar\n");
    engine::ScopedLogCapture log;
    Opened opened(folder_);
    engine::SettingsStore& store = opened.store;
    // Reads 12 from the line behind the byte order mark and writes 13. The whole file is rewritten
    // from the values that were understood, so the mark and Foo=bar both go.
    store.setInt("Level", store.getInt("Level", 1) + 1);
    EXPECT_EQ(read(), "Level=13\n");
}

// A key with no value is unreadable too, yet it does not block later saves.
TEST_F(SettingsFile, ADamagedFileIsMendedByTheNextWrite) {
    write("Level=\n");
    engine::ScopedLogCapture log;
    Opened opened(folder_);
    engine::SettingsStore& store = opened.store;
    store.setInt("Level", 3);
    EXPECT_EQ(read(), "Level=3\n");
}

TEST_F(SettingsFile, AFailedWriteKeepsTheOldFileAndTheValueInMemory) {
    write("Level=4\n");
    Opened opened(folder_);
    engine::SettingsStore& store = opened.store;
    // A folder where the temporary file should go makes the write fail.
    fs::create_directories(raftline::desktop::temporaryPathFor(file()));
    // Capturing starts after the store is open, so the one message counted is the failed write's.
    engine::ScopedLogCapture log;
    store.setInt("Level", 5);
    EXPECT_EQ(log.count(), 1);
    EXPECT_NE(log.text().find(file().string()), std::string::npos) << log.text();
    // The new text goes to the temporary path first, so a failure there leaves the real file as it
    // was.
    EXPECT_EQ(read(), "Level=4\n");
    EXPECT_EQ(store.getInt("Level", 1), 5);
}

TEST(MemorySettings, ReadsDefaultsUntilWritten) {
    engine::MemorySettingsStore store;
    EXPECT_FALSE(store.hasKey("Level"));
    EXPECT_EQ(store.getInt("Level", 1), 1);
    store.setInt("Level", 12);
    EXPECT_EQ(store.getInt("Level", 1), 12);
}

// The store's rules hold on any platform: the browser's storage is not a file.
TEST(PlatformSettings, TextThatThePlatformHoldsIsReadAndRewrittenWholeInKeyOrder) {
    engine::MemoryPlatform platform;
    platform.setSettingsText("Sound=1\nLevel=4\n");
    engine::PlatformSettingsStore store(platform);
    EXPECT_EQ(store.getInt("Level", 1), 4);
    // Setting one key rewrites the full text: Sound, which came first, moves to the end, and both
    // old keys survive.
    store.setInt("Alpha", 2);
    EXPECT_EQ(platform.settingsText(), "Alpha=2\nLevel=4\nSound=1\n");
}

TEST(PlatformSettings, AFailedWriteWarnsOnceNamingTheLocationAndKeepsBothTheStoredTextAndTheValue) {
    engine::MemoryPlatform platform;
    platform.setSettingsText("Level=4\n");
    engine::PlatformSettingsStore store(platform);
    platform.setWritesFail(true);
    engine::ScopedLogCapture log;
    store.setInt("Level", 5);
    EXPECT_EQ(log.count(), 1);
    EXPECT_NE(log.text().find(platform.settingsLocation()), std::string::npos) << log.text();
    EXPECT_EQ(platform.settingsText(), "Level=4\n");
    EXPECT_EQ(store.getInt("Level", 1), 5);
    // A disk that stays full is said once, not once per save; once a save has
    // worked, the next failure is news again.
    store.setInt("Level", 6);
    store.setInt("Level", 7);
    // Three saves have failed by now, those of 5, 6 and 7, with a single warning between them.
    EXPECT_EQ(log.count(), 1) << log.text();
    platform.setWritesFail(false);
    // This success resets the warning, so the failure of 9 below brings the count to 2.
    store.setInt("Level", 8);
    EXPECT_EQ(platform.settingsText(), "Level=8\n");
    platform.setWritesFail(true);
    store.setInt("Level", 9);
    EXPECT_EQ(log.count(), 2) << log.text();
}

TEST(PlatformSettings, NothingStoredReadsAsDefaultsWithoutAWordAndAnEmptyTextWithOne) {
    // An empty optional means nothing was ever stored; an optional holding "" means a text exists
    // but has no settings in it.
    for (const std::optional<std::string>& stored : {std::optional<std::string>(), std::optional<std::string>("")}) {
        SCOPED_TRACE(stored ? "empty" : "nothing");
        engine::MemoryPlatform platform;
        platform.setSettingsText(stored);
        engine::ScopedLogCapture log;
        engine::PlatformSettingsStore store(platform);
        EXPECT_EQ(store.getInt("Level", 1), 1);
        // Tests whether the optional holds a string, not whether that string has text, so ""
        // expects the warning.
        EXPECT_EQ(log.count(), stored ? 1 : 0);
    }
}

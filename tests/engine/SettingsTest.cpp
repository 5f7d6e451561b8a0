// SettingsTest.cpp: the settings file: atomic replace, and damaged files read as defaults.
#include "engine/core/Log.h"
#include "engine/core/Settings.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

// Gives each test an empty folder of its own and raw access to the settings file, so that tests
// can plant or inspect exact bytes without going through the store.
class SettingsFile : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = fs::temp_directory_path() / ("raftline-settings-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                                               "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Clears leftovers from a run that ended before its teardown. The directory count in the
        // reopen test relies on starting empty.
        fs::remove_all(folder_);
        fs::create_directories(folder_);
    }
    void TearDown() override { fs::remove_all(folder_); }

    fs::path file() const { return folder_ / "settings.txt"; }
    // Binary mode keeps "\n" as one byte on every platform. The temporary stream closes at the end
    // of the statement, so the text is on disk before a store opens the file.
    void write(const std::string& text) const { std::ofstream(file(), std::ios::binary) << text; }
    std::string read() const {
        std::ifstream in(file(), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    fs::path folder_;
};

}  // namespace

// The file is never created. Absence is a normal first start, so the fallback comes back and
// nothing is logged, unlike an empty file, which warns.
TEST_F(SettingsFile, MissingFileReadsDefaultsSilently) {
    engine::ScopedLogCapture log;
    engine::FileSettingsStore store(file());
    EXPECT_EQ(store.getInt("Level", 1), 1);
    EXPECT_EQ(log.count(), 0);
}

TEST_F(SettingsFile, WritesSurviveAReopenAndReplaceTheFileWhole) {
    {
        // The inner scope destroys this store, so the values read later can come only from the
        // file.
        engine::FileSettingsStore store(file());
        store.setInt("Level", 7);
        store.setInt("Level", 8);
        store.setInt("Sound", -2);
    }
    // Setting Level twice leaves one line with the last value, 8.
    EXPECT_EQ(read(), "Level=8\nSound=-2\n");
    engine::FileSettingsStore reopened(file());
    EXPECT_EQ(reopened.getInt("Level", 1), 8);
    EXPECT_EQ(reopened.getInt("Sound", 0), -2);
    // Nothing but the file itself is left behind.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder_), fs::directory_iterator()), 1);
}

TEST_F(SettingsFile, DamagedOrEmptyFileReadsDefaultsWithOneWarning) {
    // In order: no content, a value that is not a number, one too large for a 32-bit int, no key,
    // no equals sign, and a space inside the key. The last entry starts with a valid line yet must
    // still read as the default 1, so one bad line discards the whole file.
    const char* damaged[] = {"", "Level=abc\n", "Level=99999999999\n", "=3\n", "Level 5\n", "Lev el=5\n",
                             "Level=5\n\x01\x02garbage"};
    for (const char* text : damaged) {
        SCOPED_TRACE(testing::PrintToString(std::string(text)));
        write(text);
        // A fresh capture for each input, in place before the store is built, so the expected
        // count of 1 belongs to this input alone.
        engine::ScopedLogCapture log;
        engine::FileSettingsStore store(file());
        EXPECT_EQ(store.getInt("Level", 1), 1);
        EXPECT_EQ(log.count(), 1);
        EXPECT_NE(log.text().find(file().string()), std::string::npos);
    }
}

TEST_F(SettingsFile, ADamagedFileIsMendedByTheNextWrite) {
    write("Level=\n");
    engine::ScopedLogCapture log;
    engine::FileSettingsStore store(file());
    // The file is rewritten from the store's values, so the broken line disappears instead of
    // being kept beside the new one.
    store.setInt("Level", 3);
    EXPECT_EQ(read(), "Level=3\n");
}

TEST_F(SettingsFile, AFailedWriteKeepsTheOldFileAndTheValueInMemory) {
    write("Level=4\n");
    engine::FileSettingsStore store(file());
    // A folder where the temporary file should go makes the write fail.
    fs::create_directories(file().string() + ".tmp");
    // Capturing begins after the store is open, so the single message counted comes from the
    // failed write.
    engine::ScopedLogCapture log;
    // Memory and disk now differ: the store answers 5 while the file still holds 4.
    store.setInt("Level", 5);
    EXPECT_EQ(log.count(), 1);
    EXPECT_EQ(read(), "Level=4\n");
    EXPECT_EQ(store.getInt("Level", 1), 5);
}

TEST(MemorySettings, ReadsDefaultsUntilWritten) {
    engine::MemorySettingsStore store;
    EXPECT_FALSE(store.hasKey("Level"));
    EXPECT_EQ(store.getInt("Level", 1), 1);
    store.setInt("Level", 12);
    // Once the key is written, the stored 12 wins over the fallback 1.
    EXPECT_EQ(store.getInt("Level", 1), 12);
}

// DesktopPlatformTest.cpp: the desktop's analytics log file, the data-folder-less run and the clocks.
#include "app/desktop/DesktopPlatform.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>

#include <unistd.h>

namespace fs = std::filesystem;

namespace {

class DesktopPlatformFolder : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = fs::temp_directory_path() / ("raftline-desktop-platform-" + std::to_string(::getpid()) + "-" +
                                               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(folder_);
    }
    void TearDown() override { fs::remove_all(folder_); }

    std::vector<std::string> analyticsLines() const {
        std::ifstream in(folder_ / "analytics.jsonl", std::ios::binary);
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    }

    fs::path folder_;
};

}  // namespace

TEST_F(DesktopPlatformFolder, AnalyticsLinesAreAppendedToOneFileMadeWithTheFirstLine) {
    {
        raftline::desktop::DesktopPlatform platform(folder_);
        EXPECT_FALSE(fs::exists(folder_ / "analytics.jsonl"));
        platform.appendAnalyticsLine(R"({"kind":"level_start"})");
        EXPECT_EQ(platform.analyticsPath(), folder_ / "analytics.jsonl");
        EXPECT_EQ(analyticsLines(), (std::vector<std::string>{R"({"kind":"level_start"})"})) << "written at once";
    }
    // The next run adds to the same log.
    raftline::desktop::DesktopPlatform again(folder_);
    again.appendAnalyticsLine(R"({"kind":"level_finish"})");
    EXPECT_EQ(analyticsLines(), (std::vector<std::string>{R"({"kind":"level_start"})", R"({"kind":"level_finish"})"}));
}

TEST_F(DesktopPlatformFolder, WithoutADataFolderNothingIsWrittenAnywhere) {
    const fs::path before = fs::current_path();
    raftline::desktop::DesktopPlatform platform{fs::path()};
    std::string error;
    EXPECT_FALSE(platform.readSettingsText().has_value());
    EXPECT_FALSE(platform.writeSettingsText("Level=3\n", error));
    EXPECT_NE(error.find("no data folder"), std::string::npos) << error;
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
        ASSERT_GE(now, last);
        last = now;
    }
    EXPECT_TRUE(std::regex_match(platform.utcTimestamp(), std::regex(R"(\d{4}-\d{2}-\d{2}T\d{2}:\d{2}:\d{2}Z)")))
        << platform.utcTimestamp();
}

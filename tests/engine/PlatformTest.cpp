// PlatformTest.cpp: the engine's own platform pieces: the UTC stamp and the hand-stepped memory platform.
#include "engine/platform/MemoryPlatform.h"
#include "engine/platform/UtcTimestamp.h"

#include <gtest/gtest.h>

#include <chrono>

namespace {

using namespace std::chrono;

// Checks two engine pieces against fixed expectations: a table of time points is formatted as UTC
// text, and a memory platform is stepped and written to by hand. Each platform test builds its own
// object, so its clock starts at zero and its settings start absent. Within a test the calls build
// on each other, so their order matters.
TEST(UtcTimestamp, WritesTheCalendarDateAndTimeOfDayInWholeSeconds) {
    struct Case {
        system_clock::time_point moment;
        const char* text;
    };
    const Case cases[] = {
        {system_clock::time_point{}, "1970-01-01T00:00:00Z"},
        {sys_days{year{2026} / 12 / 24} + hours{11} + minutes{15} + seconds{43}, "2026-12-24T11:15:43Z"},
        // A fraction is dropped, never rounded up into the next second (or day).
        {sys_days{year{2026} / 12 / 31} + hours{23} + minutes{59} + seconds{59} + milliseconds{999}, "2026-12-31T23:59:59Z"},
        {sys_days{year{2028} / 2 / 29} + hours{7}, "2028-02-29T07:00:00Z"},
        {sys_days{year{2100} / 3 / 1}, "2100-03-01T00:00:00Z"},
        // Before the epoch the day still starts at midnight.
        {system_clock::time_point{} - seconds{1}, "1969-12-31T23:59:59Z"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(engine::formatUtcTimestamp(c.moment), c.text);
    }
}

TEST(MemoryPlatform, ItsClockMovesOnlyWhenAdvancedAndNeverGoesBack) {
    engine::MemoryPlatform platform;
    EXPECT_EQ(platform.monotonicSeconds(), 0.0);
    EXPECT_EQ(platform.utcTimestamp(), "2026-01-01T00:00:00Z");
    platform.advance(90.5);
    // The step of -30 must leave both readings alone; had it counted, the clock would read 60.5.
    // The stamp for 90.5 s after midnight is 00:01:30, with the half second dropped.
    platform.advance(-30.0);
    EXPECT_DOUBLE_EQ(platform.monotonicSeconds(), 90.5);
    EXPECT_EQ(platform.utcTimestamp(), "2026-01-01T00:01:30Z");
}

TEST(MemoryPlatform, KeepsWhatTheGameStoresAndReportsForTestsToRead) {
    engine::MemoryPlatform platform;
    EXPECT_FALSE(platform.readSettingsText().has_value());
    std::string error;
    EXPECT_TRUE(platform.writeSettingsText("Level=2\n", error));
    EXPECT_EQ(platform.readSettingsText(), "Level=2\n");
    platform.setWritesFail(true);
    // A failed write returns false, leaves a message in error and keeps the earlier text, so the
    // read below still gives level 2.
    EXPECT_FALSE(platform.writeSettingsText("Level=3\n", error));
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(platform.readSettingsText(), "Level=2\n");

    platform.appendAnalyticsLine(R"({"kind":"a"})");
    platform.appendAnalyticsLine(R"({"kind":"b"})");
    EXPECT_EQ(platform.analyticsLines(), (std::vector<std::string>{R"({"kind":"a"})", R"({"kind":"b"})"}));
}

}  // namespace

// QueryOptionsTest.cpp: the page's query string as the game's options.
#include "app/common/QueryOptions.h"

#include <gtest/gtest.h>

// Each query is parsed into fresh options. The leading question mark may be there or not, and a
// key without a value, such as autoplay or dev, works as a switch.
TEST(QueryOptions, ReadsWhatTheBrowserTestsAndDesignersPass) {
    raftline::Options o;
    const auto warnings = raftline::parseQueryOptions("?level=7&seed=3&autoplay&levels=2&trace=debug&dev", o);
    EXPECT_TRUE(warnings.empty());
    EXPECT_EQ(o.level, 7);
    EXPECT_EQ(o.seed, 3u);
    EXPECT_TRUE(o.autoplay);
    EXPECT_EQ(o.levels, 2);
    // Kept beside the number itself: it records that the query named levels.
    EXPECT_TRUE(o.levelsGiven);
    EXPECT_EQ(o.trace, engine::TraceLevel::Debug);
    EXPECT_TRUE(o.dev);

    raftline::Options greedy;
    EXPECT_TRUE(raftline::parseQueryOptions("autoplay=greedy", greedy).empty());
    EXPECT_TRUE(greedy.autoplay);
    // A named way of playing turns autoplay on as well as its own flag, and leaves the flag of the
    // other way off.
    EXPECT_TRUE(greedy.autoplayGreedy);
    raftline::Options hints;
    EXPECT_TRUE(raftline::parseQueryOptions("autoplay=hints", hints).empty());
    EXPECT_TRUE(hints.autoplay);
    EXPECT_TRUE(hints.autoplayHints);
    EXPECT_FALSE(hints.autoplayGreedy);

    raftline::Options plain;
    EXPECT_TRUE(raftline::parseQueryOptions("", plain).empty());
    // Level stays empty, not zero, when the query does not name one.
    EXPECT_FALSE(plain.level);
    EXPECT_FALSE(plain.autoplay);
    EXPECT_EQ(plain.trace, engine::TraceLevel::Off);
}

TEST(QueryOptions, ABadValueOrUnknownKeyIsIgnoredWithOneWarningEach) {
    struct Case {
        const char* query;
        // Empty when no usable level was given, which is also what a rejected value leaves behind.
        std::optional<int> level;
        int warnings;
    };
    // Values are decoded before they are read as numbers. The last of two equal keys wins without
    // a warning (3, then 4, gives 4), empty pieces between ampersands are passed over, and a
    // number too large for an int is refused, not wrapped. One bad key does not stop the rest:
    // colour is warned about, and level=2 still counts.
    const Case cases[] = {
        {"level=%2B12", 12, 0},            // "+12", percent-encoded
        {"level=%2B-3", std::nullopt, 1},  // "+-3": one sign at most
        {"level=+-3", std::nullopt, 1},    // "+" is a space in a query: " -3", below 1
        {"level=0", std::nullopt, 1},     {"level=-5", std::nullopt, 1},  {"level=+7", 7, 0},  // " 7"
        {"level=", std::nullopt, 1},      {"level", std::nullopt, 1},     {"level=99999999999", std::nullopt, 1},
        {"level=3&level=4", 4, 0},        {"level=5&&&", 5, 0},           {"colour=red&level=2", 2, 1},
        {"seed=-1&level=2", 2, 1},        {"levels=0", std::nullopt, 1},  {"autoplay=maybe", std::nullopt, 1},
        {"trace=loud", std::nullopt, 1},  {"level=%zz", std::nullopt, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.query);
        // Made anew for each row; otherwise a level from an earlier row would hide one that was
        // wrongly left unset.
        raftline::Options o;
        const auto warnings = raftline::parseQueryOptions(c.query, o);
        EXPECT_EQ(o.level, c.level);
        EXPECT_EQ(static_cast<int>(warnings.size()), c.warnings);
        // Matters for autoplay=maybe: a refused value must not switch autoplay on just because the
        // key was there.
        EXPECT_FALSE(o.autoplay);
    }
}

// The console prints a warning as it is: a key or value percent-encoded with a
// line break, a control character or bytes that are not UTF-8 must not make a
// second line or garble the console.
TEST(QueryOptions, EachWarningIsOneLineOfTextWhateverTheAddressHeld) {
    struct Case {
        const char* query;
        const char* warning;
    };
    // The doubled backslashes mean the warning holds a visible backslash and letter, so %0A comes
    // out as two plain characters and not a line break. Valid UTF-8 such as %C3%A9 passes through
    // unchanged. In the second row the 2 is not rescued from the text after it: the whole value is
    // refused.
    const Case cases[] = {
        {"?le%0Avel=3", "query option le\\nvel ignored: the game knows level, seed, autoplay, levels, trace and dev"},
        {"?levels=2%0D%0Ax", "query option levels=2\\r\\nx ignored: expected levels=K, a whole number from 1"},
        {"?trace=%1B[2J", "query option trace=\\x1B[2J ignored: expected trace or trace=debug"},
        {"?%FF%FE=1", "query option \\xFF\\xFE ignored: the game knows level, seed, autoplay, levels, trace and dev"},
        {"?dev=%C3%A9t%C3%A9", "query option dev=\xC3\xA9t\xC3\xA9 ignored: expected dev, dev=1 or dev=0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.query);
        raftline::Options o;
        const auto warnings = raftline::parseQueryOptions(c.query, o);
        // Stops the row here when there is no warning, since the next line reads the first one.
        ASSERT_EQ(warnings.size(), 1u);
        // Compares the full wording, so a new option or a reworded message has to be changed in
        // this table too.
        EXPECT_EQ(warnings[0], c.warning);
    }
}

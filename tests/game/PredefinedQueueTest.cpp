// PredefinedQueueTest.cpp: a stage's fixed queue: the colour string, the hidden list, and what they build.
#include "Scripts/ColorChanger.h"
#include "Scripts/Core/Customer.h"
#include "Scripts/Core/Spawner/CustomerPredefinedSpawner.h"
#include "engine/core/FrameStep.h"
#include "engine/core/Log.h"
#include "engine/core/GameObject.h"
#include "tests/support/GameRun.h"
#include "engine/world/RunningWorld.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using raftline::CustomerPredefinedSpawner;
using testing_support::Harbour;

// The digit count and the skip count are checked together. In "8 9 5" the 5 makes a customer,
// while 8 and 9 are digits that name no colour and count as skipped. Separators, letters and
// malformed bytes make no customer and leave the skip count alone.
TEST(ColorString, OneDigitOneCustomerAndEverythingElseSkipped) {
    struct Case {
        const char* text;
        std::vector<int> colors;
        // Digits read but given no customer, including digits of other scripts; other characters
        // are not counted.
        int skipped;
    };
    // Some literals are split in two because a \x escape takes in every hex digit after it:
    // unsplit, the 4 after \xA3 would become part of the escape.
    const Case cases[] = {
        {"0 1,2-3", {0, 1, 2, 3}, 0},
        {"12", {1, 2}, 0},
        {"", {}, 0},
        {"7a7b", {7, 7}, 0},
        {"8 9 5", {5}, 2},
        {"\xD9\xA3"
         "4",
         {4},
         1},                      // an Arabic-Indic three, then 4
        {"\xEF\xBC\x91", {}, 1},  // a full-width one
        {"\xF0\x9D\x9F\x8E"
         "2",
         {2},
         1},  // a mathematical bold zero (outside the basic plane)
        {"\xFF"
         "3",
         {3},
         0},  // a stray byte is no digit
        // Overlong forms of ASCII digits are not UTF-8: no customer hides in them.
        {"\xC0\xB1", {}, 0},  // two bytes for "1"
        {"\xE0\x80\xB5"
         "2",
         {2},
         0},                          // three bytes for "5"
        {"\xF0\x80\x80\xB3", {}, 0},  // four bytes for "3"
        {"\xC1\xB9", {}, 0},          // two bytes for "9"
        {"\xE0\x99\xA3", {}, 0},      // three bytes for an Arabic-Indic three
        {"\xED\xA0\x80"
         "1",
         {1},
         0},  // a surrogate half, then 1
        {"\xF4\x90\x80\x80"
         "6",
         {6},
         0},  // past the last code point, then 6
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Starts at a value no case expects, so a parser that never writes the count fails even
        // where 0 is due.
        int skipped = -1;
        EXPECT_EQ(CustomerPredefinedSpawner::ParseColorString(c.text, &skipped), c.colors);
        EXPECT_EQ(skipped, c.skipped);
    }
}

// Spaces may surround a number but not divide it, and one bad piece fails the whole list. An empty
// text is an empty list, yet an empty piece beside a comma is an error. Negative numbers parse
// here; whether they match a customer is settled when the queue is built.
TEST(HiddenList, CommaSeparatedWholeNumbersOrNothing) {
    struct Case {
        const char* text;
        // No value means the reading failed, which differs from an empty list that hides nobody.
        std::optional<std::vector<int>> numbers;
        // The failing piece as written, spaces included: "3, x" gives " x". Compared only when the
        // reading fails.
        const char* badPiece;
    };
    const Case cases[] = {
        {"", std::vector<int>{}, ""},
        {" 2 , 5 ", std::vector<int>{2, 5}, ""},
        {"-1", std::vector<int>{-1}, ""},
        {"0", std::vector<int>{0}, ""},
        {"+3,4", std::vector<int>{3, 4}, ""},
        {"1,,2", std::nullopt, ""},
        {"1,", std::nullopt, ""},
        {" ", std::nullopt, " "},
        {"3, x", std::nullopt, " x"},
        {"99999999999", std::nullopt, "99999999999"},
        {"1 2", std::nullopt, "1 2"},
        {"1,+-3", std::nullopt, "+-3"},
        {" -+3", std::nullopt, " -+3"},
        {"+", std::nullopt, "+"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Seeded with a text no case expects, so "1,,2", whose bad piece is empty, passes only if
        // the parser wrote the piece.
        std::string bad = "?";
        const auto parsed = CustomerPredefinedSpawner::ParseDisabledList(c.text, &bad);
        // Stops the test on a mismatch, since the branch below would otherwise read an optional
        // that holds nothing.
        ASSERT_EQ(parsed.has_value(), c.numbers.has_value());
        if (parsed) {
            EXPECT_EQ(*parsed, *c.numbers);
        } else {
            EXPECT_EQ(bad, c.badPiece);
        }
    }
}

namespace {

// Flags in queue order, head first, as they stand now: a customer already revealed reads false
// even if the list named it.
std::vector<bool> hiddenFlags(Harbour& h) {
    std::vector<bool> out;
    for (int i = 0; i < h.customers().childCount(); ++i) {
        out.push_back(h.customers().child(i)->getComponent<raftline::Customer>()->isHidden());
    }
    return out;
}

}  // namespace

TEST(FixedQueue, BuildsTheNamedColorsAtOnceWithTheNamedCustomersHidden) {
    struct Case {
        const char* disabled;
        std::vector<bool> hidden;
    };
    // Places count from 0, so " 2 , 3 " hides the last two of four. Places outside the queue (-1,
    // 4, 9) are ignored, and naming 1 twice hides it just as once does.
    const Case cases[] = {{"", {false, false, false, false}},
                          {" 2 , 3 ", {false, false, true, true}},
                          {"-1, 4, 9", {false, false, false, false}},
                          {"0", {false, false, false, false}},  // hidden, then revealed at the head at once
                          {"1,1", {false, true, false, false}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.disabled);
        // The string yields 0, 1, 1, 0: four customers for the four seats of two Raft2, two of
        // each colour.
        Harbour h(1, {{"Raft2", 0, {-2, 0, 9}}, {"Raft2", 1, {2, 0, 9}}}, "0 1,1-0", c.disabled);
        h.step();
        ASSERT_EQ(h.customers().childCount(), 4);
        EXPECT_EQ(hiddenFlags(h), c.hidden);
        const int colours[] = {0, 1, 1, 0};
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(h.customers().child(i)->getComponent<raftline::ColorChanger>()->color,
                      raftline::ColorChanger::Palette()[colours[i]]);
        }
    }
}

// The colours "00" are valid, but a hidden list that cannot be read stops the whole queue. Three
// steps show that the report is not repeated each frame.
TEST(FixedQueue, AHiddenListThatFailsTheReadingGivesNoCustomerAndOneReport) {
    // Declared before the harbour so that messages logged while it is being built are caught too.
    engine::ScopedLogCapture log;
    Harbour h(1, {{"Raft2", 0, {0, 0, 9}}}, "00", "1,,2");
    h.step(3);
    EXPECT_EQ(h.customers().childCount(), 0);
    EXPECT_EQ(log.count(), 1);
    EXPECT_NE(log.text().find("Stage"), std::string::npos);
    ASSERT_EQ(h.events("stage_fault").size(), 1u);
    // The empty piece is the one between the two commas of "1,,2".
    EXPECT_EQ(h.events("stage_fault")[0]["piece"], "");
}

// 8 and 9 drop out of "0890", leaving two customers for the raft's two seats; a single warning
// covers both digits.
TEST(FixedQueue, DigitsWithNoColorAreSkippedWithOneWarning) {
    engine::ScopedLogCapture log;
    Harbour h(1, {{"Raft2", 0, {0, 0, 9}}}, "0890");
    h.step();
    EXPECT_EQ(h.customers().childCount(), 2);
    EXPECT_EQ(log.count(), 1);
}

TEST(FixedQueue, TheLabelCountsUpToTheFullQueueAsItGrowsIn) {
    Harbour h(1, {{"Raft6", 0, {-2, 0, 9}}, {"Raft4", 1, {2, 0, 9}}}, "0000001111");
    h.step();
    const double start = h.world.time();
    // Longer than the 0.57 s the last customer needs, so the count has finished.
    h.runFor(0.7);
    const auto counts = h.events("remaining");
    // Must hold before front() and back() are read, which are undefined on an empty list.
    ASSERT_EQ(counts.size(), 10u);
    EXPECT_EQ(counts.front()["text"], "1");
    EXPECT_EQ(counts.back()["text"], "10");
    // The tenth customer starts growing 0.27 s in and is full grown at 0.57 s.
    EXPECT_NEAR(counts.back()["t"].get<double>() - start, 0.57, 2.0 * engine::kFixedStep);
}

// Twelve digits fill two Raft6, with the fifth and eighth customers hidden. Each build has its own
// harbour, and its colours and hidden flags are copied out before that harbour is destroyed.
TEST(FixedQueue, TwoRunsGiveTheSameQueue) {
    auto build = [] {
        Harbour h(12, {{"Raft6", 0, {-2, 0, 9}}, {"Raft6", 3, {2, 0, 9}}}, "303030 030303", "4,7");
        h.step();
        std::vector<std::pair<int, bool>> q;
        for (int i = 0; i < h.customers().childCount(); ++i) {
            const auto& palette = raftline::ColorChanger::Palette();
            const engine::Color c = h.customers().child(i)->getComponent<raftline::ColorChanger>()->color;
            // Turns the colour back into its palette index by exact match; a colour not in the
            // palette would give the palette's size.
            q.push_back({static_cast<int>(std::find(palette.begin(), palette.end(), c) - palette.begin()),
                         h.customers().child(i)->getComponent<raftline::Customer>()->isHidden()});
        }
        return q;
    };
    EXPECT_EQ(build(), build());
}

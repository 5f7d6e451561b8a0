// PrintableTextTest.cpp: outside text as messages show it: one line, no control bytes, no broken UTF-8.
#include "engine/core/PrintableText.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Each row pairs raw bytes with the exact text expected for them. The expected text is put through
// the function a second time, so it may hold nothing that would be escaped; this is also why a
// backslash must pass unchanged.
struct Case {
    const char* what;
    std::string text;
    std::string shown;
};

TEST(PrintableText, ShowsControlsAndBrokenUtf8AsEscapesAndKeepsTheRest) {
    // The row with a zero byte gives its length, 9 (a, NUL, b, ESC, [, 2, J, c, DEL), because a
    // string made from the bare literal would end after the first letter.
    const Case cases[] = {
        {"plain text", "Stage 07", "Stage 07"},
        {"a backslash stays", "C:\\scenes", "C:\\scenes"},
        {"accents and other scripts", "\xC3\x89tape \xE6\xB8\xAF", "\xC3\x89tape \xE6\xB8\xAF"},
        {"a character past the first plane", "raft \xF0\x9F\x9A\xA3", "raft \xF0\x9F\x9A\xA3"},
        {"line breaks and a tab", "a\nb\r\tc", "a\\nb\\r\\tc"},
        {"other control characters", std::string("a\0b\x1B[2Jc\x7F", 9), "a\\x00b\\x1B[2Jc\\x7F"},
        {"a C1 control", "next\xC2\x85line", "next\\xC2\\x85line"},
        {"the first character past the C1 controls", "\xC2\xA0", "\xC2\xA0"},
        {"a lone continuation byte", "a\x80z", "a\\x80z"},
        {"bytes no UTF-8 has", "\xFF\xFE\xC0\xC1\xF5", "\\xFF\\xFE\\xC0\\xC1\\xF5"},
        {"an overlong digit", "\xC0\xB7", "\\xC0\\xB7"},
        {"an overlong three-byte form", "\xE0\x80\xAF", "\\xE0\\x80\\xAF"},
        {"a surrogate", "\xED\xA0\x80", "\\xED\\xA0\\x80"},
        {"past U+10FFFF", "\xF4\x90\x80\x80", "\\xF4\\x90\\x80\\x80"},
        {"a sequence cut short at the end", "ok\xE2\x82", "ok\\xE2\\x82"},
        {"a sequence cut short by a plain byte", "\xE2\x82z", "\\xE2\\x82z"},
    };
    for (const Case& c : cases) {
        // Names the row in a failure, since EXPECT lets the loop run on.
        SCOPED_TRACE(c.what);
        EXPECT_EQ(engine::printable(c.text), c.shown);
        // What is shown already is shown unchanged.
        EXPECT_EQ(engine::printable(c.shown), c.shown);
    }
}

}  // namespace

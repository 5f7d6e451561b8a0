// TextReadersFuzzer.cpp: the designer-written texts of a stage (the colour string, the hidden list) and the whole-number reader.
#include "Scripts/ColorChanger.h"
#include "Scripts/Core/Spawner/CustomerPredefinedSpawner.h"
#include "engine/core/WholeNumber.h"

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

using raftline::CustomerPredefinedSpawner;

[[noreturn]] void finding(const std::string& what, const std::string& text) {
    std::string shown;
    for (const unsigned char c : text.substr(0, 80)) {
        char hex[8];
        if (c >= 0x20 && c < 0x7F && c != '\\') {
            shown += static_cast<char>(c);
        } else {
            std::snprintf(hex, sizeof hex, "\\x%02X", c);
            shown += hex;
        }
    }
    std::fprintf(stderr, "finding: %s, for \"%s\"\n", what.c_str(), shown.c_str());
    std::abort();
}

bool isSpace(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

// What a person means by a whole number, worked out digit by digit: white space,
// at most one sign, one or more digits, white space, and within 32 bits.
std::optional<std::int32_t> expectedWholeNumber(const std::string& text) {
    std::size_t i = 0, end = text.size();
    while (i < end && isSpace(text[i])) ++i;
    while (end > i && isSpace(text[end - 1])) --end;
    bool negative = false;
    if (i < end && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    if (i == end) return std::nullopt;
    std::int64_t value = 0;
    for (; i < end; ++i) {
        if (text[i] < '0' || text[i] > '9') return std::nullopt;
        value = value * 10 + (text[i] - '0');
        if (value > 2147483648LL) return std::nullopt;
    }
    if (negative) value = -value;
    if (value > INT32_MAX || value < INT32_MIN) return std::nullopt;
    return static_cast<std::int32_t>(value);
}

void checkWholeNumber(const std::string& text) {
    if (engine::parseWholeNumber(text) != expectedWholeNumber(text)) finding("the whole number reads wrongly", text);
    // Any 32-bit number, printed, reads back.
    if (text.size() >= 4) {
        std::int32_t value = 0;
        std::memcpy(&value, text.data(), sizeof value);
        const std::string printed = std::to_string(value);
        for (const std::string& written : {printed, " " + printed + "\t", value >= 0 ? "+" + printed : printed}) {
            if (engine::parseWholeNumber(written) != value) finding("a printed number does not read back", written);
        }
    }
}

void checkHiddenList(const std::string& text) {
    std::string bad;
    const auto list = CustomerPredefinedSpawner::ParseDisabledList(text, &bad);
    std::vector<std::string> pieces;
    if (!text.empty()) {
        std::size_t begin = 0;
        for (std::size_t comma; (comma = text.find(',', begin)) != std::string::npos; begin = comma + 1) {
            pieces.push_back(text.substr(begin, comma - begin));
        }
        pieces.push_back(text.substr(begin));
    }
    if (!list) {
        // The piece it names is one of the text's, and truly unreadable.
        bool named = false;
        for (const std::string& piece : pieces) named = named || (piece == bad && !expectedWholeNumber(piece));
        if (!named) finding("the hidden list blames a piece that reads or is not there (\"" + bad + "\")", text);
        return;
    }
    if (list->size() != pieces.size())
        finding(
            "the hidden list has " + std::to_string(list->size()) + " numbers for " + std::to_string(pieces.size()) + " pieces",
            text);
    std::string written;
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        if (expectedWholeNumber(pieces[i]) != (*list)[i])
            finding("hidden list piece " + std::to_string(i) + " reads wrongly", text);
        written += (i ? "," : "") + std::to_string((*list)[i]);
    }
    if (CustomerPredefinedSpawner::ParseDisabledList(written, nullptr) != list)
        finding("the hidden list does not read back as written", written);
}

void checkColorString(const std::string& text) {
    int skipped = -1;
    const std::vector<std::int32_t> colors = CustomerPredefinedSpawner::ParseColorString(text, &skipped);
    // No byte of a multi-byte UTF-8 sequence is below 0x80, so the customers
    // are exactly the ASCII digits with a palette colour, in order; and every
    // ASCII 8 or 9 counts as skipped.
    std::vector<std::int32_t> expected;
    int nines = 0;
    for (const char c : text) {
        if (c >= '0' && c < '0' + raftline::ColorChanger::kPaletteSize) expected.push_back(c - '0');
        else if (c >= '0' && c <= '9') ++nines;
    }
    if (colors != expected)
        finding("the colour string reads " + std::to_string(colors.size()) + " customers, not " + std::to_string(expected.size()),
                text);
    if (skipped < nines)
        finding("the colour string skips " + std::to_string(skipped) + " digits, fewer than its " + std::to_string(nines) +
                    " ASCII 8s and 9s",
                text);
}

}  // namespace

// The first byte picks the reader; the rest is its text.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    switch (data[0] % 3) {
        case 0: checkColorString(text); break;
        case 1: checkHiddenList(text); break;
        default: checkWholeNumber(text); break;
    }
    return 0;
}

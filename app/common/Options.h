// Options.h: the command line of raftline, shared by every front end.
#pragma once

#include "engine/core/TraceLevel.h"

#include <charconv>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace raftline {

struct Options {
    std::string dataDir;            // settings and logs; the front end fills in its default
    std::optional<int> level;       // store this level as the one to play
    bool headless = false;          // no window, no GL, fixed 1/60 s step, as fast as the machine runs
    std::optional<double> seconds;  // stop after this much game time
    engine::TraceLevel trace = engine::TraceLevel::Off;
    std::string scenesDir;              // read scene data from this folder instead of the built-in copy
    bool dev = false;                   // show the developer menu
    bool autoplay = false;              // a built-in player taps through the levels
    bool autoplayGreedy = false;        // ... the one that sees only what a player sees, not the planner
    bool autoplayHints = false;         // ... or the one that taps only what the hint button shows
    std::string stage;                  // play this stress stage instead of the stored level, which stays
    int levels = 1;                     // with autoplay: how many level results before stopping
    bool autoplayOnward = false;        // ... and a loss moves on to the next level instead of replaying it (long runs)
    std::optional<std::uint64_t> seed;  // fixes the queue shuffle, so a run repeats
    bool levelsGiven = false;           // --levels was on the command line
    std::string record;                 // write the run's inputs here, to replay it
    std::string replay;                 // play back a recorded run, headless
    std::string screenshot;             // write a PNG of one frame here and exit (with screenshotAt)
    double screenshotAt = 0.0;          // the game time of that frame, in seconds
    int width = 540;                    // window (or screenshot) size in pixels: portrait by default
    int height = 960;
};

struct ParseResult {
    bool proceed = true;  // false: exit with exitCode after printing message
    int exitCode = 0;
    std::string message;  // help text, or one line saying what was wrong
};

ParseResult parseOptions(int argc, const char* const* argv, Options& options);

// The highest level number a player can reach (the level is a 32-bit signed number).
inline constexpr std::int32_t kHighestLevel = 2147483647;

// A level number as a person writes it: decimal digits only, from 1 to
// kHighestLevel (no sign, no spaces). Shared by the command line and the page.
inline std::optional<std::int32_t> parseLevel(std::string_view text) {
    std::int32_t value = 0;
    const char* last = text.data() + text.size();
    if (text.empty() || text[0] < '0' || text[0] > '9') return std::nullopt;
    const auto [stop, error] = std::from_chars(text.data(), last, value);
    if (error != std::errc() || stop != last || value < 1) return std::nullopt;
    return value;
}

// A shuffle seed as a person writes it: decimal digits only, within 64 bits
// (no sign, no spaces, no wrapping). Shared by the command line and the page
// (which has no command-line reader).
inline std::optional<std::uint64_t> parseSeed(std::string_view text) {
    std::uint64_t value = 0;
    const char* last = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), last, value);
    if (text.empty() || error != std::errc() || stop != last) return std::nullopt;
    return value;
}

}  // namespace raftline

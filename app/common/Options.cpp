// Options.cpp: command-line parsing with CLI11; a bad option or value exits with code 2.
#include "app/common/Options.h"

#include "engine/core/PrintableText.h"

#include <CLI/CLI.hpp>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <string>

#include <unistd.h>

namespace raftline {

namespace {

// A time in seconds: a number, finite, from 0 to a day. NaN passes most range
// checks (every comparison with it is false), and a huge one overflows the
// frame count it becomes.
constexpr double kLongestTime = 86400.0;
// CLI11 takes an empty string from a validator as a pass and any other text as the reason for
// refusal, which parseOptions turns into exit code 2. The validators below all answer this way.
const auto kTime = CLI::Validator(
    [](const std::string& text) -> std::string {
        double value = 0.0;
        std::size_t used = 0;
        try {
            // stod stops at the first character it can't read and reports in `used` how far it
            // got: "5s" gives 5 with `used` 1 of 2, which the length test below refuses. Text with
            // no number, or one too large for a double, throws instead.
            value = std::stod(text, &used);
        } catch (const std::exception&) {
            return "expected a number of seconds";
        }
        if (used != text.size() || !std::isfinite(value) || value < 0.0 || value > kLongestTime) {
            return "expected a number of seconds from 0 to 86400";
        }
        return {};
    },
    "SECONDS");

// Uses the same parseSeed that later reads the value, so the check and the reading can't disagree.
// 18446744073709551616, one past the 64-bit range, is refused rather than wrapped.
const auto kSeed = CLI::Validator(
    [](const std::string& text) -> std::string {
        return parseSeed(text) ? std::string() : "expected a whole number from 0 to 18446744073709551615";
    },
    "N");


// A count of levels: plain digits, 1 to the largest level.
const auto kLevelCount = CLI::Validator(
    [](const std::string& text) -> std::string {
        int value = 0;
        const char* last = text.data() + text.size();
        const auto [stop, error] = std::from_chars(text.data(), last, value);
        // from_chars takes a minus sign but neither a plus nor leading spaces, and reports a
        // number too large for int as an error. "12x" leaves `stop` at the x, so it is refused as
        // well.
        if (text.empty() || text.front() == '-' || error != std::errc() || stop != last || value < 1) {
            return "expected a whole number from 1 to " + std::to_string(std::numeric_limits<int>::max());
        }
        return {};
    },
    "K");

// The data folder: made when missing, but never an empty name (which the
// front end would read as "the preference folder") or a file in the way.
const auto kDataFolder = CLI::Validator(
    [](const std::string& text) -> std::string {
        if (text.empty()) return "expected the name of a folder, not an empty one";
        std::error_code ec;
        // The error_code form doesn't throw. A path that isn't there counts as not existing and so
        // passes, since the folder may still be made; only something present that is no folder is
        // refused.
        const auto status = std::filesystem::status(text, ec);
        if (std::filesystem::exists(status) && !std::filesystem::is_directory(status))
            return "expected a folder, but " + text + " is not one";
        return {};
    },
    "DIR");

// A record is written from the first frame on: its folder must be there, and writable.
const auto kRecordFile = CLI::Validator(
    [](const std::string& text) -> std::string {
        namespace fs = std::filesystem;
        if (text.empty()) return "expected the name of a file to write the record to";
        std::error_code ec;
        if (fs::is_directory(text, ec)) return "expected a file to write the record to, but " + text + " is a folder";
        // A bare name such as "run.rec" has an empty parent path, which stands for the current
        // folder, hence the "." below.
        const fs::path parent = fs::path(text).parent_path();
        const std::string folder = parent.empty() ? std::string(".") : parent.string();
        if (!fs::is_directory(folder, ec)) return "expected a file in a folder that exists, but there is no folder " + folder;
        // A file already there must itself be writable; a new one needs write permission on its
        // folder instead.
        if (::access(fs::exists(text, ec) ? text.c_str() : folder.c_str(), W_OK) != 0)
            return "expected a file that can be written, but " + text + " cannot";
        return {};
    },
    "FILE");

// A record to replay: a file, not a pipe or a device that would never end.
const auto kRecordToReplay = CLI::Validator(
    [](const std::string& text) -> std::string {
        std::error_code ec;
        // status follows symbolic links, so a link to a regular file is accepted, while a link to
        // a named pipe is refused.
        const auto status = std::filesystem::status(text, ec);
        if (!std::filesystem::exists(status)) return "expected a recorded run, but there is no file " + text;
        if (!std::filesystem::is_regular_file(status)) return "expected a recorded run, but " + text + " is not a regular file";
        return {};
    },
    "FILE");

}  // namespace

// Options bound straight to a field of `options` are written during the parse; the rest land in
// locals and are copied over afterwards, if they were given. A refused --level is noticed only
// after the parse, when other fields may already be set, so check `proceed` before using
// `options`.
ParseResult parseOptions(int argc, const char* const* argv, Options& options) {
    CLI::App app{"Raftline: tap the rafts that nothing covers and send every customer on their way."};
    app.set_version_flag("--version", "raftline 0.1");

    std::string level;
    double seconds = 0.0;
    std::string trace;
    app.add_option("--data-dir", options.dataDir, "Folder for settings and logs (default: the user's preference folder)")
        ->check(kDataFolder);
    // Has no validator: the text is kept as typed and parseLevel judges it after the parse.
    auto* levelOption = app.add_option("--level", level, "Store N (1 or more) as the level to play, then play it");
    app.add_flag("--headless", options.headless, "No window and no GL; a fixed 1/60 s step, as fast as the machine runs");
    auto* secondsOption = app.add_option("--seconds", seconds, "Stop after S seconds of game time")->check(kTime);
    // The name in braces is the value a bare --trace stands for. Another value must be joined with
    // '=', because a flag doesn't take the next argument as its value. --autoplay below works the
    // same way.
    auto* traceOption = app.add_flag("--trace{events}", trace,
                                     "Print one JSON object per line for each event; --trace=debug adds counters")
                            ->check(CLI::IsMember({"events", "debug"}));
    // Unlike --data-dir, this folder must already exist, since scenes are read from it.
    app.add_option("--scenes", options.scenesDir, "Read scene data from DIR instead of the built-in copy")
        ->check(CLI::ExistingDirectory);
    app.add_flag("--dev", options.dev, "Show the developer menu");
    app.add_option("--stage", options.stage,
                   "Play the stress stage NAME (stress-100, stress-1000 or stress-10000: a cluster of that many rafts "
                   "and their queue) instead of the stored level, which stays as it is; after a win it plays again")
        ->check(CLI::IsMember({"stress-100", "stress-1000", "stress-10000"}));
    std::string autoplay;
    auto* autoplayOption =
        app.add_flag("--autoplay{plan}", autoplay,
                     "Let a built-in player tap through the levels (with a summary line per level): by the level "
                     "checker's winning plan, --autoplay=greedy for the player that sees only what a player sees, or "
                     "--autoplay=hints for the player that presses the hint button and taps what it shows")
            ->check(CLI::IsMember({"plan", "greedy", "hints"}));
    app.add_option("--levels", options.levels, "With --autoplay: go on for K levels (Next after a win, Retry after a loss)")
        ->check(kLevelCount);
    std::string seed;
    auto* seedOption =
        app.add_option("--seed", seed, "Fix the queue shuffle with seed N, so a run can be repeated")->check(kSeed);
    auto* levelsOption = app.get_option("--levels");
    app.add_option("--record", options.record, "Write the run's inputs to FILE (a bug report: --replay FILE plays it back)")
        ->check(kRecordFile);
    app.add_option("--replay", options.replay, "Play back a run recorded with --record, headless, with the same trace")
        ->check(kRecordToReplay);
    auto* screenshotOption = app.add_option("--screenshot", options.screenshot,
                                            "Render offscreen and write the frame at --at seconds to FILE (PNG)");
    auto* atOption =
        app.add_option("--at", options.screenshotAt, "With --screenshot: the game time of the frame, in seconds")->check(kTime);
    // Each of the two options requires the other, so giving just one of them is a parse error.
    screenshotOption->needs(atOption);
    atOption->needs(screenshotOption);
    std::string size;
    auto* sizeOption = app.add_option("--size", size, "Window (or screenshot) size WxH in pixels (default 540x960)")
                           ->check(
                               [](const std::string& text) -> std::string {
                                   int w = 0, h = 0;
                                   char tail = 0;
                                   // The trailing %c catches leftovers: "540x960" fills two fields
                                   // and passes, "540x960p" fills three and "540x" only one, so
                                   // both of those are refused.
                                   if (std::sscanf(text.c_str(), "%dx%d%c", &w, &h, &tail) != 2 || w < 16 || h < 16 || w > 8192 ||
                                       h > 8192) {
                                       return "expected WxH, each 16 to 8192 pixels";
                                   }
                                   return {};
                               },
                               "WxH");

    try {
        // CLI11 reports help and version requests as exceptions derived from ParseError. Their
        // handlers must come before the general one, or --help would exit with code 2.
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp&) {
        return {false, 0, app.help()};
    } catch (const CLI::CallForVersion&) {
        return {false, 0, "raftline 0.1\n"};
    } catch (const CLI::ParseError& e) {
        // The exception's text can quote what was typed, so it goes through printable before it is
        // shown.
        return {false, 2, "raftline: " + engine::printable(e.what()) + " (see --help)\n"};
    }
    if (levelOption->count()) {
        // Empty for "0", "+5" or "2147483648", which ends the run with code 2 below.
        options.level = parseLevel(level);
        if (!options.level) {
            return {false, 2,
                    "raftline: --level must be a whole number from 1 to " + std::to_string(kHighestLevel) + " (see --help)\n"};
        }
    }
    // The count tells "--seconds 0" from no --seconds at all; without the option the field stays
    // empty.
    if (secondsOption->count()) options.seconds = seconds;
    if (seedOption->count()) options.seed = parseSeed(seed);
    // `levels` is 1 by default, so its value alone can't show whether "--levels 1" was typed.
    options.levelsGiven = levelsOption->count() > 0;
    // The validator has already matched both numbers and their range, so the result needs no
    // second check. Without --size the 540x960 defaults stay.
    if (sizeOption->count()) std::sscanf(size.c_str(), "%dx%d", &options.width, &options.height);
    if (autoplayOption->count()) {
        options.autoplay = true;
        // With both of these false, the autoplay is the planner's.
        options.autoplayGreedy = autoplay == "greedy";
        options.autoplayHints = autoplay == "hints";
    }
    if (traceOption->count()) options.trace = trace == "debug" ? engine::TraceLevel::Debug : engine::TraceLevel::Events;
    return {};
}

}  // namespace raftline

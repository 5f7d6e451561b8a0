// Options.cpp: command-line parsing with CLI11; a bad option or value exits with code 2.
#include "app/common/Options.h"

#include <CLI/CLI.hpp>

#include <cstdio>

namespace raftline {

ParseResult parseOptions(int argc, const char* const* argv, Options& options) {
    CLI::App app{"Raftline: tap the rafts that nothing covers and send every customer on their way."};
    app.set_version_flag("--version", "raftline 0.1");

    int level = 0;
    double seconds = 0.0;
    std::string trace;
    app.add_option("--data-dir", options.dataDir, "Folder for settings and logs (default: the user's preference folder)");
    auto* levelOption = app.add_option("--level", level, "Store N as the level to play, then play it")
                            ->check(CLI::Range(std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
    app.add_flag("--headless", options.headless, "No window and no GL; a fixed 1/60 s step, as fast as the machine runs");
    auto* secondsOption = app.add_option("--seconds", seconds, "Stop after S seconds of game time")->check(CLI::NonNegativeNumber);
    auto* traceOption = app.add_flag("--trace{events}", trace,
                                     "Print one JSON object per line for each event; --trace=debug adds counters")
                            ->check(CLI::IsMember({"events", "debug"}));
    app.add_option("--scenes", options.scenesDir, "Read scene data from DIR instead of the built-in copy")->check(CLI::ExistingDirectory);
    app.add_flag("--dev", options.dev, "Show the developer menu");
    app.add_flag("--autoplay", options.autoplay, "Let a built-in player tap through the levels (with a summary line per level)");
    app.add_option("--levels", options.levels, "With --autoplay: go on for K levels (Next after a win, Retry after a loss)")
        ->check(CLI::PositiveNumber);
    std::uint64_t seed = 0;
    auto* seedOption = app.add_option("--seed", seed, "Fix the queue shuffle with seed N, so a run can be repeated");
    auto* levelsOption = app.get_option("--levels");
    auto* screenshotOption =
        app.add_option("--screenshot", options.screenshot, "Render offscreen and write the frame at --at seconds to FILE (PNG)");
    auto* atOption = app.add_option("--at", options.screenshotAt, "With --screenshot: the game time of the frame, in seconds")
                         ->check(CLI::NonNegativeNumber);
    screenshotOption->needs(atOption);
    atOption->needs(screenshotOption);
    std::string size;
    auto* sizeOption = app.add_option("--size", size, "Window (or screenshot) size WxH in pixels (default 540x960)")
                           ->check(
                               [](const std::string& text) -> std::string {
                                   int w = 0, h = 0;
                                   char tail = 0;
                                   if (std::sscanf(text.c_str(), "%dx%d%c", &w, &h, &tail) != 2 || w < 16 || h < 16 ||
                                       w > 8192 || h > 8192) {
                                       return "expected WxH, each 16 to 8192 pixels";
                                   }
                                   return {};
                               },
                               "WxH");

    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp&) {
        return {false, 0, app.help()};
    } catch (const CLI::CallForVersion&) {
        return {false, 0, "raftline 0.1\n"};
    } catch (const CLI::ParseError& e) {
        return {false, 2, std::string("raftline: ") + e.what() + " (see --help)\n"};
    }
    if (levelOption->count()) options.level = level;
    if (secondsOption->count()) options.seconds = seconds;
    if (seedOption->count()) options.seed = seed;
    options.levelsGiven = levelsOption->count() > 0;
    if (sizeOption->count()) std::sscanf(size.c_str(), "%dx%d", &options.width, &options.height);
    if (traceOption->count()) options.trace = trace == "debug" ? engine::TraceLevel::Debug : engine::TraceLevel::Events;
    return {};
}

}  // namespace raftline

// QueryOptions.cpp: splitting the query at '&' and '=', percent-decoding, reading the values.
#include "app/common/QueryOptions.h"

#include "engine/core/PrintableText.h"
#include "engine/core/WholeNumber.h"

#include <charconv>
#include <optional>

namespace raftline {

namespace {

// Returns -1 for a character that is no hex digit; decode tests for that before it combines two
// digits.
int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// "%2B" and '+' (a space in form encoding) as the page's address carries them.
std::string decode(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '+') {
            // Only a literal '+' becomes a space; one written as "%2B" is added by the branch
            // below and stays a plus.
            out += ' ';
        } else if (text[i] == '%' && i + 2 < text.size() && hexValue(text[i + 1]) >= 0 && hexValue(text[i + 2]) >= 0) {
            // For "%2B" this is 2 * 16 + 11 = 43, the code of '+'. The two digits are then
            // skipped, and the loop's own step passes the '%'.
            out += static_cast<char>(hexValue(text[i + 1]) * 16 + hexValue(text[i + 2]));
            i += 2;
        } else {
            // A '%' without two hex digits after it, as in "100%" or "%zz", is kept as it stands.
            out += text[i];
        }
    }
    return out;
}

}  // namespace

// Takes one pair at a time off the front of the query. Splitting comes before decoding, so a "%26"
// or "%3D" inside a value can't be mistaken for a separator.
std::vector<std::string> parseQueryOptions(std::string_view query, Options& options) {
    std::vector<std::string> warnings;
    if (!query.empty() && query.front() == '?') query.remove_prefix(1);
    while (!query.empty()) {
        const std::size_t amp = query.find('&');
        const std::string_view pair = query.substr(0, amp);
        // The last pair needs its own case: npos + 1 wraps to 0, so substr would return the same
        // query again and the loop would never end.
        query = amp == std::string_view::npos ? std::string_view() : query.substr(amp + 1);
        if (pair.empty()) continue;
        const std::size_t eq = pair.find('=');
        const std::string key = decode(pair.substr(0, eq));
        // Tells "dev" from "dev=", which both give an empty value; the warnings also repeat the
        // key the way it was written.
        const bool hasValue = eq != std::string_view::npos;
        const std::string value = hasValue ? decode(pair.substr(eq + 1)) : std::string();
        // Only adds a warning; each branch that calls it leaves `options` untouched.
        const auto refuse = [&](const char* expected) {
            warnings.push_back("query option " + key + (hasValue ? "=" + value : std::string()) + " ignored: expected " +
                               expected);
        };

        if (key == "level") {
            if (auto level = engine::parseWholeNumber(value); level && *level >= 1 && hasValue) {
                options.level = *level;
            } else {
                refuse("level=N, a whole number from 1 to 2147483647");
            }
        } else if (key == "seed") {
            // parseSeed refuses empty text, so a bare "seed" ends in the warning too.
            if (auto seed = parseSeed(value)) {
                options.seed = *seed;
            } else {
                refuse("seed=N, a whole number from 0");
            }
        } else if (key == "levels") {
            if (auto levels = engine::parseWholeNumber(value); levels && *levels > 0) {
                options.levels = *levels;
                options.levelsGiven = true;
            } else {
                refuse("levels=K, a whole number from 1");
            }
        } else if (key == "autoplay" && (value == "greedy" || value == "plan" || value == "hints")) {
            options.autoplay = true;
            // Both flags are set each time, so in "autoplay=greedy&autoplay=plan" the later plan
            // clears the earlier greedy.
            options.autoplayGreedy = value == "greedy";
            options.autoplayHints = value == "hints";
        } else if (key == "autoplay" || key == "dev") {
            bool on = true;
            if (value == "0" || value == "false") {
                on = false;
            } else if (hasValue && !value.empty() && value != "1" && value != "true") {
                refuse((key + ", " + key + "=1 or " + key + "=0").c_str());
                // Skips the assignment below, so a refused value doesn't switch the option on.
                continue;
            }
            (key == "autoplay" ? options.autoplay : options.dev) = on;
        } else if (key == "trace") {
            if (!hasValue || value.empty() || value == "events") {
                options.trace = engine::TraceLevel::Events;
            } else if (value == "debug") {
                options.trace = engine::TraceLevel::Debug;
            } else {
                refuse("trace or trace=debug");
            }
        } else {
            warnings.push_back("query option " + key + " ignored: the game knows level, seed, autoplay, levels, trace and dev");
        }
    }
    // The console shows each as it is: one line of text, whatever the address held ("%0A" is a line break).
    for (std::string& warning : warnings) warning = engine::printable(warning);
    return warnings;
}

}  // namespace raftline

// QueryOptionsFuzzer.cpp: any query string: taken values in range, and each warning one line of text.
#include "app/common/QueryOptions.h"
#include "engine/core/PrintableText.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

[[noreturn]] void finding(const std::string& what) {
    std::fprintf(stderr, "finding: %s\n", engine::printable(what).substr(0, 300).c_str());
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string query(reinterpret_cast<const char*>(data), size);
    raftline::Options options;
    const std::vector<std::string> warnings = raftline::parseQueryOptions(query, options);
    // The console shows each warning as it is: one line of text, whatever the address held.
    for (const std::string& warning : warnings) {
        if (warning.empty()) finding("an empty warning");
        if (engine::printable(warning) != warning) finding("a warning that is not one line of text: " + warning);
    }
    // A key may be given twice and each piece warns once at most, so no more
    // warnings than pieces between the ampersands.
    std::size_t pieces = 1;
    for (const char c : query) pieces += c == '&';
    if (warnings.size() > pieces)
        finding(std::to_string(warnings.size()) + " warnings for " + std::to_string(pieces) + " pieces");
    if (options.levels < 1) finding("levels taken as " + std::to_string(options.levels));
    if (!options.levelsGiven && options.levels != raftline::Options().levels) finding("levels changed without levels=");
    return 0;
}

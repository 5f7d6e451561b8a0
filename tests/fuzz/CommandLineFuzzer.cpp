// CommandLineFuzzer.cpp: any command line: no crash, times that are taken are finite and in range, errors are one line.
#include "app/common/Options.h"
#include "engine/core/PrintableText.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

[[noreturn]] void finding(const std::string& what) {
    std::fprintf(stderr, "finding: %s\n", what.c_str());
    std::abort();
}

bool isTime(double seconds) { return std::isfinite(seconds) && seconds >= 0.0 && seconds <= 86400.0; }

}  // namespace

// The input is the arguments after the program's name, separated by NUL bytes.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::vector<std::string> words{"raftline"};
    std::string word;
    for (std::size_t i = 0; i < size; ++i) {
        if (data[i] == 0) {
            words.push_back(word);
            word.clear();
        } else {
            word += static_cast<char>(data[i]);
        }
    }
    if (!word.empty()) words.push_back(word);
    std::vector<const char*> argv;
    for (const std::string& w : words) argv.push_back(w.c_str());
    argv.push_back(nullptr);

    raftline::Options options;
    const raftline::ParseResult result = raftline::parseOptions(static_cast<int>(words.size()), argv.data(), options);
    if (!result.proceed) {
        if (result.exitCode != 0 && result.exitCode != 2) finding("exit code " + std::to_string(result.exitCode));
        // Every message but the help text is one line: an error, or the version.
        const bool help = result.exitCode == 0 && result.message.find("--help") != std::string::npos;
        const std::size_t newline = result.message.find('\n');
        if (!help && (newline == std::string::npos || newline + 1 != result.message.size())) {
            finding("a message that is not one line: " + result.message.substr(0, 200));
        }
        // ...of text: no control byte or broken UTF-8 from the arguments.
        const std::string line = result.message.substr(0, result.message.size() - 1);
        if (!help && engine::printable(line) != line)
            finding("a message that is not text: " + engine::printable(line).substr(0, 200));
        return 0;
    }
    // An empty data folder would be read as the player's own preference folder.
    for (std::size_t i = 1; i + 1 < words.size(); ++i) {
        if (words[i] == "--data-dir" && words[i + 1].empty()) finding("--data-dir taken as an empty name");
    }
    if (options.seconds && !isTime(*options.seconds)) finding("--seconds taken as " + std::to_string(*options.seconds));
    if (!isTime(options.screenshotAt)) finding("--at taken as " + std::to_string(options.screenshotAt));
    if (options.width < 16 || options.width > 8192 || options.height < 16 || options.height > 8192) {
        finding("--size taken as " + std::to_string(options.width) + "x" + std::to_string(options.height));
    }
    if (options.levels < 1) finding("--levels taken as " + std::to_string(options.levels));
    return 0;
}

// Measure.cpp: order statistics, /proc/self/status, the benchmarks' autoplay options.
#include "bench/Measure.h"

#include <algorithm>
#include <fstream>
#include <map>
#include <stdexcept>

#include <stdlib.h>

namespace bench {

namespace {

// Removed with everything in it when the process ends.
struct OwnFolder {
    std::filesystem::path path;
    OwnFolder() = default;
    // A copy's destructor would delete the folder while the other object still names it.
    OwnFolder(const OwnFolder&) = delete;
    OwnFolder& operator=(const OwnFolder&) = delete;
    ~OwnFolder() {
        // The error_code overload keeps a failed removal from throwing out of the destructor.
        std::error_code ignored;
        if (!path.empty()) std::filesystem::remove_all(path, ignored);
    }
};

}  // namespace

const std::filesystem::path& freshFolder(const std::string& label) {
    // Map nodes never move, so returned references stay valid as other labels are added.
    static std::map<std::string, OwnFolder> folders;
    OwnFolder& folder = folders[label];
    if (folder.path.empty()) {
        std::string pattern = (std::filesystem::temp_directory_path() / ("raftline-" + label + "-XXXXXX")).string();
        if (!::mkdtemp(pattern.data())) throw std::runtime_error("cannot make a temporary folder for " + label);
        // mkdtemp has replaced the X's in place; a failed call leaves path empty, so the next call
        // for that label tries again.
        folder.path = pattern;
    }
    return folder.path;
}

double percentile(std::vector<double> values, double share) {
    if (values.empty()) return 0.0;
    // With four values, share 0.5 picks index 2, the upper middle, and share 1.0 gives 4, clamped
    // to 3.
    const std::size_t at = std::min(values.size() - 1, static_cast<std::size_t>(share * static_cast<double>(values.size())));
    std::nth_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(at), values.end());
    return values[at];
}

long processStatusKilobytes(const std::string& field) {
    std::ifstream status("/proc/self/status");
    const std::string key = field + ":";
    for (std::string line; std::getline(status, line);) {
        // The colon stops a longer field name from matching; stol skips the padding and stops
        // before the unit.
        if (line.rfind(key, 0) == 0) return std::stol(line.substr(key.size()));
    }
    return 0;
}

raftline::Options headlessAutoplay(int levels) {
    raftline::Options options;
    options.headless = true;
    options.autoplay = true;
    options.levels = levels;
    options.level = 1;
    options.seed = 1;
    return options;
}

}  // namespace bench

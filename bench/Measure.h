// Measure.h: what several benchmarks measure alike: order statistics, this process's memory, a headless autoplay.
#pragma once

#include "app/common/Options.h"

#include <filesystem>
#include <string>
#include <vector>

namespace bench {

// The value below which `share` (0 to 1) of the values lie; 0 for none.
double percentile(std::vector<double> values, double share);
inline double median(std::vector<double> values) { return percentile(std::move(values), 0.5); }

// A kilobyte field of /proc/self/status ("VmRSS", "VmHWM"); 0 when it cannot be read.
long processStatusKilobytes(const std::string& field);

// A folder of its own under the system's temporary folder, made with a unique
// name (mkdtemp) so that runs side by side on a shared machine never meet; the
// process keeps it until it ends, when it removes it.
const std::filesystem::path& freshFolder(const std::string& label);

// The planning player through `levels` levels from level 1, headless, with the
// queue shuffle fixed: the run every game benchmark repeats.
raftline::Options headlessAutoplay(int levels);

}  // namespace bench

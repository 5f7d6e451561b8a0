// Process.h: fresh processes for the figures a benchmark's own process would flatter: what one printed, how long it lived, what it used.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace bench {

struct ProcessRun {
    bool exitedCleanly = false;  // exited with status 0
    std::string output;          // everything it wrote to standard output
    double wallSeconds = 0.0;    // from just before it was started until it had exited
    double cpuSeconds = 0.0;     // user and system time of all its threads
    long peakRssKb = 0;          // its peak resident size, in KiB (the kernel's ru_maxrss)
};

// Runs `program` with `arguments` and waits for it, its standard error passed
// through; `environment` entries are set in it (an empty value unsets one).
ProcessRun runProcess(const std::string& program, const std::vector<std::string>& arguments,
                      const std::vector<std::pair<std::string, std::string>>& environment = {});

// This benchmark binary, for child tasks (see Headline.h).
std::string benchBinary();

// A fresh folder under the temporary folder, removed with this object.
class ScratchFolder {
public:
    ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    ~ScratchFolder();
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

}  // namespace bench

// TempFolder.h: a folder of its own under the system's temporary folder, removed when done (tests).
#pragma once

#include <filesystem>
#include <stdexcept>
#include <string>

#include <stdlib.h>

namespace testing_support {

// Made with a unique name (mkdtemp), so two test runs side by side, or two
// tests in one run, never share one.
class TempFolder {
public:
    explicit TempFolder(const std::string& label) {
        std::string pattern = (std::filesystem::temp_directory_path() / ("raftline-" + label + "-XXXXXX")).string();
        if (!::mkdtemp(pattern.data())) throw std::runtime_error("cannot make a temporary folder for " + label);
        path_ = pattern;
    }
    ~TempFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }
    std::string string() const { return path_.string(); }

private:
    std::filesystem::path path_;
};

}  // namespace testing_support

// TempFolder.h: a folder of its own under the system's temporary folder, removed when done (tests).
#pragma once

#include <filesystem>
#include <string>

namespace testing_support {

// Made with a unique name (mkdtemp), so two test runs side by side, or two
// tests in one run, never share one. Every test, benchmark and long run
// that writes files makes its folder here.
class TempFolder {
public:
    explicit TempFolder(const std::string& label);
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }
    std::string string() const { return path_.string(); }
    // Left in place when done, for a person to look at (a failed run's record).
    void keep() { kept_ = true; }

private:
    std::filesystem::path path_;
    bool kept_ = false;
};

}  // namespace testing_support

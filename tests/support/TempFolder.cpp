// TempFolder.cpp: making the folder under a unique name, and removing it with all it holds.
#include "tests/support/TempFolder.h"

#include <stdexcept>

#include <stdlib.h>

namespace testing_support {

TempFolder::TempFolder(const std::string& label) {
    std::string pattern = (std::filesystem::temp_directory_path() / ("raftline-" + label + "-XXXXXX")).string();
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("cannot make a temporary folder for " + label);
    path_ = pattern;
}

TempFolder::~TempFolder() {
    if (kept_) return;
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

}  // namespace testing_support

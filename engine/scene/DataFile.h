// DataFile.h: one file of scene data, as read from a folder or built in.
#pragma once

#include <string>

namespace engine {

// A path relative to the data folder, and its text.
struct DataFile {
    std::string path;
    std::string text;
};

}  // namespace engine

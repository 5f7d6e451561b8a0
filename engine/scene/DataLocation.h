// DataLocation.h: where in the scene data a value is written: the file and the JSON path.
#pragma once

#include <string>

namespace engine {

struct DataLocation {
    std::string file;
    std::string path;  // "objects[2].children[4].scale"; "" for the top of the file
};

}  // namespace engine

// TextFile.h: a whole file read into a string, through C's stdio.
#pragma once

#include <string>

namespace engine {

// The file's bytes, as they are; false when it cannot be opened or read.
// Written with stdio rather than file streams: streams bring the whole locale
// machinery with them, a large part of the browser's download.
bool readTextFile(const std::string& path, std::string& text);

}  // namespace engine

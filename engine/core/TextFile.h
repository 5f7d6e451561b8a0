// TextFile.h: a whole file read into a string, through C's stdio.
#pragma once

#include <cstddef>
#include <string>

namespace engine {

// The file's bytes, as they are; false when it cannot be opened or read.
// Written with stdio rather than file streams: streams bring the whole locale
// machinery with them, a large part of the browser's download.
bool readTextFile(const std::string& path, std::string& text);

// The same for a file someone else chose (a record to replay, a folder's
// data): false, with `error` saying why in a few words, when it is not a
// regular file (a pipe would keep the reader waiting, a device such as
// /dev/zero would never end) or holds more than `maxBytes`. No more than
// maxBytes + 1 bytes are ever read.
bool readTextFile(const std::string& path, std::string& text, std::size_t maxBytes, std::string& error);

}  // namespace engine

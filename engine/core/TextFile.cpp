// TextFile.cpp: reading a file whole with stdio.
#include "engine/core/TextFile.h"

#include <cstdio>
#include <memory>

namespace engine {

// Reads a file into a string in 64 KiB blocks; if opening fails, the text keeps its old contents.
bool readTextFile(const std::string& path, std::string& text) {
    const std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "rb"), &std::fclose);
    if (!file) return false;
    text.clear();
    char buffer[64 * 1024];
    for (;;) {
        const std::size_t got = std::fread(buffer, 1, sizeof buffer, file.get());
        text.append(buffer, got);
        // A short read means end of file or an error; ferror tells which.
        if (got < sizeof buffer) return std::ferror(file.get()) == 0;
    }
}

}  // namespace engine

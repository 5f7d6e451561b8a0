// TextFile.cpp: reading a file whole with stdio.
#include "engine/core/TextFile.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace engine {

namespace {

using File = std::unique_ptr<std::FILE, int (*)(std::FILE*)>;

// Up to `limit` bytes; false on a read error.
bool readUpTo(std::FILE* file, std::string& text, std::size_t limit) {
    text.clear();
    char buffer[64 * 1024];
    while (text.size() < limit) {
        const std::size_t want = std::min(sizeof buffer, limit - text.size());
        const std::size_t got = std::fread(buffer, 1, want, file);
        text.append(buffer, got);
        if (got < want) return std::ferror(file) == 0;
    }
    return true;
}

}  // namespace

bool readTextFile(const std::string& path, std::string& text) {
    const File file(std::fopen(path.c_str(), "rb"), &std::fclose);
    if (!file) return false;
    return readUpTo(file.get(), text, static_cast<std::size_t>(-1));
}

bool readTextFile(const std::string& path, std::string& text, std::size_t maxBytes, std::string& error) {
    // Opened without waiting, so that a pipe with no writer cannot hold the
    // reader, and looked at before a byte is read.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        error = std::strerror(errno);
        return false;
    }
    struct stat status {};
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        error = S_ISDIR(status.st_mode) ? "a folder, not a file" : "not a regular file";
        ::close(fd);
        return false;
    }
    const File file(::fdopen(fd, "rb"), &std::fclose);
    if (!file) {
        error = std::strerror(errno);
        ::close(fd);
        return false;
    }
    if (static_cast<std::uintmax_t>(status.st_size) > maxBytes) {
        error = "larger than " + std::to_string(maxBytes) + " bytes";
        return false;
    }
    // It may have grown since it was looked at.
    if (!readUpTo(file.get(), text, maxBytes + 1)) {
        error = "a read failed";
        return false;
    }
    if (text.size() > maxBytes) {
        text.clear();
        error = "larger than " + std::to_string(maxBytes) + " bytes";
        return false;
    }
    return true;
}

}  // namespace engine

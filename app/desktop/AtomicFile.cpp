// AtomicFile.cpp: the POSIX write, fsync and rename.
#include "app/desktop/AtomicFile.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

namespace raftline::desktop {

namespace {

bool writeAll(int fd, std::string_view data) {
    const char* p = data.data();
    std::size_t left = data.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    return true;
}

bool failed(int savedErrno, std::string& error) {
    error = std::strerror(savedErrno);
    return false;
}

}  // namespace

std::filesystem::path temporaryPathFor(const std::filesystem::path& path) {
    return path.string() + "." + std::to_string(::getpid()) + ".tmp";
}

bool replaceFileAtomically(const std::filesystem::path& path, std::string_view contents, std::string& error) {
    std::error_code ignored;
    if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path(), ignored);
    // The temporary file carries this process's id: two games on one folder
    // must never truncate the file the other is about to rename into place.
    const std::string temporary = temporaryPathFor(path).string();
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return failed(errno, error);
    const bool written = writeAll(fd, contents) && ::fsync(fd) == 0;
    const int writeErrno = errno;
    ::close(fd);
    if (!written) {
        ::unlink(temporary.c_str());
        return failed(writeErrno, error);
    }
    if (::rename(temporary.c_str(), path.c_str()) != 0) {
        const int renameErrno = errno;
        ::unlink(temporary.c_str());
        return failed(renameErrno, error);
    }
    // Make the rename itself durable.
    const std::string folder = path.has_parent_path() ? path.parent_path().string() : std::string(".");
    const int dirFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0) {
        ::fsync(dirFd);
        ::close(dirFd);
    }
    return true;
}

}  // namespace raftline::desktop

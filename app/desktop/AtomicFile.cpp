// AtomicFile.cpp: the POSIX write, fsync and rename.
#include "app/desktop/AtomicFile.h"

#include <cerrno>
#include <cstring>

#include <csignal>
#include <string>

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

namespace raftline::desktop {

namespace {

// Replaces a file by writing a temporary one beside it and renaming that over the target, and
// clears away temporaries whose writers have died. The order in replaceFileAtomically matters:
// data is written and synced before the rename, so the name never points at half-written contents,
// and the folder is synced after it. removeStaleTemporaries depends on the name that
// temporaryPathFor builds, so the two must change together.
bool writeAll(int fd, std::string_view data) {
    const char* p = data.data();
    std::size_t left = data.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        // write may take only part of the data; the loop goes on from where it stopped.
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
    // Made afresh, never opened through what stands there: a link put in its
    // place would otherwise have the game write into the file it leads to. A
    // leftover of this process id (an earlier game's) is removed first; the
    // link itself goes, not what it leads to.
    ::unlink(temporary.c_str());
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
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

int removeStaleTemporaries(const std::filesystem::path& path) {
    namespace fs = std::filesystem;
    const fs::path folder = path.has_parent_path() ? path.parent_path() : fs::path(".");
    const std::string prefix = path.filename().string() + ".";
    int removed = 0;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        // The 4 is the length of ".tmp"; "settings.txt.123.tmp" has a 13-character prefix and
        // leaves "123".
        if (name.size() <= prefix.size() + 4 || name.compare(0, prefix.size(), prefix) != 0 ||
            name.compare(name.size() - 4, 4, ".tmp") != 0) {
            continue;
        }
        const std::string digits = name.substr(prefix.size(), name.size() - prefix.size() - 4);
        // At most nine digits, so the number fits even a 32-bit long.
        if (digits.empty() || digits.find_first_not_of("0123456789") != std::string::npos || digits.size() > 9) continue;
        // Signal 0 sends nothing and only asks whether the process exists; a refusal such as EPERM
        // means it does, so just ESRCH frees the file for removal.
        const pid_t owner = static_cast<pid_t>(std::stol(digits));
        // Only a writer that no longer runs has left its file for good.
        if (owner == ::getpid() || ::kill(owner, 0) == 0 || errno != ESRCH) continue;
        std::error_code ignored;
        if (fs::remove(it->path(), ignored)) ++removed;
    }
    return removed;
}

}  // namespace raftline::desktop

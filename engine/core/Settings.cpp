// Settings.cpp: the in-memory store and the atomically written file store.
#include "engine/core/Settings.h"

#include "engine/core/Log.h"

#include <cerrno>
#include <charconv>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string_view>

#include <fcntl.h>
#include <unistd.h>

namespace engine {

std::int32_t MemorySettingsStore::getInt(const std::string& key, std::int32_t defaultValue) const {
    auto it = values_.find(key);
    return it == values_.end() ? defaultValue : it->second;
}

void MemorySettingsStore::setInt(const std::string& key, std::int32_t value) { values_[key] = value; }

namespace {

bool isKeyChar(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
           c == '.' || c == '-';
}

bool parseLine(std::string_view line, std::string& key, std::int32_t& value) {
    const auto eq = line.find('=');
    if (eq == std::string_view::npos || eq == 0) return false;
    const std::string_view keyText = line.substr(0, eq);
    for (char c : keyText) {
        if (!isKeyChar(c)) return false;
    }
    const std::string_view valueText = line.substr(eq + 1);
    const char* first = valueText.data();
    const char* last = first + valueText.size();
    auto [end, error] = std::from_chars(first, last, value);
    if (error != std::errc() || end != last || valueText.empty()) return false;
    key.assign(keyText);
    return true;
}

bool writeAll(int fd, const std::string& data) {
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

}  // namespace

FileSettingsStore::FileSettingsStore(std::filesystem::path path) : path_(std::move(path)) { load(); }

void FileSettingsStore::load() {
    std::ifstream in(path_, std::ios::binary);
    if (!in) return;  // first run: no file yet, nothing to warn about
    std::stringstream buffer;
    buffer << in.rdbuf();
    const std::string text = buffer.str();

    std::map<std::string, std::int32_t> read;
    bool damaged = text.empty();
    std::size_t begin = 0;
    while (!damaged && begin < text.size()) {
        std::size_t end = text.find('\n', begin);
        if (end == std::string::npos) end = text.size();
        std::string_view line(text.data() + begin, end - begin);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (!line.empty() && line.front() != '#') {
            std::string key;
            std::int32_t value = 0;
            if (parseLine(line, key, value)) {
                read[key] = value;
            } else {
                damaged = true;
            }
        }
        begin = end + 1;
    }
    if (damaged) {
        logWarning("settings file " + path_.string() +
                   (text.empty() ? " is empty" : " is damaged") + "; playing on with default settings");
        return;
    }
    values_ = std::move(read);
}

void FileSettingsStore::setInt(const std::string& key, std::int32_t value) {
    MemorySettingsStore::setInt(key, value);
    if (!save()) logWarning("could not save settings to " + path_.string() + ": " + std::strerror(errno));
}

bool FileSettingsStore::save() const {
    std::string text;
    for (const auto& [key, value] : values_) text += key + "=" + std::to_string(value) + "\n";

    std::error_code ignored;
    if (path_.has_parent_path()) std::filesystem::create_directories(path_.parent_path(), ignored);
    const std::string temporary = path_.string() + ".tmp";
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    const bool written = writeAll(fd, text) && ::fsync(fd) == 0;
    const int savedErrno = errno;
    ::close(fd);
    if (!written) {
        ::unlink(temporary.c_str());
        errno = savedErrno;
        return false;
    }
    if (::rename(temporary.c_str(), path_.c_str()) != 0) {
        const int renameErrno = errno;
        ::unlink(temporary.c_str());
        errno = renameErrno;
        return false;
    }
    // Make the rename itself durable.
    const std::string folder = path_.has_parent_path() ? path_.parent_path().string() : std::string(".");
    const int dirFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0) {
        ::fsync(dirFd);
        ::close(dirFd);
    }
    return true;
}

}  // namespace engine

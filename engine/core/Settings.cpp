// Settings.cpp: the in-memory store and the atomically written file store.
#include "engine/core/Settings.h"

#include "engine/core/Log.h"
#include "engine/core/WholeNumber.h"

#include <cerrno>
#include <cstdio>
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

// "key=value", with white space allowed around either side.
bool parseLine(std::string_view line, std::string& key, std::int32_t& value) {
    const auto eq = line.find('=');
    if (eq == std::string_view::npos) return false;
    const std::string_view keyText = trimSpace(line.substr(0, eq));
    if (keyText.empty()) return false;
    for (char c : keyText) {
        if (!isKeyChar(c)) return false;
    }
    const std::optional<std::int32_t> number = parseWholeNumber(line.substr(eq + 1));
    if (!number) return false;
    key.assign(keyText);
    value = *number;
    return true;
}

// A line as a warning can show it: control bytes escaped, long lines cut.
std::string quoted(std::string_view line) {
    constexpr std::size_t kShown = 40;
    std::string out = "\"";
    for (std::size_t i = 0; i < line.size() && i < kShown; ++i) {
        const auto c = static_cast<unsigned char>(line[i]);
        if (c < 0x20 || c == 0x7F || c == '"' || c == '\\') {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02X", c);
            out += escaped;
        } else {
            out += static_cast<char>(c);
        }
    }
    if (line.size() > kShown) out += "...";
    return out + "\"";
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
    const std::string contents = buffer.str();
    std::string_view text = contents;
    if (text.empty()) {
        logWarning("settings file " + path_.string() + " is empty; playing on with default settings");
        return;
    }
    // An editor may have put a byte-order mark in front.
    constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
    if (text.substr(0, kByteOrderMark.size()) == kByteOrderMark) text.remove_prefix(kByteOrderMark.size());

    // Every line stands alone: one that cannot be read is skipped, so a stray
    // line never costs the player the level stored beside it.
    int skipped = 0;
    int firstSkippedLine = 0;
    std::string firstSkipped;
    int lineNumber = 0;
    std::size_t begin = 0;
    while (begin < text.size()) {
        std::size_t end = text.find('\n', begin);
        if (end == std::string_view::npos) end = text.size();
        const std::string_view line = trimSpace(text.substr(begin, end - begin));
        begin = end + 1;
        ++lineNumber;
        if (line.empty() || line.front() == '#') continue;
        std::string key;
        std::int32_t value = 0;
        if (parseLine(line, key, value)) {
            values_[key] = value;
        } else if (skipped++ == 0) {
            firstSkippedLine = lineNumber;
            firstSkipped = quoted(line);
        }
    }
    if (skipped > 0) {
        logWarning("settings file " + path_.string() + ": skipped " + std::to_string(skipped) + " unreadable line" +
                   (skipped == 1 ? "" : "s") + " (line " + std::to_string(firstSkippedLine) + ": " + firstSkipped +
                   "); the next save rewrites the file without " + (skipped == 1 ? "it" : "them"));
    }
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

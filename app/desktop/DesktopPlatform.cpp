// DesktopPlatform.cpp: the data folder's files, the rumble device and the clocks.
#include "app/desktop/DesktopPlatform.h"

#include "app/desktop/AtomicFile.h"
#include "app/desktop/LatestTextWriter.h"
#include "app/desktop/SdlAudio.h"
#include "app/desktop/SdlHaptics.h"
#include "engine/platform/UtcTimestamp.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace raftline::desktop {

DesktopPlatform::DesktopPlatform(std::filesystem::path dataDir, SettingsStoring storing)
    : DesktopPlatform(std::move(dataDir), storing, replaceFileAtomically) {}

DesktopPlatform::DesktopPlatform(std::filesystem::path dataDir, SettingsStoring storing, FileReplacer replaceFile)
    : dataDir_(std::move(dataDir)), replaceFile_(std::move(replaceFile)) {
    // A game killed while saving leaves its temporary file; the next one tidies up.
    if (!dataDir_.empty()) removeStaleTemporaries(settingsPath());
    if (storing == SettingsStoring::InTheBackground) {
        settingsWriter_ = std::make_unique<LatestTextWriter>(
            [this](std::string_view text, std::string& error) { return writeSettingsText(text, error); });
    }
}

DesktopPlatform::~DesktopPlatform() {
    settingsWriter_.reset();
    if (analyticsFile_ >= 0) ::close(analyticsFile_);
}

double DesktopPlatform::monotonicSeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
}

std::string DesktopPlatform::utcTimestamp() { return engine::formatUtcTimestamp(std::chrono::system_clock::now()); }

std::filesystem::path DesktopPlatform::settingsPath() const {
    return dataDir_.empty() ? std::filesystem::path() : dataDir_ / "settings.txt";
}

std::filesystem::path DesktopPlatform::analyticsPath() const {
    return dataDir_.empty() ? std::filesystem::path() : dataDir_ / "analytics.jsonl";
}

std::optional<std::string> DesktopPlatform::readSettingsText() {
    if (dataDir_.empty()) return std::nullopt;
    // What this process stored reads back as stored, even while it is still on its way to the disk.
    finishStoringSettings();
    std::error_code ec;
    const auto status = std::filesystem::symlink_status(settingsPath(), ec);
    if (std::filesystem::is_symlink(status)) {
        // Not followed: the next save replaces the link with a file of the game's own.
        engine::logWarning("settings file " + settingsPath().string() +
                           " is a link, not a file; playing on with default settings");
        return std::nullopt;
    }
    if (std::filesystem::exists(status) && !std::filesystem::is_regular_file(status)) {
        // A folder (or a device) where the file should be: nothing to read, and
        // every save will fail on it too, so say what is in the way.
        engine::logWarning("settings file " + settingsPath().string() + " is not a file; playing on with default settings");
        return std::nullopt;
    }
    // Opened without following a link, should one have been put there since.
    const int fd = ::open(settingsPath().c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    std::string text;
    char buffer[4096];
    for (ssize_t got; (got = ::read(fd, buffer, sizeof buffer)) != 0;) {
        if (got < 0) {
            if (errno == EINTR) continue;
            break;
        }
        text.append(buffer, static_cast<std::size_t>(got));
    }
    ::close(fd);
    return text;
}

bool DesktopPlatform::writeSettingsText(std::string_view text, std::string& error) {
    if (dataDir_.empty()) {
        // Nothing can be kept: say so rather than let progress vanish in silence.
        error = "there is no data folder to keep them in";
        return false;
    }
    const std::lock_guard<std::mutex> lock(settingsFileLock_);
    return replaceFile_(settingsPath(), text, error);
}

void DesktopPlatform::storeSettingsText(std::string text, SettingsStored done) {
    if (!settingsWriter_) return engine::Platform::storeSettingsText(std::move(text), std::move(done));
    settingsWriter_->submit(std::move(text), std::move(done));
}

void DesktopPlatform::finishStoringSettings() {
    if (settingsWriter_) settingsWriter_->finish();
}

std::string DesktopPlatform::settingsLocation() const {
    return dataDir_.empty() ? std::string("(no data folder)") : settingsPath().string();
}

namespace {

bool writeAll(int fd, std::string_view data) {
    while (!data.empty()) {
        const ssize_t n = ::write(fd, data.data(), data.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

// Whether the file's last byte ends a line (an empty file counts as ended).
bool endsALine(int fd) {
    struct stat status {};
    if (::fstat(fd, &status) != 0 || status.st_size == 0) return true;
    char last = '\n';
    return ::pread(fd, &last, 1, status.st_size - 1) != 1 || last == '\n';
}

}  // namespace

void DesktopPlatform::appendAnalyticsLine(std::string_view jsonLine) {
    if (dataDir_.empty() || analyticsRefused_) return;
    if (analyticsFile_ < 0) {
        std::error_code ignored;
        std::filesystem::create_directories(dataDir_, ignored);
        // No link followed, and no waiting on a pipe with no reader; read too, for its last byte.
        const int fd = ::open(analyticsPath().c_str(), O_RDWR | O_APPEND | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0644);
        struct stat status {};
        if (fd < 0 || ::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
            const int why = errno;
            if (fd >= 0) ::close(fd);
            analyticsRefused_ = true;
            const std::string reason = fd >= 0        ? "it is not a file"
                                       : why == ELOOP ? "it is a link, not a file"
                                                      : std::strerror(why);
            engine::logWarning("could not open the analytics log " + analyticsPath().string() + " (" + reason +
                               "); reports are dropped");
            return;
        }
        analyticsFile_ = fd;
        // The last run's last line cut short: end it, so this run's first starts a line of its own.
        if (!endsALine(analyticsFile_) && !writeAll(analyticsFile_, "\n")) {
            analyticsRefused_ = true;
            engine::logWarning("could not write the analytics log " + analyticsPath().string() + "; later reports are dropped");
            return;
        }
    }
    // One write for the line and its end, so that two games on one folder do not interleave within a line.
    std::string line(jsonLine);
    line += '\n';
    if (!writeAll(analyticsFile_, line)) {
        // A full disk or a vanished folder: say so once, then stop trying.
        analyticsRefused_ = true;
        engine::logWarning("could not write the analytics log " + analyticsPath().string() + "; later reports are dropped");
    }
}

void DesktopPlatform::openRumble() {
    if (!rumble_) rumble_ = std::make_unique<SdlHaptics>();
}

void DesktopPlatform::closeRumble() { rumble_.reset(); }

bool DesktopPlatform::rumbleAvailable() const { return rumble_ && rumble_->available(); }

void DesktopPlatform::playHaptic(engine::HapticPreset preset) {
    if (rumble_) rumble_->play(preset);
}

void DesktopPlatform::openAudio() {
    if (audio_ || !sounds_) return;
    audio_ = std::make_unique<SdlAudio>(*sounds_, [this](std::string_view message) { log(engine::LogLevel::Warning, message); });
    audio_->setAmbience(ambience_);
}

void DesktopPlatform::closeAudio() { audio_.reset(); }

bool DesktopPlatform::audioPlaying() const { return audio_ && audio_->playing(); }

void DesktopPlatform::playSound(int id, float pitch) {
    if (audio_) audio_->play(id, pitch);
}

void DesktopPlatform::setAmbience(int id) {
    ambience_ = id;
    if (audio_) audio_->setAmbience(id);
}

void DesktopPlatform::log(engine::LogLevel level, std::string_view message) {
    std::fprintf(stderr, "raftline: %s: %.*s\n", level == engine::LogLevel::Warning ? "warning" : "error",
                 static_cast<int>(message.size()), message.data());
}

}  // namespace raftline::desktop

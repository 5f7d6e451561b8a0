// DesktopPlatform.cpp: the data folder's files, the rumble device and the clocks.
#include "app/desktop/DesktopPlatform.h"

#include "app/desktop/AtomicFile.h"
#include "app/desktop/LatestTextWriter.h"
#include "app/desktop/SdlAudio.h"
#include "app/desktop/SdlHaptics.h"
#include "engine/platform/UtcTimestamp.h"

#include <cstdio>
#include <sstream>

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

DesktopPlatform::~DesktopPlatform() { settingsWriter_.reset(); }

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
    const auto status = std::filesystem::status(settingsPath(), ec);
    if (std::filesystem::exists(status) && !std::filesystem::is_regular_file(status)) {
        // A folder (or a device) where the file should be: nothing to read, and
        // every save will fail on it too, so say what is in the way.
        engine::logWarning("settings file " + settingsPath().string() + " is not a file; playing on with default settings");
        return std::nullopt;
    }
    std::ifstream in(settingsPath(), std::ios::binary);
    if (!in) return std::nullopt;
    std::stringstream buffer;
    buffer << in.rdbuf();
    return buffer.str();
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

void DesktopPlatform::appendAnalyticsLine(std::string_view jsonLine) {
    if (dataDir_.empty() || analyticsRefused_) return;
    if (!analytics_.is_open()) {
        std::error_code ignored;
        std::filesystem::create_directories(dataDir_, ignored);
        analytics_.open(analyticsPath(), std::ios::app | std::ios::binary);
        if (!analytics_) {
            analyticsRefused_ = true;
            engine::logWarning("could not open the analytics log " + analyticsPath().string());
            return;
        }
    }
    analytics_ << jsonLine << '\n';
    analytics_.flush();
    if (!analytics_) {
        // A full disk or a vanished folder: say so once, then stop trying.
        analyticsRefused_ = true;
        engine::logWarning("could not write the analytics log " + analyticsPath().string() +
                           "; later reports are dropped");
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
    audio_ = std::make_unique<SdlAudio>(*sounds_, [this](std::string_view message) {
        log(engine::LogLevel::Warning, message);
    });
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

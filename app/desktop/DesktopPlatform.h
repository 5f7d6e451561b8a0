// DesktopPlatform.h: the platform on a desktop: files in the data folder, SDL rumble, standard error, the steady clock.
#pragma once

#include "engine/audio/SoundRecipe.h"
#include "engine/platform/Platform.h"

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

namespace raftline::desktop {

class LatestTextWriter;
class SdlAudio;
class SdlHaptics;

// Settings live in <dataDir>/settings.txt, replaced whole on every write
// (replaceFileAtomically); analytics reports are appended to
// <dataDir>/analytics.jsonl, one JSON object a line, the file created with the
// first report. With no data folder nothing is kept: settings read as never
// stored, writes fail with a reason (so the player is warned), and reports are dropped.
//
// No file of the folder is opened through a link: a link where the log or the
// settings should be would let whoever placed it have the game write, as the
// player, into any file the player may write. The log is opened without
// following one (the settings file is replaced by a rename, which replaces a
// link itself); a link is said once and left alone. A log whose last line was
// cut short (a full disk, a crash in the middle of a write, an edit) has that
// line ended before the next is added, so no report is ever joined to another.
//
// A write, with its fsync, takes milliseconds on a good disk and far longer on
// a busy or networked one; the game stores its level in the frame after a win.
// So the game stores its settings InTheBackground: storeSettingsText hands the
// text to a writer thread (LatestTextWriter) and returns, and the text still
// waiting when the platform goes is written before it has gone.
// writeSettingsText always writes at once, whichever way storing is set.
class DesktopPlatform final : public engine::Platform {
public:
    enum class SettingsStoring { AtOnce, InTheBackground };
    // Replaces a file whole, as replaceFileAtomically does (which it is unless
    // told otherwise: a test may slow the disk down).
    using FileReplacer = std::function<bool(const std::filesystem::path&, std::string_view, std::string&)>;

    explicit DesktopPlatform(std::filesystem::path dataDir, SettingsStoring storing = SettingsStoring::AtOnce);
    DesktopPlatform(std::filesystem::path dataDir, SettingsStoring storing, FileReplacer replaceFile);
    DesktopPlatform(const DesktopPlatform&) = delete;
    DesktopPlatform& operator=(const DesktopPlatform&) = delete;
    // Writes the settings text still waiting first.
    ~DesktopPlatform() override;

    double monotonicSeconds() override;
    std::string utcTimestamp() override;

    std::optional<std::string> readSettingsText() override;
    bool writeSettingsText(std::string_view text, std::string& error) override;
    void storeSettingsText(std::string text, SettingsStored done) override;
    void finishStoringSettings() override;
    std::string settingsLocation() const override;

    void appendAnalyticsLine(std::string_view jsonLine) override;

    // Rumble needs SDL's haptic and game-controller subsystems, which only a
    // run with a window starts; until openRumble() (and after closeRumble())
    // presets are not felt. Both may be called more than once.
    void openRumble();
    void closeRumble();
    bool rumbleAvailable() const;
    void playHaptic(engine::HapticPreset preset) override;

    // Sound, likewise, only where someone listens: until openAudio() (and
    // after closeAudio()) sounds are counted by the game but not heard, so a
    // headless run never touches an audio device.
    void prepareSounds(engine::SoundBank bank) override { sounds_ = std::move(bank); }
    void openAudio();
    void closeAudio();
    bool audioPlaying() const;
    void playSound(int id, float pitch) override;
    void setAmbience(int id) override;

    void log(engine::LogLevel level, std::string_view message) override;

    std::filesystem::path settingsPath() const;
    std::filesystem::path analyticsPath() const;

private:
    std::filesystem::path dataDir_;
    std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
    int analyticsFile_ = -1;
    bool analyticsRefused_ = false;  // the log could not be opened: do not retry on every report
    std::unique_ptr<SdlHaptics> rumble_;
    std::optional<engine::SoundBank> sounds_;
    int ambience_ = -1;
    std::unique_ptr<SdlAudio> audio_;
    const FileReplacer replaceFile_;
    // One write at a time: the writer thread's and a direct writeSettingsText
    // would otherwise share this process's temporary file.
    std::mutex settingsFileLock_;
    std::unique_ptr<LatestTextWriter> settingsWriter_;  // declared last: it writes through the members above
};

}  // namespace raftline::desktop

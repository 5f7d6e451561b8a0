// DesktopPlatform.h: the platform on a desktop: files in the data folder, SDL rumble, standard error, the steady clock.
#pragma once

#include "engine/platform/Platform.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>

namespace raftline::desktop {

class SdlHaptics;

// Settings live in <dataDir>/settings.txt, replaced whole on every write
// (replaceFileAtomically); analytics reports are appended to
// <dataDir>/analytics.jsonl, one JSON object a line, the file created with the
// first report. With no data folder nothing is kept: settings read as never
// stored, writes fail with a reason (so the player is warned), and reports are dropped.
class DesktopPlatform final : public engine::Platform {
public:
    explicit DesktopPlatform(std::filesystem::path dataDir);
    DesktopPlatform(const DesktopPlatform&) = delete;
    DesktopPlatform& operator=(const DesktopPlatform&) = delete;
    ~DesktopPlatform() override;

    double monotonicSeconds() override;
    std::string utcTimestamp() override;

    std::optional<std::string> readSettingsText() override;
    bool writeSettingsText(std::string_view text, std::string& error) override;
    std::string settingsLocation() const override;

    void appendAnalyticsLine(std::string_view jsonLine) override;

    // Rumble needs SDL's haptic and game-controller subsystems, which only a
    // run with a window starts; until openRumble() (and after closeRumble())
    // presets are not felt. Both may be called more than once.
    void openRumble();
    void closeRumble();
    bool rumbleAvailable() const;
    void playHaptic(engine::HapticPreset preset) override;

    void log(engine::LogLevel level, std::string_view message) override;

    std::filesystem::path settingsPath() const;
    std::filesystem::path analyticsPath() const;

private:
    std::filesystem::path dataDir_;
    std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
    std::ofstream analytics_;
    bool analyticsRefused_ = false;  // the log could not be opened: do not retry on every report
    std::unique_ptr<SdlHaptics> rumble_;
};

}  // namespace raftline::desktop

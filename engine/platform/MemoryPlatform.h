// MemoryPlatform.h: a platform with no system behind it: settings and analytics in memory, a clock that is stepped by hand.
#pragma once

#include "engine/platform/Platform.h"

#include <array>
#include <chrono>
#include <string>
#include <cstddef>
#include <vector>

namespace engine {

// For tests, tools and headless runs that must leave nothing behind. Its clock
// stands still until advance() moves it, so what it stamps depends only on the
// run; the wall clock starts at a fixed moment for the same reason.
class MemoryPlatform final : public Platform {
public:
    static constexpr std::chrono::sys_seconds kDefaultWallStart{std::chrono::sys_days{std::chrono::year{2026} / 1 / 1}};

    double monotonicSeconds() override { return seconds_; }
    std::string utcTimestamp() override;
    // Moves both clocks on; a negative step is ignored, so the clock never goes back.
    void advance(double seconds);
    void setWallStart(std::chrono::sys_seconds start) { wallStart_ = start; }

    std::optional<std::string> readSettingsText() override { return settings_; }
    bool writeSettingsText(std::string_view text, std::string& error) override;
    std::string settingsLocation() const override { return "memory"; }
    // What is stored, as if an earlier run had written it (nullopt: nothing).
    void setSettingsText(std::optional<std::string> text) { settings_ = std::move(text); }
    const std::optional<std::string>& settingsText() const { return settings_; }
    // While set, every write fails as a full disk would, and the stored text stays.
    void setWritesFail(bool fail) { writesFail_ = fail; }

    void appendAnalyticsLine(std::string_view jsonLine) override { analytics_.emplace_back(jsonLine); }
    const std::vector<std::string>& analyticsLines() const { return analytics_; }

    // Counted, never felt.
    void playHaptic(HapticPreset preset) override { ++haptics_[static_cast<std::size_t>(preset)]; }
    int hapticCount(HapticPreset preset) const { return haptics_[static_cast<std::size_t>(preset)]; }

    // Heard by nobody: the latest requests are kept, in order, for tests to
    // read; a long run (thousands of levels) keeps no more than these.
    static constexpr std::size_t kKeptSounds = 256;
    struct PlayedSound {
        int id = -1;
        float pitch = 1.0f;
    };
    void prepareSounds(SoundBank bank) override;
    void playSound(int id, float pitch) override { keptSounds_[soundsPlayed_++ % kKeptSounds] = {id, pitch}; }
    void setAmbience(int id) override { ambience_ = id; }
    // Oldest first.
    std::vector<PlayedSound> playedSounds() const;
    std::size_t soundsPlayed() const { return soundsPlayed_; }
    int ambience() const { return ambience_; }
    // The names of the sounds prepared, by id.
    const std::vector<std::string>& soundNames() const { return soundNames_; }

    // Standard error, as the engine's default sink writes it.
    void log(LogLevel level, std::string_view message) override;

private:
    double seconds_ = 0.0;
    std::chrono::sys_seconds wallStart_ = kDefaultWallStart;
    std::optional<std::string> settings_;
    bool writesFail_ = false;
    std::vector<std::string> analytics_;
    std::array<int, static_cast<std::size_t>(HapticPreset::Count)> haptics_{};
    std::array<PlayedSound, kKeptSounds> keptSounds_{};
    std::size_t soundsPlayed_ = 0;
    std::vector<std::string> soundNames_;
    int ambience_ = -1;
};

}  // namespace engine

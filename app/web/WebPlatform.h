// WebPlatform.h: the game's platform in a browser: local storage, the console, the vibration interface.
#pragma once

#include "engine/audio/SoundRecipe.h"
#include "engine/platform/Platform.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace raftline::web {

// Settings live in the page's local storage under one key, written whole with
// one setItem (which the browser applies atomically). When the browser refuses
// storage (private modes, blocked site data) the game plays on with the text
// kept in memory, and says so once on the console. Analytics lines and
// messages go to the console; haptics to navigator.vibrate where present.
// Sounds are made here, in the game's own code, each the first time it is
// asked for (a fraction of a millisecond; none before the first frame), and
// handed to the page once; the page plays them through Web Audio.
class WebPlatform final : public engine::Platform {
public:
    static constexpr const char* kSettingsKey = "raftline.settings";

    WebPlatform();

    double monotonicSeconds() override;
    std::string utcTimestamp() override;
    std::optional<std::string> readSettingsText() override;
    bool writeSettingsText(std::string_view text, std::string& error) override;
    std::string settingsLocation() const override;
    void appendAnalyticsLine(std::string_view jsonLine) override;
    void playHaptic(engine::HapticPreset preset) override;
    void prepareSounds(engine::SoundBank bank) override;
    void playSound(int id, float pitch) override;
    void setAmbience(int id) override;
    void log(engine::LogLevel level, std::string_view message) override;

    bool storageAvailable() const { return storageAvailable_; }

private:
    bool storageAvailable_ = false;
    std::optional<std::string> memory_;  // the settings text when storage is refused
    // False when the id names no sound.
    bool handOver(int id);
    engine::SoundBank sounds_;
    // Bit `id` set once the page has that sound (a bank of more than 64 is
    // made again at each use past the 64th: far more sounds than a game has).
    std::uint64_t handedOver_ = 0;
};

}  // namespace raftline::web

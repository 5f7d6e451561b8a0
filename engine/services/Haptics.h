// Haptics.h: named haptic presets, counted and played through the platform.
#pragma once

#include "engine/platform/HapticPreset.h"

#include <array>
#include <cstddef>

namespace engine {

class Platform;

// Counts every request, so tests can read what the game asked for; plays it
// when a platform is attached (the front end's rumble or the browser's
// vibration), never when the world runs on its own.
class Haptics {
public:
    void play(HapticPreset preset);
    int playCount(HapticPreset preset) const { return counts_[static_cast<std::size_t>(preset)]; }
    int totalPlayCount() const;
    // Not owned; nullptr detaches it.
    void setPlatform(Platform* platform) { platform_ = platform; }

private:
    std::array<int, static_cast<std::size_t>(HapticPreset::Count)> counts_{};
    Platform* platform_ = nullptr;
};

}  // namespace engine

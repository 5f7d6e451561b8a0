// Haptics.h: named haptic presets, played through whatever the front end offers.
#pragma once

#include <array>
#include <cstddef>

namespace engine {

enum class HapticPreset { SoftImpact, Count };

// What a front end plugs in: a controller's rumble, the browser's vibration.
class HapticsBackend {
public:
    virtual ~HapticsBackend() = default;
    virtual void play(HapticPreset preset) = 0;
};

// Counts every request, so tests can read what the game asked for; plays it when
// a backend is attached (never in tests or headless runs).
class Haptics {
public:
    void play(HapticPreset preset);
    int playCount(HapticPreset preset) const { return counts_[static_cast<std::size_t>(preset)]; }
    int totalPlayCount() const;
    void setBackend(HapticsBackend* backend) { backend_ = backend; }

private:
    std::array<int, static_cast<std::size_t>(HapticPreset::Count)> counts_{};
    HapticsBackend* backend_ = nullptr;
};

}  // namespace engine

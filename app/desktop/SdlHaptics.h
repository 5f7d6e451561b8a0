// SdlHaptics.h: the game's haptic presets played as rumble on whatever SDL offers (a phone's vibrator, a gamepad).
#pragma once

#include "engine/services/Haptics.h"

#include <SDL.h>

namespace raftline::desktop {

// Opens the first haptic device that can rumble, else the first game
// controller that can; with neither, play() does nothing. Owns what it opened.
// DesktopPlatform plays the game's presets through it.
class SdlHaptics final {
public:
    SdlHaptics();
    SdlHaptics(const SdlHaptics&) = delete;
    SdlHaptics& operator=(const SdlHaptics&) = delete;
    ~SdlHaptics();

    bool available() const { return haptic_ || controller_; }
    void play(engine::HapticPreset preset);

private:
    SDL_Haptic* haptic_ = nullptr;
    SDL_GameController* controller_ = nullptr;
    bool subsystems_ = false;
};

}  // namespace raftline::desktop

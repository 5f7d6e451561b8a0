// SdlHaptics.cpp: finding a rumble device and the strength of each preset.
#include "app/desktop/SdlHaptics.h"
#include "app/desktop/SdlLibrary.h"

namespace raftline::desktop {

namespace {

// A soft impact: a short, light tap, the feel of a raft settling into a dock.
constexpr float kSoftStrength = 0.35f;
constexpr Uint32 kSoftMilliseconds = 25;

}  // namespace

SdlHaptics::SdlHaptics() {
    // Both subsystems are asked for together; if that fails, nothing is opened and play() finds
    // neither device.
    subsystems_ = sdl().SDL_InitSubSystem(SDL_INIT_HAPTIC | SDL_INIT_GAMECONTROLLER) == 0;
    if (!subsystems_) return;
    for (int i = 0; i < sdl().SDL_NumHaptics() && !haptic_; ++i) {
        SDL_Haptic* h = sdl().SDL_HapticOpen(i);
        if (!h) continue;
        // SDL wants SDL_HapticRumbleInit to succeed before SDL_HapticRumblePlay. A device that
        // fails either test is closed at once, since the destructor closes only the one kept.
        if (sdl().SDL_HapticRumbleSupported(h) == SDL_TRUE && sdl().SDL_HapticRumbleInit(h) == 0) {
            haptic_ = h;
        } else {
            sdl().SDL_HapticClose(h);
        }
    }
    // Reached with work to do only when no haptic device was kept. The index runs over all
    // joysticks, and those SDL has no controller mapping for are passed over.
    for (int i = 0; i < sdl().SDL_NumJoysticks() && !haptic_ && !controller_; ++i) {
        if (!sdl().SDL_IsGameController(i)) continue;
        SDL_GameController* c = sdl().SDL_GameControllerOpen(i);
        if (!c) continue;
        if (sdl().SDL_GameControllerHasRumble(c) == SDL_TRUE) {
            controller_ = c;
        } else {
            sdl().SDL_GameControllerClose(c);
        }
    }
}

SdlHaptics::~SdlHaptics() {
    // Devices are closed before the subsystems they belong to are shut down.
    if (haptic_) sdl().SDL_HapticClose(haptic_);
    if (controller_) sdl().SDL_GameControllerClose(controller_);
    if (subsystems_) sdl().SDL_QuitSubSystem(SDL_INIT_HAPTIC | SDL_INIT_GAMECONTROLLER);
}

void SdlHaptics::play(engine::HapticPreset preset) {
    if (preset != engine::HapticPreset::SoftImpact) return;
    if (haptic_) {
        sdl().SDL_HapticRumblePlay(haptic_, kSoftStrength, kSoftMilliseconds);
    } else if (controller_) {
        // Controllers take strength as 16 bits: 0.35 of 65535 is cut to 22937, sent to the low and
        // the high frequency motor alike.
        const auto strength = static_cast<Uint16>(kSoftStrength * 0xFFFF);
        sdl().SDL_GameControllerRumble(controller_, strength, strength, kSoftMilliseconds);
    }
}

}  // namespace raftline::desktop

// SdlHaptics.cpp: finding a rumble device and the strength of each preset.
#include "app/desktop/SdlHaptics.h"

namespace raftline::desktop {

namespace {

// A soft impact: a short, light tap, the feel of a raft settling into a dock.
constexpr float kSoftStrength = 0.35f;
constexpr Uint32 kSoftMilliseconds = 25;

}  // namespace

SdlHaptics::SdlHaptics() {
    // The result is kept because the destructor may only quit subsystems that really started.
    subsystems_ = SDL_InitSubSystem(SDL_INIT_HAPTIC | SDL_INIT_GAMECONTROLLER) == 0;
    if (!subsystems_) return;
    // The loop ends at the first device kept; one that can't rumble is closed and the next is
    // tried.
    for (int i = 0; i < SDL_NumHaptics() && !haptic_; ++i) {
        SDL_Haptic* h = SDL_HapticOpen(i);
        if (!h) continue;
        // SDL plays a rumble only on a device whose rumble has been initialised, so failure here
        // counts as unsupported.
        if (SDL_HapticRumbleSupported(h) == SDL_TRUE && SDL_HapticRumbleInit(h) == 0) {
            haptic_ = h;
        } else {
            SDL_HapticClose(h);
        }
    }
    // Skipped altogether once a haptic device was kept, so at most one of the two pointers is set.
    for (int i = 0; i < SDL_NumJoysticks() && !haptic_ && !controller_; ++i) {
        if (!SDL_IsGameController(i)) continue;
        SDL_GameController* c = SDL_GameControllerOpen(i);
        if (!c) continue;
        if (SDL_GameControllerHasRumble(c) == SDL_TRUE) {
            controller_ = c;
        } else {
            SDL_GameControllerClose(c);
        }
    }
}

SdlHaptics::~SdlHaptics() {
    // Devices are closed before the subsystems they belong to are quit.
    if (haptic_) SDL_HapticClose(haptic_);
    if (controller_) SDL_GameControllerClose(controller_);
    if (subsystems_) SDL_QuitSubSystem(SDL_INIT_HAPTIC | SDL_INIT_GAMECONTROLLER);
}

void SdlHaptics::play(engine::HapticPreset preset) {
    if (preset != engine::HapticPreset::SoftImpact) return;
    if (haptic_) {
        SDL_HapticRumblePlay(haptic_, kSoftStrength, kSoftMilliseconds);
    } else if (controller_) {
        // Controllers take a 16-bit strength: 0.35 * 65535 is 22937.25, cut to 22937, for both
        // motors.
        const auto strength = static_cast<Uint16>(kSoftStrength * 0xFFFF);
        SDL_GameControllerRumble(controller_, strength, strength, kSoftMilliseconds);
    }
}

}  // namespace raftline::desktop

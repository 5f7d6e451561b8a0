// SoundManager.h: the game's sound cues and the water's ambience, silenced by the player's Sound setting.
#pragma once

#include "engine/core/Component.h"

#include <array>
#include <cstdint>

namespace raftline {

class SoundManager : public engine::Component {
public:
    enum class Cue { Tap, Dock, Board, Depart, Reveal, Won, Lost, Nudge, Count };

    // The setting that turns every sound off (0) or on (1, the default).
    static constexpr const char* kSoundKey = "Sound";
    // The sound that loops under the game while sound is on.
    static constexpr const char* kAmbienceName = "water";

    // The game's instance created last; empty when none exists (a level scene
    // run without the boot scene): callers then play nothing. Kept by the
    // game's world, so another game in the same process has its own.
    static SoundManager* Instance(const engine::World& world);
    static void SetInstance(engine::World& world, SoundManager* instance);
    // Plays the cue on the world's instance, if there is one.
    static void PlayCue(engine::World& world, Cue cue);
    // A customer boarding into `seat` (0 for a raft's first seat).
    static void PlayBoardingCue(engine::World& world, std::int32_t seat);

    void Play(Cue cue, float pitch = 1.0f);
    // Each seat one step further up a major scale than the one before: a raft
    // filling up sounds like a tune climbing to its end.
    static float BoardingPitch(std::int32_t seat);
    // The sound's name in the recipes and in the trace.
    static const char* CueName(Cue cue);

protected:
    void awake() override;
    // The water follows the setting from frame to frame, so turning sound off
    // in the settings silences it at once and turning it on brings it back.
    void update() override;
    void onDestroy() override;

private:
    bool SoundOn() const;

    std::array<int, static_cast<std::size_t>(Cue::Count)> soundIds{};
    int ambienceId = -1;
};

}  // namespace raftline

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

    // The instance created last; empty when none exists (a level scene run
    // without the boot scene): callers then play nothing.
    static SoundManager* Instance() { return instance_; }
    static void SetInstance(SoundManager* instance) { instance_ = instance; }
    // Plays the cue on the current instance, if there is one.
    static void PlayCue(Cue cue);
    // A customer boarding into `seat` (0 for a raft's first seat).
    static void PlayBoardingCue(std::int32_t seat);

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
    // One per game thread, as the boot object's other managers.
    static thread_local SoundManager* instance_;
};

}  // namespace raftline

// SoundManager.cpp: cue names, the boarding scale, the setting and the trace line.
#include "Scripts/Managers/SoundManager.h"

#include "engine/core/World.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <string>

namespace raftline {

thread_local SoundManager* SoundManager::instance_ = nullptr;

namespace {

constexpr const char* kCueNames[] = {"tap", "dock", "board", "depart", "reveal", "won", "lost"};
static_assert(std::size(kCueNames) == static_cast<std::size_t>(SoundManager::Cue::Count));

// Semitones above the first seat's note, one octave of a major scale.
constexpr int kScale[] = {0, 2, 4, 5, 7, 9, 11};

// Made once: a key built on every read would be a string per sound.
const std::string& soundKey() {
    static const std::string key = SoundManager::kSoundKey;
    return key;
}

}  // namespace

const char* SoundManager::CueName(Cue cue) { return kCueNames[static_cast<std::size_t>(cue)]; }

float SoundManager::BoardingPitch(std::int32_t seat) {
    if (seat < 0) seat = 0;
    const int steps = static_cast<int>(std::size(kScale));
    // Seats past the seventh climb on through the next octaves.
    const int semitones = kScale[seat % steps] + 12 * std::min(seat / steps, 4);
    return static_cast<float>(std::exp2(semitones / 12.0));
}

void SoundManager::PlayCue(Cue cue) {
    if (SoundManager* sound = Instance()) sound->Play(cue);
}

void SoundManager::PlayBoardingCue(std::int32_t seat) {
    if (SoundManager* sound = Instance()) sound->Play(Cue::Board, BoardingPitch(seat));
}

void SoundManager::awake() {
    SetInstance(this);
    const engine::Sound& sound = world().sound();
    for (std::size_t i = 0; i < soundIds.size(); ++i) soundIds[i] = sound.idOf(kCueNames[i]);
    ambienceId = sound.idOf(kAmbienceName);
}

void SoundManager::onDestroy() {
    if (instance_ != this) return;
    instance_ = nullptr;
    world().sound().setAmbience(-1);
}

bool SoundManager::SoundOn() const { return world().settings().getInt(soundKey(), 1) != 0; }

void SoundManager::update() { world().sound().setAmbience(SoundOn() ? ambienceId : -1); }

void SoundManager::Play(Cue cue, float pitch) {
    if (!SoundOn()) return;
    world().sound().play(soundIds[static_cast<std::size_t>(cue)], pitch);
    const engine::Trace& trace = world().trace();
    if (!trace.enabled()) return;
    engine::Trace::Fields fields{{"name", CueName(cue)}};
    if (pitch != 1.0f) fields["pitch"] = std::round(static_cast<double>(pitch) * 1000.0) / 1000.0;
    trace.emit("sound", fields);
}

}  // namespace raftline

// SoundManager.cpp: cue names, the boarding scale, the setting and the announcement of each cue played.
#include "Scripts/Managers/SoundManager.h"

#include "Scripts/Core/GameEvents.h"
#include "engine/core/World.h"
#include "engine/core/Settings.h"
#include "engine/core/EventHub.h"
#include "engine/services/Sound.h"

#include <algorithm>
#include <iterator>
#include <string>

namespace raftline {

namespace {

constexpr const char* kCueNames[] = {"tap", "dock", "board", "depart", "reveal", "won", "lost", "nudge"};
static_assert(std::size(kCueNames) == static_cast<std::size_t>(SoundManager::Cue::Count));

// One octave of a major scale from the first seat's note: 2^(s/12) for
// s = 0, 2, 4, 5, 7, 9, 11 semitones (written out, as no function is needed for it).
constexpr float kScale[] = {1.0f, 1.1224620f, 1.2599210f, 1.3348399f, 1.4983071f, 1.6817928f, 1.8877486f};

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
    return kScale[seat % steps] * static_cast<float>(1 << std::min(seat / steps, 4));
}

SoundManager* SoundManager::Instance(const engine::World& world) { return world.publishedInstance<SoundManager>(); }

void SoundManager::SetInstance(engine::World& world, SoundManager* instance) { world.publishInstance(instance); }

void SoundManager::PlayCue(engine::World& world, Cue cue) {
    if (SoundManager* sound = Instance(world)) sound->Play(cue);
}

void SoundManager::PlayBoardingCue(engine::World& world, std::int32_t seat) {
    if (SoundManager* sound = Instance(world)) sound->Play(Cue::Board, BoardingPitch(seat));
}

void SoundManager::awake() {
    SetInstance(world(), this);
    const engine::Sound& sound = world().sound();
    for (std::size_t i = 0; i < soundIds.size(); ++i) soundIds[i] = sound.idOf(kCueNames[i]);
    ambienceId = sound.idOf(kAmbienceName);
}

void SoundManager::onDestroy() {
    if (Instance(world()) != this) return;
    world().withdrawInstance(this);
    world().sound().setAmbience(-1);
}

bool SoundManager::SoundOn() const { return world().settings().getInt(soundKey(), 1) != 0; }

void SoundManager::update() { world().sound().setAmbience(SoundOn() ? ambienceId : -1); }

void SoundManager::Play(Cue cue, float pitch) {
    if (!SoundOn()) return;
    world().sound().play(soundIds[static_cast<std::size_t>(cue)], pitch);
    world().events().publish(SoundPlayed{CueName(cue), pitch});
}

}  // namespace raftline

// SdlAudio.h: the game's sounds on the desktop's speakers: made on a thread of their own, mixed in SDL's audio callback.
#pragma once

#include "engine/audio/Mixer.h"
#include "engine/audio/SoundRecipe.h"

#include <SDL.h>

#include <atomic>
#include <functional>
#include <string_view>
#include <vector>

namespace raftline::desktop {

// Making the samples and opening the device take milliseconds (a sound
// server may be slow to answer), so both happen on a thread of their own and
// the game never waits: sounds asked for before the device plays are
// dropped, the wish for the ambience is kept. With no device (no sound card,
// a build machine) `noDevice` is told why, once, and everything stays silent.
class SdlAudio final {
public:
    using Report = std::function<void(std::string_view message)>;

    SdlAudio(engine::SoundBank bank, Report noDevice);
    SdlAudio(const SdlAudio&) = delete;
    SdlAudio& operator=(const SdlAudio&) = delete;
    ~SdlAudio();

    // From the game's thread only (the mixer's requests have one producer).
    void play(int id, float pitch);
    void setAmbience(int id) { mixer_.setLoop(id); }

    // Returns once the device plays or is known to be missing.
    void waitUntilSettled();
    bool playing() const { return playing_.load(); }

private:
    void openDevice(engine::SoundBank bank, Report noDevice);
    static int runOpener(void* self);
    static void fill(void* self, Uint8* stream, int bytes);

    engine::Mixer mixer_{48000, 2};
    std::vector<std::vector<float>> samples_;  // by sound id; the mixer's clips point into them
    SDL_AudioDeviceID device_ = 0;
    bool subsystem_ = false;
    std::atomic<bool> playing_{false};
    // What the opening thread takes over.
    engine::SoundBank bank_;
    Report noDevice_;
    // An SDL thread, not a std::thread: SDL keeps its error text per thread
    // and frees it only for threads it made itself.
    SDL_Thread* opener_ = nullptr;  // declared last: it starts once the rest is in place
};

}  // namespace raftline::desktop

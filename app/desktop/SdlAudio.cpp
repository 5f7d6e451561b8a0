// SdlAudio.cpp: synthesis and the device on the opening thread; the callback's mix.
#include "app/desktop/SdlAudio.h"
#include "app/desktop/SdlLibrary.h"

#include "engine/audio/Synth.h"

#include <string>

namespace raftline::desktop {

namespace {

// About 11 ms at 44.1 kHz: short enough that a tap is heard with it, long
// enough that a busy machine does not underrun.
constexpr Uint16 kCallbackFrames = 512;

}  // namespace

// Both arguments go into members before the thread starts, because runOpener gets nothing but
// `this` and moves them on from there.
SdlAudio::SdlAudio(engine::SoundBank bank, Report noDevice) : bank_(std::move(bank)), noDevice_(std::move(noDevice)) {
    opener_ = sdl().SDL_CreateThread(&SdlAudio::runOpener, "raftline audio", this);
    // Without a thread to spare, open here: the game waits a few milliseconds once.
    if (!opener_) openDevice(std::move(bank_), std::move(noDevice_));
}

int SdlAudio::runOpener(void* self) {
    auto* audio = static_cast<SdlAudio*>(self);
    audio->openDevice(std::move(audio->bank_), std::move(audio->noDevice_));
    return 0;
}

SdlAudio::~SdlAudio() {
    // The opening thread writes device_ and subsystem_, so they are read only after it has ended.
    // Closing the device then stops the callback while mixer_ and samples_, which it reads, still
    // exist.
    waitUntilSettled();
    if (device_) sdl().SDL_CloseAudioDevice(device_);
    if (subsystem_) sdl().SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void SdlAudio::waitUntilSettled() {
    // Null when the constructor opened the device itself or an earlier call has already waited.
    // SDL_WaitThread frees the thread, so it must not get the same one twice.
    if (!opener_) return;
    sdl().SDL_WaitThread(opener_, nullptr);
    opener_ = nullptr;
}

void SdlAudio::openDevice(engine::SoundBank bank, Report noDevice) {
    samples_.reserve(bank.sounds.size());
    for (const engine::SoundRecipe& recipe : bank.sounds) samples_.push_back(engine::synthesise(recipe, bank.sampleRate));

    if (sdl().SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        noDevice(std::string("no audio (") + sdl().SDL_GetError() + "); playing on without sound");
        return;
    }
    // Set before the device is tried, so the destructor gives the subsystem back even when no
    // device opens.
    subsystem_ = true;
    SDL_AudioSpec wanted{};
    wanted.freq = 48000;
    wanted.format = AUDIO_F32SYS;
    wanted.channels = 2;
    wanted.samples = kCallbackFrames;
    wanted.callback = &SdlAudio::fill;
    wanted.userdata = this;
    SDL_AudioSpec obtained{};
    // The device may change the rate and the channel count but not the sample format: fill()
    // writes floats whatever was obtained.
    device_ = sdl().SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained,
                                        SDL_AUDIO_ALLOW_FREQUENCY_CHANGE | SDL_AUDIO_ALLOW_CHANNELS_CHANGE);
    if (!device_) {
        noDevice(std::string("no audio device (") + sdl().SDL_GetError() + "); playing on without sound");
        return;
    }
    // The clips hold bare pointers into samples_, which must not change from here on. A device
    // opens paused, so the mixer has its output format and clips before the first callback asks
    // for sound.
    std::vector<engine::Mixer::Clip> clips;
    for (const std::vector<float>& s : samples_) clips.push_back({s.data(), s.size(), bank.sampleRate});
    mixer_.setOutput(obtained.freq, obtained.channels);
    mixer_.setClips(std::move(clips));
    sdl().SDL_PauseAudioDevice(device_, 0);
    playing_ = true;
}

void SdlAudio::play(int id, float pitch) {
    if (playing_) mixer_.play(id, pitch);
}

void SdlAudio::fill(void* self, Uint8* stream, int bytes) {
    engine::Mixer& mixer = static_cast<SdlAudio*>(self)->mixer_;
    // SDL counts bytes, the mixer frames: 4096 bytes are 1024 floats, or 512 frames in stereo.
    const int frames = bytes / static_cast<int>(sizeof(float)) / mixer.channels();
    mixer.mix(reinterpret_cast<float*>(stream), frames);
}

}  // namespace raftline::desktop

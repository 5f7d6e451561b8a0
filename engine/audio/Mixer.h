// Mixer.h: finished sounds mixed into an output buffer on the audio thread, asked for from the game thread.
#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace engine {

// An audio callback must never wait or allocate, or the device underruns and
// clicks: the voices and the queue of requests are fixed arrays, and the one
// thread that asks (the game's) hands requests over through a single-producer,
// single-consumer ring with no lock. The looping sound is a wish rather than a
// request: the game sets it, and the mixer fades to whatever it finds there.
//
// Sounds that play together add up: two or three rafts sailing off with the
// win cue reach past full scale, where a plain sum would clip. A limiter on
// the sum keeps every output sample within kCeiling: it turns the whole mix
// down at once by what the sample would overshoot, and lets it back up
// smoothly over kReleaseSeconds. A sum that stays under the ceiling (every cue
// alone, and most together) passes untouched.
class Mixer {
public:
    static constexpr int kVoices = 16;
    static constexpr int kQueued = 64;
    // About 1 dB under full scale.
    static constexpr float kCeiling = 0.89f;
    static constexpr float kReleaseSeconds = 0.25f;

    // Samples that outlive the mixer (not owned), mono, at their own rate.
    struct Clip {
        const float* samples = nullptr;
        std::size_t length = 0;
        int sampleRate = 0;
    };

    Mixer(int outputRate, int channels);

    // Before mixing begins (requests may already be coming): the device's
    // format, and the clips, a sound's id its index.
    void setOutput(int outputRate, int channels);
    void setClips(std::vector<Clip> clips) { clips_ = std::move(clips); }

    // --- the asking thread ---
    // Plays a sound once, `pitch` times faster (and higher). False when the
    // queue is full: the sound is dropped rather than the caller kept waiting.
    bool play(int sound, float pitch = 1.0f, float gain = 1.0f);
    // The sound that loops from now on, faded in; -1 fades the loop out.
    void setLoop(int sound) { wantedLoop_.store(sound, std::memory_order_relaxed); }

    // --- the mixing thread ---
    // Writes `frames` frames of `channels` interleaved samples, each within
    // [-kCeiling, kCeiling].
    void mix(float* out, int frames);
    int activeVoices() const;

    int outputRate() const { return outputRate_; }
    int channels() const { return channels_; }

private:
    struct Request {
        int sound = -1;
        float pitch = 1.0f;
        float gain = 1.0f;
    };
    struct Voice {
        const Clip* clip = nullptr;  // null: free
        double position = 0.0;       // in the clip's samples
        double step = 1.0;
        float gain = 0.0f;
        float fade = 0.0f;  // added to the gain each output sample
        float target = 0.0f;
        bool loop = false;
        std::uint64_t started = 0;
    };

    void takeRequests();
    void followLoopWish();
    Voice& freeVoice();
    void start(Voice& voice, int sound, float pitch, float gain, bool loop);
    void limit(float* out, int frames);

    int outputRate_ = 1;
    int channels_ = 1;
    std::vector<Clip> clips_;
    std::array<Voice, kVoices> voices_{};
    std::uint64_t starts_ = 0;
    int loopSound_ = -1;  // the mixing thread's view of the loop it plays
    float limiterGain_ = 1.0f;
    float limiterRelease_ = 1.0f;  // the share of the way back to 1 the gain goes per frame

    std::array<Request, kQueued> queue_{};
    std::atomic<std::uint32_t> queueHead_{0};  // written by the asking thread
    std::atomic<std::uint32_t> queueTail_{0};  // written by the mixing thread
    std::atomic<int> wantedLoop_{-1};
};

}  // namespace engine

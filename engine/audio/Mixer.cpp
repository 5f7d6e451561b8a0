// Mixer.cpp: the request ring, voice stealing, resampling by linear interpolation and the loop's fades.
#include "engine/audio/Mixer.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

// Long enough that a loop neither thumps in nor cuts off.
constexpr float kLoopFadeSeconds = 0.5f;

}  // namespace

// Going through setOutput gives the limiter a release that matches the rate from the start.
Mixer::Mixer(int outputRate, int channels) { setOutput(outputRate, channels); }

void Mixer::setOutput(int outputRate, int channels) {
    // The rate is a divisor here and in start, so zero or less becomes 1.
    outputRate_ = outputRate > 0 ? outputRate : 1;
    channels_ = channels > 0 ? channels : 1;
    // A first-order approach to 1: about 63% of the way back in kReleaseSeconds.
    limiterRelease_ = static_cast<float>(1.0 - std::exp(-1.0 / (static_cast<double>(kReleaseSeconds) * outputRate_)));
}

bool Mixer::play(int sound, float pitch, float gain) {
    const std::uint32_t head = queueHead_.load(std::memory_order_relaxed);
    // The counters run on freely, and unsigned subtraction still gives the number waiting after a
    // wrap: head 2 and tail 4294967295 make 3. Head 70 and tail 6 make 64, a full ring. The
    // acquire pairs with the release in takeRequests, so a slot is refilled only once it has been
    // read.
    if (head - queueTail_.load(std::memory_order_acquire) >= kQueued) return false;
    queue_[head % kQueued] = {sound, pitch, gain};
    // Stored after the slot is filled, so a mixing thread that sees the new head also sees the
    // request.
    queueHead_.store(head + 1, std::memory_order_release);
    return true;
}

void Mixer::takeRequests() {
    const std::uint32_t head = queueHead_.load(std::memory_order_acquire);
    std::uint32_t tail = queueTail_.load(std::memory_order_relaxed);
    for (; tail != head; ++tail) {
        const Request& r = queue_[tail % kQueued];
        start(freeVoice(), r.sound, r.pitch, r.gain, false);
    }
    queueTail_.store(tail, std::memory_order_release);
}

// A free voice, else the one-shot that has played longest: a new sound
// matters more than the tail of an old one. The loop is never taken.
Mixer::Voice& Mixer::freeVoice() {
    Voice* oldest = nullptr;
    for (Voice& v : voices_) {
        if (!v.clip) return v;
        if (!v.loop && (!oldest || v.started < oldest->started)) oldest = &v;
    }
    return oldest ? *oldest : voices_.back();
}

void Mixer::start(Voice& voice, int sound, float pitch, float gain, bool loop) {
    // The negated test refuses a NaN pitch too. Returning before the reset leaves the voice as it
    // was, so a refused request does not cut off the sound that freeVoice offered.
    if (sound < 0 || static_cast<std::size_t>(sound) >= clips_.size() || clips_[sound].length == 0 || !(pitch > 0.0f)) {
        return;
    }
    const Clip& clip = clips_[static_cast<std::size_t>(sound)];
    voice = Voice{};
    voice.clip = &clip;
    // Clip samples per output frame: a 22050 Hz clip into 44100 Hz steps 0.5 at pitch 1, and 1.0
    // at pitch 2.
    voice.step = static_cast<double>(pitch) * clip.sampleRate / outputRate_;
    voice.loop = loop;
    voice.target = gain;
    voice.started = ++starts_;
    if (loop) {
        // The gain starts at 0 from the reset; at 48000 Hz a gain of 1 is reached in 24000 frames.
        voice.fade = gain / (kLoopFadeSeconds * outputRate_);
    } else {
        voice.gain = gain;
    }
}

void Mixer::followLoopWish() {
    const int wanted = wantedLoop_.load(std::memory_order_relaxed);
    if (wanted == loopSound_) return;
    for (Voice& v : voices_) {
        // A loop already on its way out has target 0 and is passed over; setting its fade again
        // from the lower gain would stretch it.
        if (v.clip && v.loop && v.target > 0.0f) {
            v.target = 0.0f;
            v.fade = -v.gain / (kLoopFadeSeconds * outputRate_);
        }
    }
    loopSound_ = wanted;
    if (wanted >= 0) start(freeVoice(), wanted, 1.0f, 1.0f, true);
}

void Mixer::mix(float* out, int frames) {
    takeRequests();
    followLoopWish();
    std::fill(out, out + static_cast<std::size_t>(frames) * channels_, 0.0f);
    for (Voice& v : voices_) {
        if (!v.clip) continue;
        const float* s = v.clip->samples;
        const std::size_t length = v.clip->length;
        for (int f = 0; f < frames; ++f) {
            if (v.position >= static_cast<double>(length)) {
                if (!v.loop) {
                    v.clip = nullptr;
                    break;
                }
                // Subtracting keeps the fraction, so the pitch holds across the wrap: 100.25 in a
                // clip of 100 goes on at 0.25.
                v.position -= static_cast<double>(length);
            }
            const std::size_t i = static_cast<std::size_t>(v.position);
            const float frac = static_cast<float>(v.position - static_cast<double>(i));
            // The last sample leans towards the first in a loop and towards silence in a one-shot,
            // so nothing past the clip is read.
            const float next = i + 1 < length ? s[i + 1] : (v.loop ? s[0] : 0.0f);
            const float sample = (s[i] + (next - s[i]) * frac) * v.gain;
            for (int c = 0; c < channels_; ++c) out[f * channels_ + c] += sample;
            v.position += v.step;
            if (v.fade != 0.0f) {
                v.gain += v.fade;
                if ((v.fade > 0.0f && v.gain >= v.target) || (v.fade < 0.0f && v.gain <= v.target)) {
                    // Repeated additions seldom land on the target exactly; setting it ends the
                    // fade at the precise value.
                    v.gain = v.target;
                    v.fade = 0.0f;
                }
            }
            if (v.loop && v.target == 0.0f && v.fade == 0.0f) {
                v.clip = nullptr;
                break;
            }
        }
    }
    limit(out, frames);
}

void Mixer::limit(float* out, int frames) {
    float gain = limiterGain_;
    for (int f = 0; f < frames; ++f) {
        float* frame = out + static_cast<std::size_t>(f) * channels_;
        float peak = 0.0f;
        for (int c = 0; c < channels_; ++c) peak = std::max(peak, std::abs(frame[c]));
        // Release comes before the ceiling test, so the rise cannot lift this frame over it. A
        // peak of 1.2 brings the gain to about 0.74 at once, for all channels alike, and
        // limiterGain_ carries it into the next call.
        gain += (1.0f - gain) * limiterRelease_;
        if (peak * gain > kCeiling) gain = kCeiling / peak;
        for (int c = 0; c < channels_; ++c) {
            // The product can land a rounding above the ceiling; it never passes it.
            frame[c] = std::clamp(frame[c] * gain, -kCeiling, kCeiling);
        }
    }
    limiterGain_ = gain;
}

// A one-shot that used its last sample at the very end of a mix still counts until the next one.
int Mixer::activeVoices() const {
    return static_cast<int>(std::count_if(voices_.begin(), voices_.end(), [](const Voice& v) { return v.clip != nullptr; }));
}

}  // namespace engine

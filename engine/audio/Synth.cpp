// Synth.cpp: oscillators, noise, envelopes, one-pole filters, the loop's crossfade and the level's ceiling.
#include "engine/audio/Synth.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace engine {

namespace {

constexpr double kTau = 6.283185307179586;
// Headroom, so that a sound played over another rarely reaches the mixer's clip.
constexpr float kCeiling = 0.9f;
// The part of a loop rendered past its end and faded into its start.
constexpr float kLoopSeamSeconds = 0.25f;

// Small, fast and the same on every platform (a standard distribution need not be).
struct Noise {
    std::uint32_t state = 0;
    float next() {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return static_cast<float>(state) / 2147483648.0f - 1.0f;
    }
};

std::uint32_t seedFor(const std::string& name, std::size_t layer) {
    std::uint32_t h = 2166136261u;  // FNV-1a
    for (const char c : name) h = (h ^ static_cast<unsigned char>(c)) * 16777619u;
    h = (h ^ static_cast<std::uint32_t>(layer)) * 16777619u;
    return h ? h : 1u;
}

// Coefficient of a one-pole low-pass at `hz`: the usual 1 - e^(-wT), by its
// close rational form, since std::sin is the only mathematical function the
// synthesiser calls (each more would be kilobytes of the browser's download).
float onePole(float hz, int sampleRate) {
    const double w = kTau * hz / sampleRate;
    return static_cast<float>(w / (1.0 + w));
}

// sin(x) and cos(x) from the one function.
double cosine(double x) { return std::sin(0.25 * kTau - x); }

// Adds one layer into `out` from its start sample on.
void renderLayer(const SoundLayer& layer, bool loop, std::uint32_t seed, int sampleRate, std::vector<float>& out) {
    const std::size_t start = static_cast<std::size_t>(layer.at * sampleRate + 0.5f);
    if (start >= out.size()) return;
    const std::size_t count = out.size() - start;
    const double rate = sampleRate;
    const double layerSeconds = std::max(layer.seconds(), 1.0f / sampleRate);
    const double glide = layer.toHz > 0.0f ? (layer.toHz - layer.hz) / (layerSeconds * rate) : 0.0;
    const double attackSamples = layer.attack * rate;
    const double holdEnd = (layer.attack + layer.hold) * rate;
    const double decaySamples = layer.decay * rate;
    const std::size_t end = loop ? count : std::min(count, static_cast<std::size_t>(std::ceil(layerSeconds * rate)));
    const float low = layer.lowpass > 0.0f ? onePole(layer.lowpass, sampleRate) : 1.0f;
    const float high = layer.highpass > 0.0f ? onePole(layer.highpass, sampleRate) : 0.0f;
    Noise noise{seed};
    double phase = 0.0, hz = layer.hz;
    // The tremolo's cosine turns by a fixed angle each sample: a rotation
    // costs two multiplications where std::sin would cost a call (and the
    // ambience is seconds of samples).
    const double turn = kTau * layer.tremoloHz / rate, turnCos = cosine(turn), turnSin = std::sin(turn);
    double tremoloCos = 1.0, tremoloSin = 0.0;
    float lowState = 0.0f, highState = 0.0f;
    for (std::size_t i = 0; i < end; ++i) {
        float envelope = 1.0f;
        if (!loop) {
            if (i < attackSamples) {
                envelope = static_cast<float>(i / attackSamples);
            } else if (i >= holdEnd) {
                const double left = decaySamples > 0.0 ? std::max(0.0, 1.0 - (static_cast<double>(i) - holdEnd) / decaySamples)
                                                       : 0.0;
                envelope = static_cast<float>(left * left * left);
            }
        }
        float x = 0.0f;
        switch (layer.wave) {
            case Wave::Sine: x = static_cast<float>(std::sin(kTau * phase)); break;
            case Wave::Triangle: x = static_cast<float>(4.0 * std::abs(phase - 0.5) - 1.0); break;
            case Wave::Square: x = phase < 0.5 ? 1.0f : -1.0f; break;
            case Wave::Saw: x = static_cast<float>(2.0 * phase - 1.0); break;
            case Wave::Noise: x = noise.next(); break;
        }
        phase += hz / rate;
        phase -= std::floor(phase);
        hz += glide;
        lowState += low * (x - lowState);
        x = lowState;
        if (high > 0.0f) {
            highState += high * (x - highState);
            x -= highState;
        }
        if (layer.tremoloDepth > 0.0f) {
            x *= static_cast<float>(1.0 - layer.tremoloDepth * 0.5 * (1.0 - tremoloCos));
            const double c = tremoloCos * turnCos - tremoloSin * turnSin;
            tremoloSin = tremoloSin * turnCos + tremoloCos * turnSin;
            tremoloCos = c;
        }
        out[start + i] += x * envelope * layer.gain;
    }
}

// Folds the part rendered past the end into the start with an equal-power
// crossfade: sample 0 is then the one that followed the last, so the wrap is seamless.
void closeLoop(std::vector<float>& samples, std::size_t length) {
    const std::size_t seam = samples.size() - length;
    for (std::size_t i = 0; i < seam; ++i) {
        const double w = (static_cast<double>(i) + 0.5) / static_cast<double>(seam);
        const double in = std::sin(0.25 * kTau * w), out = cosine(0.25 * kTau * w);
        samples[i] = static_cast<float>(samples[i] * in + samples[length + i] * out);
    }
    samples.resize(length);
}

}  // namespace

std::vector<float> synthesise(const SoundRecipe& recipe, int sampleRate) {
    const std::size_t length = static_cast<std::size_t>(std::ceil(recipe.length() * sampleRate));
    if (length == 0) return {};
    const std::size_t seam = recipe.loop ? std::min(length / 4, static_cast<std::size_t>(kLoopSeamSeconds * sampleRate)) : 0;
    std::vector<float> samples(length + seam, 0.0f);
    for (std::size_t i = 0; i < recipe.layers.size(); ++i) {
        renderLayer(recipe.layers[i], recipe.loop, seedFor(recipe.name, i), sampleRate, samples);
    }
    if (recipe.loop) closeLoop(samples, length);
    float peak = 0.0f;
    for (const float s : samples) peak = std::max(peak, std::abs(s * recipe.gain));
    const float scale = peak > kCeiling ? recipe.gain * kCeiling / peak : recipe.gain;
    for (float& s : samples) s *= scale;
    return samples;
}

}  // namespace engine

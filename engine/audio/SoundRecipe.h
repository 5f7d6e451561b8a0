// SoundRecipe.h: how each of the game's sounds is made (oscillators, noise, envelopes, filters), as a designer writes it.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class Wave { Sine, Triangle, Square, Saw, Noise };

// One voice of a sound: a wave (or noise) whose pitch glides from `hz` to
// `toHz` (in a straight line), shaped by a linear attack, a hold and a decay
// to silence, then filtered. Times are in seconds from the start of the sound.
struct SoundLayer {
    Wave wave = Wave::Sine;
    float hz = 440.0f;
    float toHz = 0.0f;  // 0: the pitch holds
    float at = 0.0f;
    float attack = 0.005f;
    float hold = 0.0f;
    float decay = 0.1f;  // to silence, along a cubic curve (quick at first, then a long tail)
    float gain = 1.0f;
    float lowpass = 0.0f;   // cut-off in Hz; 0: open
    float highpass = 0.0f;  // cut-off in Hz; 0: open
    float tremoloHz = 0.0f;
    float tremoloDepth = 0.0f;  // 0 to 1

    float seconds() const { return attack + hold + decay; }
    bool operator==(const SoundLayer&) const = default;
};

// A looping sound ignores its layers' envelopes: it sounds for `seconds` and
// its end runs into its start without a seam.
struct SoundRecipe {
    std::string name;
    float seconds = 0.0f;  // one-shots: 0 means as long as the layers last
    float gain = 1.0f;
    bool loop = false;
    std::vector<SoundLayer> layers;

    float length() const;
    bool operator==(const SoundRecipe&) const = default;
};

struct SoundBank {
    int sampleRate = 22050;
    std::vector<SoundRecipe> sounds;  // by name in alphabetical order; a sound's id is its index

    int indexOf(std::string_view name) const;
};

// Reads {"sampleRate": 22050, "sounds": {"tap": {"gain": 0.5, "layers": [{"wave": "sine", ...}]}, ...}}.
// Nullopt with `error` naming the sound and field when the text is not such a bank.
// (A std::string, as the scene reader's files are: each kind of input would
// bring a parser of its own into the browser's download.)
std::optional<SoundBank> readSoundBank(const std::string& text, std::string& error);

}  // namespace engine

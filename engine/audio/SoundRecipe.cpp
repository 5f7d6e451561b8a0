// SoundRecipe.cpp: reading a bank of recipes from JSON, refusing what would not sound.
#include "engine/audio/SoundRecipe.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

// The scene reader's JSON type: a second kind (the ordered one) would bring
// its own parser into the browser's download.
using Json = nlohmann::json;

// Thrown by the helpers below and caught in readSoundBank, which turns it into the caller's error
// text.
struct Refusal {
    std::string message;
};

// A short sound is a few seconds; anything near this is a typing slip that
// would cost the start-up a long render.
constexpr float kLongestSeconds = 30.0f;

// An absent key gives the fallback without a range check; a key that is present must hold a
// number, so null or "440" in quotes is refused. Both bounds are allowed.
float number(const Json& object, const char* key, float fallback, float low, float high, const std::string& where) {
    const auto it = object.find(key);
    if (it == object.end()) return fallback;
    if (!it->is_number()) throw Refusal{where + "." + key + ": expected a number"};
    const double value = it->get<double>();
    // Checked as a double, before narrowing: 1e300 is refused here instead of reaching the
    // conversion to float.
    if (!std::isfinite(value) || value < low || value > high) {
        // Every bound is a whole number; printing them so keeps float formatting out of the download.
        throw Refusal{where + "." + key + ": expected a number from " + std::to_string(static_cast<int>(low)) + " to " +
                      std::to_string(static_cast<int>(high))};
    }
    return static_cast<float>(value);
}

Wave waveNamed(const Json& layer, const std::string& where) {
    const auto it = layer.find("wave");
    if (it == layer.end()) return Wave::Sine;
    static constexpr std::pair<const char*, Wave> kWaves[] = {
        {"sine", Wave::Sine}, {"triangle", Wave::Triangle}, {"square", Wave::Square}, {"saw", Wave::Saw}, {"noise", Wave::Noise}};
    // A value that is not a string and a name not in the table end in the same refusal. Case
    // counts: "Sine" is refused.
    if (it->is_string()) {
        for (const auto& [name, wave] : kWaves) {
            if (it->get<std::string>() == name) return wave;
        }
    }
    throw Refusal{where + ".wave: expected one of sine, triangle, square, saw, noise"};
}

// Fallbacks that are not zero come from SoundLayer's own defaults, so an empty object reads as a
// 440 Hz sine lasting 0.105 s. The lower bound of toHz is 0, unlike that of hz, because 0 there
// means the pitch holds.
SoundLayer readLayer(const Json& v, const std::string& where) {
    if (!v.is_object()) throw Refusal{where + ": expected an object"};
    SoundLayer l;
    l.wave = waveNamed(v, where);
    l.hz = number(v, "hz", l.hz, 1.0f, 20000.0f, where);
    l.toHz = number(v, "toHz", 0.0f, 0.0f, 20000.0f, where);
    l.at = number(v, "at", l.at, 0.0f, kLongestSeconds, where);
    l.attack = number(v, "attack", l.attack, 0.0f, kLongestSeconds, where);
    l.hold = number(v, "hold", l.hold, 0.0f, kLongestSeconds, where);
    l.decay = number(v, "decay", l.decay, 0.0f, kLongestSeconds, where);
    l.gain = number(v, "gain", l.gain, 0.0f, 4.0f, where);
    l.lowpass = number(v, "lowpass", 0.0f, 0.0f, 20000.0f, where);
    l.highpass = number(v, "highpass", 0.0f, 0.0f, 20000.0f, where);
    l.tremoloHz = number(v, "tremoloHz", 0.0f, 0.0f, 100.0f, where);
    l.tremoloDepth = number(v, "tremoloDepth", 0.0f, 0.0f, 1.0f, where);
    return l;
}

}  // namespace

float SoundRecipe::length() const {
    // A one-shot with its own seconds keeps them, whether its layers end sooner or later.
    // Otherwise the latest end counts: a layer at 0.2 lasting 0.105 and one at 0 lasting 0.25 give
    // 0.305, and no layers give 0.
    if (loop || seconds > 0.0f) return seconds;
    float end = 0.0f;
    for (const SoundLayer& l : layers) end = std::max(end, l.at + l.seconds());
    return end;
}

// The index doubles as the id the mixer plays by; for -1 the mixer starts nothing.
int SoundBank::indexOf(std::string_view name) const {
    for (std::size_t i = 0; i < sounds.size(); ++i) {
        if (sounds[i].name == name) return static_cast<int>(i);
    }
    return -1;
}

std::optional<SoundBank> readSoundBank(const std::string& text, std::string& error) {
    try {
        const Json doc = Json::parse(text);
        if (!doc.is_object()) throw Refusal{"expected an object"};
        SoundBank bank;
        // A fraction is cut off: 44100.5 becomes 44100.
        bank.sampleRate = static_cast<int>(number(doc, "sampleRate", 22050.0f, 8000.0f, 96000.0f, "sampleRate"));
        const auto sounds = doc.find("sounds");
        if (sounds == doc.end() || !sounds->is_object()) throw Refusal{"sounds: expected an object of sounds by name"};
        // The library's default object type iterates in key order, which gives the bank its
        // alphabetical order whatever the order in the text: "tap" written before "drop" still
        // gets id 1, and "drop" id 0. A new name therefore shifts the ids of those after it.
        for (auto it = sounds->begin(); it != sounds->end(); ++it) {
            const std::string where = "sounds." + it.key();
            const Json& s = it.value();
            if (!s.is_object()) throw Refusal{where + ": expected an object"};
            SoundRecipe recipe;
            recipe.name = it.key();
            recipe.loop = s.value("loop", false);
            recipe.seconds = number(s, "seconds", 0.0f, 0.0f, kLongestSeconds, where);
            recipe.gain = number(s, "gain", 1.0f, 0.0f, 4.0f, where);
            // An absent seconds reads as 0, so a loop has to state its length; its layers' times
            // do not supply one.
            if (recipe.loop && recipe.seconds < 0.1f) throw Refusal{where + ".seconds: a loop needs at least 0.1 s"};
            const auto layers = s.find("layers");
            if (layers == s.end() || !layers->is_array() || layers->empty())
                throw Refusal{where + ".layers: expected a list of layers"};
            for (std::size_t i = 0; i < layers->size(); ++i) {
                recipe.layers.push_back(readLayer((*layers)[i], where + ".layers[" + std::to_string(i) + "]"));
            }
            // Each time is within the limit by itself, but their sum may not be: a layer at 20
            // with a decay of 15 ends past 35 s. This needs the layers, so it follows the loop
            // that reads them.
            if (recipe.length() > kLongestSeconds) throw Refusal{where + ": expected a sound of at most 30 s"};
            bank.sounds.push_back(std::move(recipe));
        }
        // The bank is handed over only once every sound has passed; a refusal part way drops the
        // sounds read so far, and error is written only on failure.
        return bank;
    } catch (const Refusal& r) {
        // Refusal has no base in common with the library's exceptions, so each kind needs its own
        // handler.
        error = r.message;
    } catch (const nlohmann::json::exception& e) {
        error = std::string("expected valid JSON (") + e.what() + ")";
    }
    return std::nullopt;
}

}  // namespace engine

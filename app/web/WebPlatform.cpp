// WebPlatform.cpp: the browser calls behind the platform, through small JavaScript functions.
#include "app/web/WebPlatform.h"

#include "engine/audio/Synth.h"
#include "engine/platform/UtcTimestamp.h"

#include <emscripten.h>
#include <emscripten/html5.h>

#include <chrono>
#include <cstdlib>

namespace raftline::web {

namespace {

// The page's JavaScript is laid out by hand: clang-format would split its operators.
// clang-format off
// Storage may be missing, or throw on every touch when the browser refuses it.
EM_JS(int, storageWorks, (), {
    try {
        const probe = "raftline.probe";
        // A real write is tried, since storage can be present and still refuse to store; the probe
        // key is removed again.
        window.localStorage.setItem(probe, "1");
        window.localStorage.removeItem(probe);
        return 1;
    } catch (e) {
        return 0;
    }
});

// The stored text as a malloc'd string, or null when nothing is stored.
EM_JS(char*, storageRead, (const char* key), {
    try {
        const value = window.localStorage.getItem(UTF8ToString(key));
        if (value === null) return 0;
        // lengthBytesUTF8 leaves out the terminating zero that stringToUTF8 writes, hence the
        // extra byte. The caller frees the block.
        const size = lengthBytesUTF8(value) + 1;
        const text = _malloc(size);
        stringToUTF8(value, text, size);
        return text;
    } catch (e) {
        return 0;
    }
});

// 1 when written; otherwise 0, with the browser's reason in the console.
EM_JS(int, storageWrite, (const char* key, const char* text, int length), {
    try {
        // The text comes from a string_view, which need not end in a zero, so its length travels
        // with it.
        window.localStorage.setItem(UTF8ToString(key), UTF8ToString(text, length));
        return 1;
    } catch (e) {
        console.warn("raftline: could not store the settings: " + e);
        return 0;
    }
});

// `kind` is 0 for plain lines, 1 for warnings, and anything else prints as an error.
EM_JS(void, consoleLine, (int kind, const char* text, int length), {
    const line = UTF8ToString(text, length);
    if (kind === 0) console.log(line); else if (kind === 1) console.warn(line); else console.error(line);
});

EM_JS(void, vibrate, (int milliseconds), {
    if (navigator.vibrate) navigator.vibrate(milliseconds);
});

// The page's player: it keeps its own copy of each sound's samples and plays
// them by number through Web Audio. Browsers keep a page silent until its
// player does something, so the audio starts at the first touch, click or
// key; it falls silent while the page is hidden, as the game pauses. The loop
// fades in and out rather than thump. Everything passes through one limiter, as
// the desktop's mixer does: cues that play together (rafts sailing off with the
// win cue) would otherwise sum past full scale and clip.
EM_JS(void, soundStart, (), {
    var s = Module.sound = {clips: [], asked: 0, loop: -1};
    var output = function() {
        var c = s.context;
        if (!s.limiter) {
            var l = s.limiter = c.createDynamicsCompressor();
            l.threshold.value = -3, l.knee.value = 0, l.ratio.value = 20, l.attack.value = 0.002, l.release.value = 0.25;
            l.connect(c.destination);
        }
        return s.limiter;
    };
    var source = function(id, to) {
        var clip = s.clips[id], c = s.context, node = c.createBufferSource();
        if (!clip.buffer) clip.buffer = c.createBuffer(1, clip.data.length, clip.rate), clip.buffer.getChannelData(0).set(clip.data);
        node.buffer = clip.buffer;
        node.connect(to || output());
        return node;
    };
    s.play = function(id, pitch) {
        if (++s.asked && s.context) {
            var node = source(id);
            node.playbackRate.value = pitch;
            node.start();
        }
    };
    s.setLoop = function(id) {
        var c = s.context, old = s.looping;
        s.loop = id;
        if (!c || (old && old.id == id)) return;
        if (old) old.fader.gain.setTargetAtTime(0, c.currentTime, 0.1), old.stop(c.currentTime + 1), s.looping = 0;
        if (id < 0) return;
        var fader = c.createGain(), node = s.looping = source(id, fader);
        fader.connect(output());
        fader.gain.value = 0;
        fader.gain.setTargetAtTime(1, c.currentTime, 0.2);
        node.loop = true;
        node.id = id;
        node.fader = fader;
        node.start();
    };
    var wake = function() {
        if (!s.context && window.AudioContext) s.context = new AudioContext();
        if (s.context && !document.hidden) s.context.resume(), s.setLoop(s.loop);
    };
    ['pointerdown', 'pointerup', 'touchend', 'keydown'].forEach(function(type) { addEventListener(type, wake, true); });
    document.addEventListener('visibilitychange', function() { s.context && (document.hidden ? s.context.suspend() : s.context.resume()); });
});
EM_JS(void, soundAdd, (int id, const float* samples, int length, int rate), {
    Module.sound.clips[id] = {data: HEAPF32.slice(samples >> 2, (samples >> 2) + length), rate: rate};
});
EM_JS(void, soundPlay, (int id, float pitch), { Module.sound.play(id, pitch); });
EM_JS(void, soundLoop, (int id), { Module.sound.setLoop(id); });
// clang-format on

// A soft impact: a short, light pulse.
constexpr int kSoftImpactMilliseconds = 12;

}  // namespace

// Storage is probed once, and the answer decides for the object's whole life whether settings go
// to the browser or to memory_.
WebPlatform::WebPlatform() : storageAvailable_(storageWorks() != 0) {
    // Creates Module.sound, which the other sound functions use, so it must come before them.
    soundStart();
    if (!storageAvailable_) {
        log(engine::LogLevel::Warning, "this browser refuses local storage; progress is kept only until the page closes");
    }
}

double WebPlatform::monotonicSeconds() { return emscripten_get_now() / 1000.0; }

std::string WebPlatform::utcTimestamp() { return engine::formatUtcTimestamp(std::chrono::system_clock::now()); }

// Gives nullopt when nothing has been stored yet; in memory mode that holds until the first write.
std::optional<std::string> WebPlatform::readSettingsText() {
    if (!storageAvailable_) return memory_;
    char* text = storageRead(kSettingsKey);
    if (!text) return std::nullopt;
    // Copied first, because the block from storageRead belongs to this function and is freed next.
    std::string value(text);
    std::free(text);
    return value;
}

// A failed browser write returns false with `error` set and doesn't switch to memory; `error` is
// left alone on success.
bool WebPlatform::writeSettingsText(std::string_view text, std::string& error) {
    if (!storageAvailable_) {
        memory_ = std::string(text);
        return true;
    }
    if (storageWrite(kSettingsKey, text.data(), static_cast<int>(text.size())) != 0) return true;
    error = "the browser refused to store them";
    return false;
}

std::string WebPlatform::settingsLocation() const {
    return storageAvailable_ ? std::string("local storage (") + kSettingsKey + ")" : "memory (storage refused)";
}

void WebPlatform::appendAnalyticsLine(std::string_view jsonLine) {
    const std::string line = "raftline analytics " + std::string(jsonLine);
    consoleLine(0, line.data(), static_cast<int>(line.size()));
}

void WebPlatform::playHaptic(engine::HapticPreset preset) {
    if (preset == engine::HapticPreset::SoftImpact) vibrate(kSoftImpactMilliseconds);
}

// Only the recipes are kept here. The bits are cleared because the ids now refer to the new bank,
// whose samples the page hasn't received.
void WebPlatform::prepareSounds(engine::SoundBank bank) {
    handedOver_ = 0;
    sounds_ = std::move(bank);
}

bool WebPlatform::handOver(int id) {
    // Ids index the bank directly, so a negative or too large one is turned away before any
    // lookup.
    if (id < 0 || id >= static_cast<int>(sounds_.sounds.size())) return false;
    const std::uint64_t bit = std::uint64_t{1} << (id % 64);
    if (!(handedOver_ & bit) || id >= 64) {
        const std::vector<float> samples = engine::synthesise(sounds_.sounds[static_cast<std::size_t>(id)], sounds_.sampleRate);
        // The vector dies at the end of this block, which is fine because soundAdd copies it.
        soundAdd(id, samples.data(), static_cast<int>(samples.size()), sounds_.sampleRate);
        handedOver_ |= bit;
    }
    return true;
}

void WebPlatform::playSound(int id, float pitch) {
    // An unknown id stops here, as the page would have no clip to play for it.
    if (handOver(id)) soundPlay(id, pitch);
}

void WebPlatform::setAmbience(int id) {
    // A negative id goes straight to the page and ends the loop. An id past the bank's end is
    // ignored, leaving the current loop running.
    if (id < 0 || handOver(id)) soundLoop(id);
}

void WebPlatform::log(engine::LogLevel level, std::string_view message) {
    const std::string line = std::string("raftline: ") + (level == engine::LogLevel::Warning ? "warning: " : "error: ") +
                             std::string(message);
    consoleLine(level == engine::LogLevel::Warning ? 1 : 2, line.data(), static_cast<int>(line.size()));
}

}  // namespace raftline::web

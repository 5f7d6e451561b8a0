// Platform.h: everything the game needs from the system, behind one interface that each front end implements.
#pragma once

#include "engine/core/Log.h"
#include "engine/audio/SoundRecipe.h"
#include "engine/platform/HapticPreset.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

// The engine never calls the system itself: clocks, storage, analytics, rumble
// and messages for people all pass through here, so a new front end (the
// browser) is a new implementation of this class, not a fork of the engine.
// MemoryPlatform is the one the engine ships for tests and tools.
class Platform {
public:
    virtual ~Platform() = default;

    // Seconds since some fixed moment; never goes back, whatever the wall clock does.
    virtual double monotonicSeconds() = 0;
    // The wall clock in UTC, as "2026-12-24T11:15:43Z".
    virtual std::string utcTimestamp() = 0;

    // The whole settings text as last written; nullopt when nothing has been stored yet.
    virtual std::optional<std::string> readSettingsText() = 0;
    // Replaces the stored text whole: afterwards the old text or the new one is
    // stored, never a mix. False with `error` saying why; the old text then stays.
    virtual bool writeSettingsText(std::string_view text, std::string& error) = 0;
    // What became of a text handed to storeSettingsText: stored, or not with
    // `error` saying why (the old text then stays).
    using SettingsStored = std::function<void(bool stored, const std::string& error)>;
    // Stores the text as writeSettingsText does, without making the caller wait
    // where storage is slow: a platform that syncs a disk may write on a thread
    // of its own and call `done` from there. A text handed over while an older
    // one still waits replaces it, and only the newer one's `done` is called:
    // each text is whole, so the newest says all. By default it is written at once.
    virtual void storeSettingsText(std::string text, SettingsStored done) {
        std::string error;
        const bool stored = writeSettingsText(text, error);
        done(stored, error);
    }
    // Returns once every text handed to storeSettingsText is stored (or has
    // failed) and its `done` has returned.
    virtual void finishStoringSettings() {}

    // Where the settings live, for messages (a file's path).
    virtual std::string settingsLocation() const = 0;

    // One analytics report as a JSON object on one line (no line break).
    virtual void appendAnalyticsLine(std::string_view jsonLine) = 0;

    virtual void playHaptic(HapticPreset preset) = 0;

    // Sound is optional: a platform with no speaker keeps these silent defaults.
    // The recipes of every sound the game may ask for, handed over once before
    // the first request; when and where the platform makes its samples is its
    // own choice (they must not hold up a frame). A sound's id is its index.
    virtual void prepareSounds(SoundBank bank) { (void)bank; }
    virtual void playSound(int id, float pitch) {
        (void)id;
        (void)pitch;
    }
    // The one sound that loops from now on (the water); -1 for silence.
    virtual void setAmbience(int id) { (void)id; }

    virtual void log(LogLevel level, std::string_view message) = 0;
};

}  // namespace engine

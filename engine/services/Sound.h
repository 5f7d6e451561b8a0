// Sound.h: sounds by name, counted and played through the platform.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Platform;

// A sound's id is its place in the list of names the platform was given
// (the bank's order). Every request is counted, so tests can read what the
// game asked for; it is played when a platform is attached, never when the
// world runs on its own.
class Sound {
public:
    void setNames(std::vector<std::string> names);
    // -1 when no sound has that name; playing -1 does nothing.
    int idOf(std::string_view name) const;

    // `pitch` 1 plays the sound as made; 2 an octave higher (and twice as fast).
    void play(int id, float pitch = 1.0f);
    // One looping sound at a time; -1 for none.
    void setAmbience(int id);
    int ambience() const { return ambience_; }

    int playCount(int id) const;
    int playCount(std::string_view name) const { return playCount(idOf(name)); }
    int totalPlayCount() const;

    // Not owned; nullptr detaches it.
    void setPlatform(Platform* platform) { platform_ = platform; }

private:
    std::vector<std::string> names_;
    std::vector<int> counts_;
    int ambience_ = -1;
    Platform* platform_ = nullptr;
};

}  // namespace engine

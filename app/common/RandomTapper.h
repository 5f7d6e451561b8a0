// RandomTapper.h: a player that knows no plan: once play settles, it taps one of the rafts nothing covers, chosen at random.
#pragma once

#include "engine/core/Random.h"
#include "engine/core/Math.h"
#include "engine/input/Input.h"

#include <cstdint>

namespace engine {
class World;
}

namespace raftline {

// Taps through the real input path, like a finger, and only once nothing
// moves (the moments at which settled play taps), so every state it passes
// through is one the hint and the level checker reason about. Seeded: the same
// seed taps the same way against the same game. While `paused` it taps nothing.
class RandomTapper final : public engine::InputSource {
public:
    RandomTapper(engine::World& world, std::int32_t seed) : world_(world), random_(seed) {}

    void feed(std::int64_t frame, engine::Input& input) override;
    void setPaused(bool paused) { paused_ = paused; }
    // Wait this many frames of settled play before each tap (none unless told),
    // as a person looks before tapping.
    void setFramesToLook(int frames) { framesToLook_ = frames; }
    int taps() const { return taps_; }
    // A press is held, its release due in the next frame.
    bool pressing() const { return releasePending_; }

private:
    engine::World& world_;
    engine::Random random_;
    bool releasePending_ = false;
    bool paused_ = false;
    int framesToLook_ = 0;
    int settledFrames_ = 0;
    engine::Vec2 point_{0.0f};
    int taps_ = 0;
};

}  // namespace raftline

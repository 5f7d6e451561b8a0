// ChaosTapper.h: a player made of noise: taps in most frames at rafts (covered or not), docks, customers, water and buttons (tests).
#pragma once

#include "engine/core/MathTypes.h"
#include "engine/core/Random.h"

#include <glm/vec2.hpp>

#include <cstdint>

namespace engine {
class World;
}

namespace testing_support {

// Pushes its taps as a front end would, before each frame, so a recorded run
// holds them. Seeded: the same seed taps the same way against the same game.
class ChaosTapper {
public:
    explicit ChaosTapper(std::int32_t seed) : random_(seed) {}

    // Called before each frame; returns true when it pressed in this one.
    bool beforeFrame(engine::World& world);

private:
    engine::Vec2 screenOf(engine::World& world, const engine::Vec3& position);
    engine::Vec2 randomPoint(engine::World& world);
    engine::Vec2 pick(engine::World& world);

    // Every choice draws from this one sequence, so adding or removing a draw changes all later
    // taps for the same seed.
    engine::Random random_;
    engine::Vec2 point_{0.0f};
    bool held_ = false;
};

}  // namespace testing_support

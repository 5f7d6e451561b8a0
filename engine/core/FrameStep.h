// FrameStep.h: the one fixed step of game time that headless runs, screenshots, tests and benchmarks advance by.
#pragma once

namespace engine {

// 1/60 s: a common phone display's refresh, so a fixed-step run sees frames as
// a player's phone shows them, and whole numbers of steps make round seconds
// often enough for timings in tests to read plainly.
inline constexpr float kFixedStep = 1.0f / 60.0f;

}  // namespace engine

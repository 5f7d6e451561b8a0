// FrameStep.h: the one fixed step of game time that headless runs, screenshots, tests and benchmarks advance by.
#pragma once

namespace engine {

// 1/60 s: the game's frame-rate target, so a fixed-step run sees the same
// frames a phone at its target shows.
inline constexpr float kFixedStep = 1.0f / 60.0f;

}  // namespace engine

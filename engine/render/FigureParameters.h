// FigureParameters.h: the Animator parameters a figure's game code sets and its pose reads.
#pragma once

#include <cstdint>
#include <string_view>

namespace engine::figure {

// A bool: gliding along the queue.
inline constexpr std::string_view kIsMoving = "isMoving";
// An integer, one of State.
inline constexpr std::string_view kState = "state";

enum class State : std::int32_t { Standing = 0, Jumping = 1, Seated = 2 };

constexpr std::int32_t valueOf(State state) { return static_cast<std::int32_t>(state); }

}  // namespace engine::figure

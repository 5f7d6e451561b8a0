// HeadlessLevelCheck.h: plays a scene folder headless with the built-in player and names the first rule of play it breaks.
#pragma once

#include "engine/scene/SceneLibrary.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace fuzzing {

// The real game (start-up, boot, level) on the fixed step, in memory, with the
// greedy autoplayer tapping and Next or Retry after each result. After every
// frame the level's invariants must hold, and a level must never stand still:
// nothing in flight, no tap that would move anything, neither won nor lost,
// for longer than the loss screen's delay.
class HeadlessLevelCheck {
public:
    struct Outcome {
        bool accepted = false;        // the game started on this data
        std::string refusal;          // why not, when it did not
        std::optional<std::string> finding;  // the broken rule, with the game time and the level's state
        int frames = 0;
    };

    static constexpr double kStandStillSeconds = 1.0;  // longer than the loss screen's delay
    // Taps open once every raft has grown in: a tenth of a second a raft, and half a second.
    static constexpr double kIntroSeconds = 3.0;

    static Outcome play(std::vector<engine::DataFile> files, std::int32_t level, std::uint64_t seed, double seconds);
};

}  // namespace fuzzing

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
        bool accepted = false;               // the game started on this data, and did not refuse the level it played
        std::string refusal;                 // why not, when it did not (as the data was read, or as a level's taps opened)
        std::optional<std::string> finding;  // the broken rule, with the game time and the level's state
        int frames = 0;
        // With playToTheEnd: the first level played reached its result (won or lost).
        bool ended = false;
    };

    static constexpr double kStandStillSeconds = 1.0;  // longer than the loss screen's delay
    // Taps open once every raft has grown in: a tenth of a second a raft, and half a second.
    static constexpr double kIntroSeconds = 3.0;
    // A level's time: far more than the built-in player needs to win or lose
    // any level a designer builds (the longest of levels 1 to 60 takes it ten
    // seconds), counted from the level's start, by the rafts it has when its taps open.
    static constexpr double kLevelSeconds = 60.0;
    static constexpr double kSecondsPerRaft = 5.0;

    static Outcome play(std::vector<engine::DataFile> files, std::int32_t level, std::uint64_t seed, double seconds);
    // Plays until the first level's result, a refusal, a finding, or the level's
    // time (none started within kLevelSeconds counts as a level that never ends).
    static Outcome playToTheEnd(std::vector<engine::DataFile> files, std::int32_t level, std::uint64_t seed);

private:
    static Outcome run(std::vector<engine::DataFile> files, std::int32_t level, std::uint64_t seed, double seconds,
                       bool toTheEnd);
};

}  // namespace fuzzing

// HintStates.h: the states a random tapper reaches, each checked against the notice, and the hints alone followed from them (tests, reliability).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace testing_support {

// One settled state a random tapper met: after how many taps, what the
// solver says of it (worked out afresh), and whether the "no way to win"
// notice was showing once the game had had a frame to look.
struct TappedState {
    int taps = 0;
    bool known = false;
    bool winnable = false;
    bool lost = false;  // every dock full: the level is lost in the next frame
    bool noticeShown = false;
};

// Plays `level` (queue shuffle `shuffleSeed`) with a random tapper seeded
// `tapperSeed` to the end, headless and in memory, and returns each settled
// state met in order. The scenes are the built-in ones, or a folder's.
std::vector<TappedState> statesOfRandomPlay(std::int32_t level, std::int32_t tapperSeed, std::uint64_t shuffleSeed,
                                            const std::string& scenesDir = "");

// The same game up to the state after `taps` random taps, then the hints
// alone (Autoplay's hint style: press the hint button, tap where the hand
// points): true when the level is won; false with `why` when it is lost, a
// hint finds no way to win, or the level does not end.
bool hintsAloneWinFrom(std::int32_t level, std::int32_t tapperSeed, std::uint64_t shuffleSeed, int taps, std::string& why);

}  // namespace testing_support

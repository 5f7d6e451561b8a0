// Walkthrough.h: one level and queue told tap by tap along a winning line: what the player sees, which taps still win, which lose.
#pragma once

#include "Scripts/Core/Play/LevelModel.h"

#include <string>
#include <vector>

namespace raftline::levels {

// Follows a winning line under settled play: at each choice the winning tap
// after which most choices that can lose are still to come (the line that asks
// the most of a player). Before each tap it says what the player sees (the
// queue's next customers, a hidden one as "?", and the docks), then every raft
// that may be tapped: whether some order still wins after it and, if so, a
// random tapper's chance from there. A choice where some tap loses is marked
// critical: those are the choices that ask for thought.
class Walkthrough {
public:
    // `hidden`: for each customer, whether it shows "?" until it reaches the
    // head (empty: none hidden). False with `error` when the level cannot be won
    // with this queue or lies beyond the solver's limits.
    static bool tell(const LevelModel& model, const std::vector<engine::Color>& queue, const std::vector<bool>& hidden,
                     std::string& text, std::string& error);
};

// A palette colour by name ("pink"); the cyans, which board each other, are both "cyan".
std::string colorName(const engine::Color& color);

}  // namespace raftline::levels

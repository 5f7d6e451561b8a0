// SceneValidator.h: the scene expectations the game relies on without checking them, each failure naming its file and object.
#pragma once

#include <string>
#include <vector>

namespace raftline::levels {

// Reads the data as the game does (a refusal is `error`), builds the level
// scene without running it, and checks: each fixed queue's hidden list reads
// and its colour string names palette colours; the layouts and templates the
// random stage can draw exist, and the templates it colours have a negative
// selectedColor; each dock's own renderer is found before a docked raft's;
// only rafts lie under raft parents; at least 19 stages; four tutorials. Then
// it plays the first level of every stage that some level plays, and random
// levels until each layout has been drawn, to the moment their taps open, and
// reports every raft that the game's start check finds out of a tap's reach.
class SceneValidator {
public:
    // `problems` gets one line per broken expectation; false (with `error`) when
    // the data cannot be read at all.
    static bool validate(const std::string& scenesDir, std::vector<std::string>& problems, std::string& error);
};

}  // namespace raftline::levels

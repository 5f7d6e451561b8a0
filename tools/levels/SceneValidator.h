// SceneValidator.h: the scene expectations the game relies on without checking them, each failure naming its file and object.
#pragma once

#include <string>
#include <vector>

namespace raftline::levels {

// Builds the level scene from the data, as the game does but without running
// it, and checks: each fixed queue's colour string supplies exactly the
// customers of each colour that its stage's seats need (and its hidden list
// reads); the layouts and templates the random stage can draw exist, and the
// templates it colours have a negative selectedColor; each dock's own renderer
// is found before a docked raft's; only rafts lie under raft parents; at least
// 19 stages; four tutorials.
class SceneValidator {
public:
    // `problems` gets one line per broken expectation; false (with `error`) when
    // the data cannot be read at all.
    static bool validate(const std::string& scenesDir, std::vector<std::string>& problems, std::string& error);
};

}  // namespace raftline::levels

// BuiltInScenes.h: the game's built-in scene data, read and checked once per test process (tests).
#pragma once

#include "engine/scene/SceneLibrary.h"

#include <vector>

namespace testing_support {

// Checking the whole built-in data takes longer than most tests do, and a
// suite starts games by the hundred: they all build from this one library,
// which nothing changes once it is read. Tests of the reading itself, and of
// broken folders, read their own.
const engine::SceneLibrary& builtInScenes();

// The built-in templates of the game's pieces (rafts, docks, customers), not
// the stages or scenes: what a scene made by a test places.
std::vector<engine::DataFile> builtInPieceTemplates();

}  // namespace testing_support

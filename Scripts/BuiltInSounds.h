// BuiltInSounds.h: the recipes of Sounds/Sounds.json, compiled into the binary as a table (made at build time).
#pragma once

#include "engine/audio/SoundRecipe.h"

namespace raftline {

// Every sound the game plays, as the recipe file describes it.
engine::SoundBank builtInSoundBank();

}  // namespace raftline

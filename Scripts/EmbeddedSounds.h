// EmbeddedSounds.h: the sound recipes under Sounds/, compiled into the binary.
#pragma once

#include "Scripts/EmbeddedScenes.h"

namespace raftline {

// Each entry as the scenes' table has it: the path relative to Sounds/.
extern const EmbeddedFile kEmbeddedSounds[];

}  // namespace raftline

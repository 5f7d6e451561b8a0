// GameComponents.h: registers the game's behaviours for scene data.
#pragma once

#include "engine/scene/ComponentRegistry.h"

namespace raftline {

void registerGameComponents(engine::ComponentRegistry& registry);

}  // namespace raftline

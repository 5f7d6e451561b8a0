// AllComponents.h: every component type that scene data may name, the engine's and the game's, in one registry.
#pragma once

#include "Scripts/GameComponents.h"

namespace engine {
class ComponentRegistry;
}

namespace raftline {

void registerAllComponents(engine::ComponentRegistry& registry, ReadFor use = ReadFor::Playing);

}  // namespace raftline

// GameComponents.h: registers the game's behaviours for scene data.
#pragma once

namespace engine {
class ComponentRegistry;
}

namespace raftline {

void registerGameComponents(engine::ComponentRegistry& registry);

}  // namespace raftline

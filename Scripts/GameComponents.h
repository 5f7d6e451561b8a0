// GameComponents.h: registers the game's behaviours for scene data.
#pragma once

namespace engine {
class ComponentRegistry;
}

namespace raftline {

// What the scene data is read for. To play it, its scene list must lead from
// the first scene to a level, whose scenes hold rafts and customers only where
// the game keeps them (LevelDataRules::ScenesLeadToALevel). A tool that draws a
// picture from the game's templates (the icons) reads a scene of its own, which
// is no level: for it the list is read as it is.
enum class ReadFor { Playing, Pictures };

void registerGameComponents(engine::ComponentRegistry& registry, ReadFor use = ReadFor::Playing);

}  // namespace raftline

// LevelComponents.h: the level's shared components, on the main camera's object, reached through one typed lookup.
#pragma once

#include <string>

namespace engine {
class World;
}

namespace raftline {

// GameManager, DockManager, Player and CustomerSpawner sit on the main
// camera's object of the level scene, with the level's outlook (LevelOutlook)
// and its "no way to win" notice (UnwinnableNotice), and everything else reaches
// them there.
// Outside a level scene (the start-up and boot scenes, a test's own scene
// without one) there is none, and the game's own code skips what needs them.
// Only those six are offered: another type does not link.
template <class T>
T* levelComponent(const engine::World& world);

// The same for code that cannot go on without it (the built-in players, the
// level reader, tools): none, with `missing` saying what is missing ("no
// object is tagged MainCamera" or "the main camera's object carries no
// DockManager").
template <class T>
T* levelComponent(const engine::World& world, std::string& missing);

}  // namespace raftline

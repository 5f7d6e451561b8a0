// DevMenu.cpp: the developer panel follows the world's developer mode when the menu wakes.
#include "Scripts/UI/DevMenu.h"

#include "engine/core/GameObject.h"
#include "engine/core/World.h"

namespace raftline {

void DevMenu::awake() {
    if (panel) panel->setActive(world().developerMode());
}

}  // namespace raftline

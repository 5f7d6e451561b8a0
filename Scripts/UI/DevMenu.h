// DevMenu.h: shows the developer panel (the level field) only in developer mode (--dev).
#pragma once

#include "engine/core/Component.h"
#include "engine/core/World.h"
#include "engine/core/GameObject.h"

namespace raftline {

class DevMenu : public engine::Component {
public:
    engine::GameObject* panel = nullptr;

protected:
    void awake() override {
        if (panel) panel->setActive(world().developerMode());
    }
};

}  // namespace raftline

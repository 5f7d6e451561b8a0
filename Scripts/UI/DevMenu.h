// DevMenu.h: shows the developer panel (the level field) only in developer mode (--dev).
#pragma once

#include "engine/core/Component.h"

namespace engine {
class GameObject;
}

namespace raftline {

class DevMenu : public engine::Component {
public:
    engine::GameObject* panel = nullptr;

protected:
    void awake() override;
};

}  // namespace raftline

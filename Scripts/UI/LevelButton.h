// LevelButton.h: one level's button on the level map: its number, and whether it is won or the current one.
#pragma once

#include "engine/core/Component.h"

#include <cstdint>

namespace engine {
class GameObject;
class Text;
}  // namespace engine

namespace raftline {

// Sits on the root of the map's button template, beside its Button. The map
// reuses a few rows of buttons for however many levels there are, so one
// button shows whichever level its place in view holds.
class LevelButton final : public engine::Component {
public:
    engine::Text* label = nullptr;
    engine::GameObject* wonMark = nullptr;
    engine::GameObject* currentMark = nullptr;

    void ShowLevel(std::int32_t level, bool won, bool current);
    std::int32_t level() const { return level_; }

private:
    std::int32_t level_ = 0;
};

}  // namespace raftline

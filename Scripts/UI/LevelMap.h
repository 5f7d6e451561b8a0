// LevelMap.h: the "Levels" screen: every level from 1 to the highest reached, in rows; a tap plays that level.
#pragma once

#include "engine/core/Component.h"

#include <cstdint>
#include <string>
#include <vector>

namespace engine {
class GameObject;
class ScrollArea;
class Template;
}  // namespace engine

namespace raftline {

class LevelButton;

// The map scene's behaviour. `area` is the scrolling window (a ScrollArea on a
// masked rectangle); `rows` a rectangle over it, top-anchored, under which the
// map places buttons made from `buttonTemplate` (a LevelButton with a Button).
// Only the rows in view have buttons, reused as the list scrolls, so the map
// costs the same at level 5 as at level 50,000. Levels won (up to the best)
// and the current one (the level the level scene plays) are marked; the map
// opens with the current one's row in view.
//
// A tap on a level chooses it (LevelProgress) and opens the level scene,
// which plays it; Back, and Escape, open the level scene on the level that was
// being played. Either way the level starts afresh.
class LevelMap final : public engine::Component {
public:
    engine::ScrollArea* area = nullptr;
    engine::GameObject* rows = nullptr;
    const engine::Template* buttonTemplate = nullptr;
    std::int32_t columns = 5;
    float cellSize = 84.0f;
    float spacing = 16.0f;
    std::string levelScene = "Level";

    void Back();
    void Play(std::int32_t level);

    std::int32_t highest() const { return highest_; }
    std::int32_t current() const { return current_; }
    // The buttons made so far: the rows in view and one more.
    const std::vector<LevelButton*>& buttons() const { return buttons_; }

protected:
    void start() override;
    void update() override;

private:
    void layOut();
    void openLevelScene();
    double pitch() const { return static_cast<double>(cellSize) + static_cast<double>(spacing); }
    std::int64_t rowCount() const;

    std::int32_t highest_ = 1;
    std::int32_t current_ = 1;
    std::int32_t best_ = 0;
    std::vector<LevelButton*> buttons_;
    bool leaving_ = false;
    double laidOutOffset_ = -1.0;
    float laidOutHeight_ = -1.0f;
};

}  // namespace raftline

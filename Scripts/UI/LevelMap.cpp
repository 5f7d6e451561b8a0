// LevelMap.cpp: the map's extent, its reused rows of buttons placed from the scroll offset, and leaving it.
#include "Scripts/UI/LevelMap.h"

#include "Scripts/Core/GameEvents.h"
#include "Scripts/Managers/LevelProgress.h"
#include "Scripts/UI/LevelButton.h"
#include "Scripts/UI/SceneLink.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/core/EventHub.h"
#include "engine/input/Input.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Controls.h"
#include "engine/ui/ScrollArea.h"

#include <algorithm>
#include <cmath>

namespace raftline {

std::int64_t LevelMap::rowCount() const {
    const std::int64_t perRow = std::max<std::int32_t>(1, columns);
    return (static_cast<std::int64_t>(highest_) + perRow - 1) / perRow;
}

void LevelMap::start() {
    highest_ = LevelProgress::HighestReached(world());
    current_ = std::clamp(LevelProgress::LevelToPlay(world()), 1, highest_);
    best_ = LevelProgress::BestLevel(world());
    if (area) {
        // The rows, a margin of one spacing above the first and below the last.
        area->setContentHeight(static_cast<double>(rowCount()) * pitch() + static_cast<double>(spacing));
        const auto* rect = area->gameObject().getComponent<engine::RectTransform>();
        const double height = rect ? static_cast<double>(rect->size().y) : 0.0;
        const double currentRow = static_cast<double>((current_ - 1) / std::max<std::int32_t>(1, columns));
        area->setOffset(currentRow * pitch() + pitch() / 2.0 - height / 2.0);
    }
    world().events().publish(LevelMapShown{highest_, current_});
    layOut();
}

void LevelMap::update() {
    if (world().input().keyWentDown(engine::Key::Escape)) {
        Back();
        return;
    }
    layOut();
}

// Places the rows in view: the first whose bottom is below the top of the
// area, then one per pitch until past its bottom. A button whose place holds
// no level (past the highest) is hidden.
void LevelMap::layOut() {
    if (!area || !rows || !buttonTemplate || leaving_) return;
    const auto* areaRect = area->gameObject().getComponent<engine::RectTransform>();
    if (!areaRect) return;
    const float height = areaRect->size().y;
    const double offset = area->offset();
    if (offset == laidOutOffset_ && height == laidOutHeight_) return;
    laidOutOffset_ = offset;
    laidOutHeight_ = height;

    const std::int32_t perRow = std::max<std::int32_t>(1, columns);
    const auto rowsInView = static_cast<std::int64_t>(std::ceil(static_cast<double>(height) / pitch())) + 1;
    while (static_cast<std::int64_t>(buttons_.size()) < rowsInView * perRow) {
        engine::GameObject& made = world().instantiate(*buttonTemplate, rows);
        auto* button = made.getComponent<LevelButton>();
        if (!button) {
            engine::logWarning("the level map's button template has no LevelButton");
            buttonTemplate = nullptr;
            return;
        }
        if (auto* control = made.getComponent<engine::Button>()) {
            control->addClickListener([this, button] { Play(button->level()); });
        }
        buttons_.push_back(button);
    }

    const auto firstRow = static_cast<std::int64_t>(std::floor(std::max(0.0, offset - static_cast<double>(spacing)) / pitch()));
    for (std::size_t i = 0; i < buttons_.size(); ++i) {
        LevelButton& button = *buttons_[i];
        const std::int64_t row = firstRow + static_cast<std::int64_t>(i) / perRow;
        const std::int32_t column = static_cast<std::int32_t>(i % static_cast<std::size_t>(perRow));
        const std::int64_t level = row * perRow + column + 1;
        const bool shown = row < rowCount() && level <= highest_;
        if (button.gameObject().activeSelf() != shown) button.gameObject().setActive(shown);
        if (!shown) continue;
        button.ShowLevel(static_cast<std::int32_t>(level), level <= best_, level == current_);
        // From the top of the content: a spacing, then a pitch per row; the
        // offset is taken off in double precision, so far rows stay exact.
        const double top = static_cast<double>(spacing) + static_cast<double>(row) * pitch() - offset;
        const float x = (static_cast<float>(column) - static_cast<float>(perRow - 1) / 2.0f) * static_cast<float>(pitch());
        if (auto* rect = button.gameObject().getComponent<engine::RectTransform>()) {
            rect->setAnchoredPosition({x, -static_cast<float>(top) - cellSize / 2.0f});
        }
    }
}

void LevelMap::Play(std::int32_t level) {
    if (leaving_ || level < 1 || level > highest_) return;
    LevelProgress::Choose(world(), level);
    world().events().publish(LevelChosen{level});
    openLevelScene();
}

void LevelMap::Back() {
    if (!leaving_) openLevelScene();
}

void LevelMap::openLevelScene() {
    leaving_ = true;
    if (!openSceneNamed(world(), levelScene)) {
        engine::logWarning("the build list holds no scene \"" + levelScene + "\"");
        leaving_ = false;
    }
}

}  // namespace raftline

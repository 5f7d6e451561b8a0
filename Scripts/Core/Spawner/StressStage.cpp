// StressStage.cpp: the layered layout and the build of a stress stage.
#include "Scripts/Core/Spawner/StressStage.h"

#include "Scripts/ColorChanger.h"
#include "Scripts/Core/Raft.h"
#include "Scripts/Core/Rules.h"
#include "engine/core/World.h"
#include "engine/core/Random.h"

#include <algorithm>

namespace raftline {

std::vector<StressStage::Cell> StressStage::Layout(std::int32_t rafts, std::int32_t columns, std::int32_t layers) {
    std::vector<Cell> cells;
    if (rafts <= 0 || columns <= 0 || layers <= 0) return cells;
    const auto capacity = [&](std::int64_t rows) {
        std::int64_t total = 0;
        for (std::int64_t k = 0; k < layers; ++k)
            total += std::max<std::int64_t>(0, columns - k) * std::max<std::int64_t>(0, rows - k);
        return total;
    };
    std::int64_t rows = 1;
    while (capacity(rows) < rafts) ++rows;
    cells.reserve(static_cast<std::size_t>(rafts));
    for (int k = 0; k < layers && static_cast<std::int32_t>(cells.size()) < rafts; ++k) {
        for (int r = 0; r < rows - k && static_cast<std::int32_t>(cells.size()) < rafts; ++r) {
            for (int c = 0; c < columns - k && static_cast<std::int32_t>(cells.size()) < rafts; ++c) cells.push_back({k, c, r});
        }
    }
    return cells;
}

void StressStage::Build() {
    if (!RaftParentObj || RaftTemplates.empty()) return;  // the data validator refuses such a stage
    engine::Random& random = world().random();
    const std::vector<Cell> cells = Layout(rafts, columns, layers);
    const std::int32_t groupSize = std::max(1, rules::groupSizeFor(rulesOfLevel));
    const std::int32_t palette = std::clamp(colors, 1, ColorChanger::kPaletteSize);
    int bottomRows = 0;
    for (const Cell& cell : cells) bottomRows = std::max(bottomRows, cell.layer == 0 ? cell.row + 1 : 0);
    // Centred on the raft parent.
    const engine::Vec3 origin = RaftParentObj->transform().position() -
                                engine::Vec3(static_cast<float>(columns - 1) * cellWidth, 0.0f,
                                             static_cast<float>(bottomRows - 1) * cellDepth) *
                                    (0.5f * raftScale);
    for (std::size_t i = 0; i < cells.size(); ++i) {
        const Cell& cell = cells[i];
        const std::int32_t t = random.range(0, static_cast<std::int32_t>(RaftTemplates.size()));
        const engine::Template* tmpl = RaftTemplates[static_cast<std::size_t>(t)];
        if (!tmpl) continue;
        // Made under the raft parent, so that the raft registers it with the dock manager.
        engine::GameObject& raft = world().instantiate(*tmpl, RaftParentObj);
        raft.setName("Raft " + std::to_string(i + 1));
        if (ColorChanger* changer = raft.getComponent<ColorChanger>()) {
            // One colour per shuffle group, the next group another: the queue is
            // then a run of colours that a player who sends the rafts in the
            // queue's order always finds docked (no customer takes a seat
            // another group's customer needs).
            const std::int32_t group = (static_cast<std::int32_t>(cells.size()) - 1 - static_cast<std::int32_t>(i)) / groupSize;
            changer->color = ColorChanger::Palette()[static_cast<std::size_t>(group % palette)];
            changer->ChangeColor(false);
        }
        const float half = 0.5f * static_cast<float>(cell.layer);
        const engine::Vec3 offset(static_cast<float>(cell.column) * cellWidth + half * cellWidth,
                                  static_cast<float>(cell.layer) * layerHeight,
                                  static_cast<float>(cell.row) * cellDepth + half * cellDepth);
        raft.transform().setPosition(origin + offset * raftScale);
        // The raft waits unseen until the intro grows it to the size it had when
        // it woke, which the stage's scale changes.
        if (Raft* floater = raft.getComponent<Raft>()) {
            floater->tempScale *= raftScale;
        } else {
            raft.transform().setLocalScale(raft.transform().localScale() * raftScale);
        }
    }
}

}  // namespace raftline

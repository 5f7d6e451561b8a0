// RaftSpawnerRandom.cpp: the layout draw, the slot loop and the bar raft's quarter turn.
#include "Scripts/Core/Spawner/RaftSpawnerRandom.h"

#include "Scripts/ColorChanger.h"
#include "Scripts/Core/DockManager.h"
#include "Scripts/Core/LevelComponents.h"
#include "Scripts/Managers/GameManager.h"
#include "engine/core/World.h"
#include "engine/core/Random.h"

#include <algorithm>

namespace raftline {

namespace {

// Three colours, and one more for every five levels.
constexpr float kLevelsPerColor = 5.0f;
constexpr float kFewestColors = 3.0f;
// A bar raft lies across its slot.
constexpr float kBarTurnDegrees = 90.0f;

}  // namespace

std::int32_t RaftSpawnerRandom::ColorCount(std::int32_t level) {
    // The cut drops the fraction: level 4 gives 3.8 and so 3 colours, level 5 gives 4.0 and so 4.
    return static_cast<std::int32_t>(static_cast<float>(level) / kLevelsPerColor + kFewestColors);
}

void RaftSpawnerRandom::InitialiseStage(std::int32_t maxInitialise) {
    GameManager* gameManager = levelComponent<GameManager>(world());
    // Without a game manager the stage builds as level 1, which means three colours.
    const std::int32_t level = gameManager ? gameManager->GetCurrentLevel() : 1;
    engine::Random& random = world().random();

    // The smaller bound wins: a maxInitialise of 4 with ten layouts leaves indices 0 to 2 to draw
    // from, and a large one stops at the list's end.
    const std::int32_t layouts = std::min<std::int32_t>(maxInitialise - 1,
                                                        static_cast<std::int32_t>(SpawnerReferenceTransforms.size()));
    const std::int32_t layout = random.range(0, layouts);
    // With no layout to index, the build ends before the dock manager is given its raft parent.
    if (layout < 0 || layout >= static_cast<std::int32_t>(SpawnerReferenceTransforms.size())) return;
    SpawnerParentReference = SpawnerReferenceTransforms[static_cast<std::size_t>(layout)]->child(0);

    DockManager* dockManager = levelComponent<DockManager>(world());
    if (dockManager) dockManager->raftParentObject = RaftParentObj;

    const std::int32_t colors = ColorCount(level);
    if (!SpawnerParentReference) return;
    for (int j = 0; j < SpawnerParentReference->childCount(); ++j) {
        engine::GameObject& slot = *SpawnerParentReference->child(j);
        bool bar = false;
        // Only the last slot spends this draw. Adding one for other slots would shift every later
        // draw and change the cluster a seed gives.
        if (j == SpawnerParentReference->childCount() - 1) bar = random.value() > kBarRaftChance;
        const engine::Template* tmpl = BarRaftPrefab;
        if (!bar) {
            // A bar raft skips this draw, while an empty list still makes it.
            const std::int32_t t = random.range(0, static_cast<std::int32_t>(ReferenceRaft.size()));
            tmpl = ReferenceRaft.empty() ? nullptr : ReferenceRaft[static_cast<std::size_t>(t)];
        }
        if (!tmpl) continue;  // the data validator refuses such a stage; never crash on one
        engine::GameObject& raft = world().instantiate(*tmpl, nullptr);
        if (ColorChanger* changer = raft.getComponent<ColorChanger>()) changer->ChooseRandomColorBetween(colors);
        raft.setParent(RaftParentObj);
        const engine::Quat turn = bar ? engine::quatFromEuler({0.0f, kBarTurnDegrees, 0.0f})
                                      : engine::Quat(1.0f, 0.0f, 0.0f, 0.0f);
        // Set after the parenting, so the slot's pose is what stands. The turn is multiplied on
        // the right and so applies in the slot's own axes: a slot turned 30 degrees about y holds
        // its bar at 120.
        raft.transform().setPositionAndRotation(slot.transform().position(), slot.transform().rotation() * turn);
    }
}

}  // namespace raftline

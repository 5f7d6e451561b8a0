// RaftSpawnerRandom.h: builds a random raft cluster from one of the stage's layouts.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"

#include <cstdint>
#include <vector>

namespace engine {
class Template;
}

namespace raftline {

// Picks one layout, fills each of its slots with a raft from a random template in
// a random palette colour (the number of colours grows with the level), and puts
// a bar raft turned a quarter turn on the last slot with a chance of 0.15. Every
// draw comes from the game's seeded generator, so a level builds the same cluster
// on every run.
class RaftSpawnerRandom : public engine::Component {
public:
    // The layouts: the first child of each is its slot parent, whose children are the slots.
    std::vector<engine::GameObject*> SpawnerReferenceTransforms;
    const engine::Template* BarRaftPrefab = nullptr;
    engine::GameObject* RaftParentObj = nullptr;
    std::vector<const engine::Template*> ReferenceRaft;

    // Chooses among the first maxInitialise - 1 layouts.
    void InitialiseStage(std::int32_t maxInitialise);

    // c = L / 5 + 3 in single precision, cut towards zero.
    static std::int32_t ColorCount(std::int32_t level);
    static constexpr float kBarRaftChance = 0.85f;  // the bar raft comes when the draw exceeds this

private:
    engine::GameObject* SpawnerParentReference = nullptr;
};

}  // namespace raftline

// CustomerSpawner.h: builds the queue from the level's own rafts: one customer per seat, shuffled within small groups.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/scene/SceneData.h"

#include <cstdint>
#include <vector>

namespace engine {
class SplinePath;
}

namespace raftline {

// The rafts are cut into groups of neighbouring children of the raft parent,
// from the last child down (3, 4 or 5 rafts by level); each group's customers are
// shuffled among themselves with identifiers from the world's entropy source (not
// the seeded generator), and the groups follow one another. From level 10 on,
// customers after the head hide their colour when their seeded draw exceeds 0.8.
class CustomerSpawner : public engine::Component {
public:
    engine::GameObject* CustomerParent = nullptr;
    const engine::Template* CxPrefab = nullptr;

    // Builds the queue two seconds from now, from the rafts under RaftParent now.
    void InitialiseFromRaftParent(engine::GameObject* RaftParent);
    // Appends `count` customers of one colour, never hidden.
    void InitialiseCxForRaft(std::int32_t count, const engine::Color& color);

    static std::int32_t GroupSizeFor(std::int32_t level);
    static constexpr float kBuildDelaySeconds = 2.0f;
    static constexpr float kHiddenAbove = 0.8f;
    static constexpr std::int32_t kHiddenFromLevel = 10;

protected:
    void awake() override;

private:
    void BuildFromRafts(const std::vector<engine::GameObject*>& raftObjects);
    engine::GameObject& CreateCustomer(const engine::Color& color);

    engine::SplinePath* splineComputer = nullptr;
};

}  // namespace raftline

// CustomerSpawner.h: builds the queue from the level's own rafts: one customer per seat, shuffled within small groups.
#pragma once

#include "Scripts/Core/Spawner/RaftSeats.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Math.h"

#include <cstdint>
#include <vector>

namespace engine {
class Template;
class EntropySource;
class SplinePath;
}  // namespace engine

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

    using RaftSeats = raftline::RaftSeats;
    static std::vector<RaftSeats> SeatsOf(const std::vector<engine::GameObject*>& raftObjects);
    // The queue's colours for rafts in sibling order: groups of `groupSize` from the
    // last raft down, each group's customers ordered by one identifier per customer
    // drawn from `entropy`, in that order. The level checker derives shuffles with it.
    static std::vector<engine::Color> GroupedShuffle(const std::vector<RaftSeats>& rafts, std::int32_t groupSize,
                                                     engine::EntropySource& entropy);
    static constexpr float kBuildDelaySeconds = 2.0f;
    static constexpr float kHiddenAbove = 0.8f;
    static constexpr std::int32_t kHiddenFromLevel = 10;

protected:
    void awake() override;

private:
    void BuildFromRafts(const std::vector<engine::GameObject*>& raftObjects);
    // The remaining-count label set to the queue as it stands (the counted form).
    void ShowQueueSize();
    engine::GameObject& CreateCustomer(const engine::Color& color);

    engine::SplinePath* splineComputer = nullptr;
};

}  // namespace raftline

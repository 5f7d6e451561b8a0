// LevelDataRules.h: what the level's scene data must hold for a level to end, checked as the scenes are read.
#pragma once

#include <cstddef>
#include <vector>

namespace engine {
class PlacedComponent;
class SceneDataReport;
struct PlacedScene;
}  // namespace engine

namespace raftline {

// Values that have the right type but make a level that can never end, or that
// ends wrongly: each is refused with one message naming the file, the JSON path
// and what was expected, so the game never starts into such a level. Each rule
// is declared on its component type in registerGameComponents, and the rules
// over the whole build list with it. What the data cannot show (a raft out of
// a tap's reach) the game checks as each level starts (FindRaftOutOfReach).
class LevelDataRules {
public:
    // More rafts than any stage a designer builds; stress stages of exactly this
    // many must still load.
    static constexpr std::size_t kMostRaftsPerStage = 10000;
    // A raft at a thousandth of its size is less than a pixel on any phone, so no
    // tap can ever reach it.
    static constexpr float kSmallestRaftScale = 0.001f;

    // DockManager: enough docks that every level keeps one once the row is cut.
    static void DocksForEveryLevel(const engine::PlacedComponent& docks, engine::SceneDataReport& report);
    // DockManager: each dock listed once, neither in nor holding another dock,
    // a raft, the raft parent or the stage parents (a dock holds every raft below it).
    static void DocksHoldOneRaftEach(const engine::PlacedComponent& docks, engine::SceneDataReport& report);
    // GameManager: every stage under the stage parent holds rafts that play
    // (active once the stage is), and not too many.
    static void StagesHoldRafts(const engine::PlacedComponent& game, engine::SceneDataReport& report);
    // GameManager: each result screen holds a button that plays on (a won level
    // that cannot move on never ends).
    static void ResultScreensPlayOn(const engine::PlacedComponent& game, engine::SceneDataReport& report);
    // Raft: neither the raft nor anything above it is scaled to nothing.
    static void RaftCanBeTapped(const engine::PlacedComponent& raft, engine::SceneDataReport& report);
    // Raft: seats to fill, a place for those who board, a collider a tap can
    // meet, and no raft inside it.
    static void RaftCanSail(const engine::PlacedComponent& raft, engine::SceneDataReport& report);
    // Customer: built active, and holding no raft.
    static void CustomerCanBoard(const engine::PlacedComponent& customer, engine::SceneDataReport& report);
    // The build list: from the first scene, the scenes open one another until a
    // level scene (its main camera carries the level's managers), which holds
    // its rafts only in its stages, each stage's under one parent, on the layers taps see.
    static void ScenesLeadToALevel(const std::vector<engine::PlacedScene>& scenes, engine::SceneDataReport& report);
    // RaftSpawnerRandom: templates to draw, and layouts with slots.
    static void RandomStageCanDraw(const engine::PlacedComponent& spawner, engine::SceneDataReport& report);
    // StressStage: 1 to kMostRaftsPerStage rafts in a layout that holds them, drawn
    // from raft templates in palette colours, at a scale a tap can reach.
    static void StressStageCanBuild(const engine::PlacedComponent& stage, engine::SceneDataReport& report);
    // CustomerPredefinedSpawner: the colour string fills the stage's seats exactly.
    static void FixedQueueFillsSeats(const engine::PlacedComponent& spawner, engine::SceneDataReport& report);
};

}  // namespace raftline

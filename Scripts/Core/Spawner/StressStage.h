// StressStage.h: a stage of many rafts described by a few numbers, built in layers when it is played.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"

#include <cstdint>
#include <string>
#include <vector>

namespace engine {
class Template;
}

namespace raftline {

// A stage for measuring how the game copes with far more rafts than any level
// holds. Written out raft by raft, 10,000 rafts would be some 200,000 objects of
// scene data read at every start; described by a handful of numbers, a designer
// can change its size or shape in one place.
//
// The rafts lie in layers: layer k is a grid of (columns - k) by (rows - k) cells
// raised k layer heights and moved half a cell on both axes, so that each raft
// above rests on the corners of up to four below, as in the hand-built stages.
// The rows are the fewest that hold every raft; the layers fill from the bottom
// and the top one takes what is left. The rafts are children of RaftParentObj
// from the bottom layer up, so the queue (built from the last raft down) starts
// with the rafts on top, which nothing covers. Each shuffle group of the queue
// takes one colour and the next group the next colour, so that sending the rafts
// in the queue's order always wins. Templates are drawn from the game's seeded
// generator, so a stage builds the same on every run.
class StressStage : public engine::Component {
public:
    std::string stageName;  // as the command line names it: stress-100
    std::int32_t rafts = 100;
    std::int32_t columns = 5;  // of the bottom layer
    std::int32_t layers = 3;
    std::int32_t colors = 5;  // palette entries 0 to colours - 1, taken in turn by the shuffle groups
    float cellWidth = 2.7f;   // between raft centres at raftScale 1
    float cellDepth = 2.1f;
    float layerHeight = 0.35f;
    float raftScale = 1.0f;  // cells and layer height shrink with it
    // The intro grows the rafts one after another over this long, whatever their number.
    float introSeconds = 5.0f;
    // The rules (docks in play, shuffle groups, hidden customers, covered looks) of this level.
    std::int32_t rulesOfLevel = 20;
    std::vector<const engine::Template*> RaftTemplates;
    engine::GameObject* RaftParentObj = nullptr;

    // Where raft i of the stage lies, relative to the raft parent: layer, column, row.
    struct Cell {
        int layer = 0;
        int column = 0;
        int row = 0;
    };
    static std::vector<Cell> Layout(std::int32_t rafts, std::int32_t columns, std::int32_t layers);

    // Fills RaftParentObj with the stage's rafts.
    void Build();
};

}  // namespace raftline

// LevelModel.h: a level as the checker reads it from the running game: rafts, what covers them, docks and the queue.
#pragma once

#include "Scripts/Core/Spawner/RaftSeats.h"
#include "engine/core/Color.h"

#include <cstdint>
#include <string>
#include <vector>

namespace raftline::levels {

struct RaftModel {
    std::string name;       // the raft's object name, as a designer knows it
    engine::Color color{};  // the stored colour that boarding compares
    int seats = 0;
    // The rafts (bits by index into LevelModel::rafts) whose leaving the cluster
    // this raft waits for: it is selectable once none of them is left.
    std::uint64_t coveredBy = 0;
};

// A dock in play and what lies in it.
struct DockModel {
    int raft = -1;  // an index into LevelModel::rafts, or -1 for a free dock
    int load = 0;   // the customers seated on it
};

struct LevelModel {
    std::int32_t level = 0;
    std::string stage;             // as the level start reports it: "hand-built i" or "random"
    int docks = 0;                 // in play, after the level's trim
    std::vector<RaftModel> rafts;  // in the raft parent's sibling order
    // The docks in fill order, for a level read as it stands in play: the rafts
    // in them follow the cluster's in `rafts`. Empty for a level read as it
    // starts, when every dock is free.
    std::vector<DockModel> docked;
    // A stage that fixes its queue: the customers' colours, head first.
    bool fixedQueue = false;
    std::vector<engine::Color> queue;
    // Otherwise the builder's input, so each shuffle seed's queue is derived
    // exactly as the game derives it.
    std::vector<RaftSeats> builderInput;
    std::int32_t groupSize = 0;
};

}  // namespace raftline::levels

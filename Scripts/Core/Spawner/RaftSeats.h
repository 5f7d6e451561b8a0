// RaftSeats.h: one raft as the queue's build reads it, a plain value the level checker's model keeps too.
#pragma once

#include "engine/core/Color.h"

namespace raftline {

// Its colour (a fixed palette index honoured) and its seat markers. A child of
// the raft parent that is not a whole raft counts with no seats.
struct RaftSeats {
    engine::Color color{};
    int seats = 0;
};

}  // namespace raftline

// RaftFacts.h: what a component on a raft tells the model of settled play about its raft.
#pragma once

#include <functional>

namespace engine {
class GameObject;
}

namespace raftline::levels {

struct RaftModel;

// The level reader asks every component of each raft that states facts for
// the model (the Raft itself: its colour and seats) to write them into the
// raft's entry, so a new piece that changes what a tap allows states its own
// facts here and the reader needs no change (docs/ARCHITECTURE.md shows one).
class RaftFacts {
public:
    // The index in the level's model of the raft an object belongs to, or -1:
    // for a fact that names another raft.
    using IndexOf = std::function<int(const engine::GameObject& object)>;
    virtual void describe(RaftModel& raft, const IndexOf& indexOf) const = 0;

protected:
    ~RaftFacts() = default;
};

}  // namespace raftline::levels

// LevelInvariants.h: the rules a running level must never break, checked after frames in debug builds and tests.
#pragma once

#include <string>
#include <vector>

namespace engine {
class GameObject;
class World;
}  // namespace engine

namespace raftline {

class Customer;
class Raft;

// Empty when all hold; otherwise one line per broken rule:
//   every customer is queued (under the customer parent) or seated (under a
//   raft's CxPositionParent), never both and never lost;
//   no raft holds more customers than it has seats;
//   every seated customer matches its raft's colour;
//   once the covers are tested, a raft of the cluster may be tapped exactly
//   when no raft it waits for is left there;
//   no dock holds more than one raft;
//   raftAboutToDoc is never below 0, and is 0 when no tween is running;
//   at most one boarding run exists.
std::vector<std::string> FindLevelInvariantBreaks(engine::World& world);

// Ends a level that broke one of these rules as a loss ends it (the result,
// taps closed, the loss screen with its Retry), unless it has ended already:
// a level whose rules are broken would otherwise stand still for ever.
void EndLevelForBrokenRule(engine::World& world);

// The same check, keeping its lists from one call to the next: a debug build
// runs it after every frame, and a level that holds then costs no allocation.
class LevelInvariantCheck {
public:
    // Valid until the next run.
    const std::vector<std::string>& run(engine::World& world);

private:
    std::vector<Raft*> rafts_;
    std::vector<Customer*> customers_;
    std::vector<const engine::GameObject*> seatParents_;  // sorted, for lookups
    std::vector<Raft*> inDock_;
    std::vector<std::string> breaks_;
};

}  // namespace raftline

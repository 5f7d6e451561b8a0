// LevelOutlook.h: whether, and how, the level as it stands can still be won: the live level read and solved once per settled state.
#pragma once

#include "engine/core/Component.h"

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

namespace engine {
class GameObject;
}

namespace raftline {

// Sits beside the dock manager on the main camera's object. The hint and the
// "no way to win" notice ask it; it reads the level where play stands (the
// rafts left and which still cover which, by the game's own cover rule; what
// is docked, with its load; the queue as it is) into the level checker's model
// of settled play (taps only once nothing moves), and solves it exactly. The
// answer is kept until the state changes, so asking every frame costs a
// comparison, not a search.
class LevelOutlook final : public engine::Component {
public:
    struct Outlook {
        // False when the level is beyond what the solver holds (a stress
        // stage, say): nothing is said about it then, neither a hint nor a notice.
        bool known = false;
        bool winnable = false;
        // Every dock holds a raft nobody at the head can board: the level is
        // lost this very frame, and the loss screen says so.
        bool lost = false;
        // The raft a winning order of taps sends first, in the cluster now.
        const engine::GameObject* firstTap = nullptr;
        std::size_t statesSearched = 0;
        std::string unknownBecause;
    };

    // The level as it stands, solved; nullptr while play is not settled (the
    // intro, a raft in the air, a boarding run, a full raft still in its dock),
    // once the level has ended, and when nothing is left in play.
    const Outlook* current();
    // The same answer worked out afresh, whatever was kept: what a hint costs
    // when play has just moved on. Call it only while current() gives an answer.
    Outlook solveAsItStands();
    // How many times current() has had to work its answer out.
    std::size_t solves() const { return solves_; }

    // The level's outlook, on its main camera's object; nullptr when the scene has none.
    static LevelOutlook* Of(engine::World& world);

private:
    // What tells one settled state from another: between two settled moments
    // with the same cluster count no raft was sent, so the docks' rafts and
    // loads and the queue's length pin the rest.
    struct Fingerprint {
        int cluster = -1;
        std::vector<std::pair<const engine::GameObject*, int>> docks;
        int queue = -1;
        bool operator==(const Fingerprint&) const = default;
    };
    bool fingerprint(Fingerprint& out);
    void solve(Outlook& outlook);

    Fingerprint solvedFor_;
    Fingerprint scratch_;
    bool solved_ = false;
    Outlook outlook_;
    std::size_t solves_ = 0;
};

}  // namespace raftline

// LevelOutlook.cpp: reading the level where play stands, solving it, and keeping the answer until play moves on.
#include "Scripts/Core/Solver/LevelOutlook.h"

#include "Scripts/Core/DockManager.h"
#include "Scripts/Core/LevelComponents.h"
#include "Scripts/Core/Raft.h"
#include "Scripts/Core/Solver/LevelReader.h"
#include "Scripts/Core/Solver/LevelSolver.h"
#include "engine/core/World.h"

#include <algorithm>

namespace raftline {

// Tells whether the standing level can still be won while searching as seldom as it can. current()
// turns away unsettled or finished play, takes a fingerprint of cluster, docks and queue, and runs
// solve() only when that differs from the one last solved. solveAsItStands() goes through the same
// fingerprint and solve() but skips the settled test and leaves the kept answer alone.
LevelOutlook* LevelOutlook::Of(engine::World& world) { return levelComponent<LevelOutlook>(world); }

bool LevelOutlook::fingerprint(Fingerprint& out) {
    const DockManager* docks = levelComponent<DockManager>(world());
    if (!docks || !docks->raftParentObject || !docks->customerParentObject) return false;
    out.cluster = docks->raftParentObject->childCount();
    // clear() keeps the vector's capacity, which lets scratch_ be refilled each frame without
    // allocating.
    out.docks.clear();
    for (engine::GameObject* dock : docks->Docks) {
        const Raft* raft = dock->findInSelfOrActiveDescendants<Raft>();
        const int load = raft ? raft->load() : 0;
        out.docks.push_back({raft ? &raft->gameObject() : nullptr, load});
    }
    out.queue = docks->customerParentObject->childCount();
    return true;
}

const LevelOutlook::Outlook* LevelOutlook::current() {
    if (!levelSettled(world())) return nullptr;
    // Asked every frame: the fingerprint is made in place, so a settled level
    // that nothing changes costs no allocation.
    Fingerprint& now = scratch_;
    if (!fingerprint(now)) return nullptr;
    const bool docksEmpty = std::all_of(now.docks.begin(), now.docks.end(), [](const auto& d) { return d.first == nullptr; });
    if (now.cluster == 0 && docksEmpty) return nullptr;  // won: the last raft has sailed
    if (solved_ && now == solvedFor_) return &outlook_;
    solve(outlook_);
    solvedFor_ = now;
    solved_ = true;
    ++solves_;
    // This points at the member itself: the next solve overwrites it, so a caller should not hold
    // it across a change of state.
    return &outlook_;
}

LevelOutlook::Outlook LevelOutlook::solveAsItStands() {
    Outlook outlook;
    Fingerprint now;
    if (fingerprint(now)) solve(outlook);
    return outlook;
}

void LevelOutlook::solve(Outlook& outlook) {
    // Wiping first means an early return below leaves known false and no firstTap from an earlier
    // state.
    outlook = {};
    levels::LiveLevel live;
    if (!levels::readLiveLevel(world(), live, outlook.unknownBecause)) return;
    const levels::SettledPlay::Puzzle puzzle = levels::SettledPlay::puzzleFor(live.model, live.queue);
    const levels::LevelSolver::Result result = levels::LevelSolver::solve(puzzle);
    if (!result.unsupported.empty()) {
        outlook.unknownBecause = result.unsupported;
        return;
    }
    outlook.known = true;
    outlook.winnable = result.winnable;
    outlook.statesSearched = result.states;
    // The plan names rafts by their index in live.rafts. An empty plan, with no tap to make,
    // leaves firstTap null.
    if (result.winnable && !result.plan.empty()) outlook.firstTap = live.rafts[static_cast<std::size_t>(result.plan.front())];
    const levels::SettledPlay play(puzzle);
    outlook.lost = play.lostNow(play.start());
}

}  // namespace raftline

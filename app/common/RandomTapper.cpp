// RandomTapper.cpp: choosing a selectable raft at random once play has settled.
#include "app/common/RandomTapper.h"

#include "Scripts/Core/DockManager.h"
#include "Scripts/Core/LevelComponents.h"
#include "Scripts/Core/Raft.h"
#include "Scripts/Core/Solver/LevelReader.h"
#include "Scripts/Core/TapPoint.h"
#include "engine/core/World.h"

#include <vector>

namespace raftline {

void RandomTapper::feed(std::int64_t, engine::Input& input) {
    // The release goes out on the call after the press, at the same point. It comes before the
    // settled and pause checks, so a press is let go even if play has moved on meanwhile.
    if (releasePending_) {
        input.pushPointerUp(point_);
        releasePending_ = false;
        return;
    }
    if (!levelSettled(world_)) {
        settledFrames_ = 0;
        return;
    }
    // With framesToLook_ at 3, three settled calls pass and the fourth may tap. While paused, the
    // count stands still.
    if (paused_ || settledFrames_++ < framesToLook_) return;
    const DockManager* docks = levelComponent<DockManager>(world_);
    // A tap waits until there is a free dock.
    if (!docks->raftParentObject || !docks->firstFreeDock()) return;
    std::vector<engine::Vec2> points;
    engine::GameObject& cluster = *docks->raftParentObject;
    for (int i = 0; i < cluster.childCount(); ++i) {
        const Raft* raft = cluster.child(i)->getComponent<Raft>();
        if (!raft || !raft->isEnabledToBeSelected()) continue;
        if (const auto point = tapPointOn(world_, *raft)) points.push_back(*point);
    }
    // Nothing can be tapped, so no random number is drawn and the next call looks again.
    if (points.empty()) return;
    point_ = points[static_cast<std::size_t>(random_.range(0, static_cast<std::int32_t>(points.size())))];
    input.pushPointerMove(point_);
    input.pushPointerDown(point_);
    releasePending_ = true;
    ++taps_;
}

}  // namespace raftline

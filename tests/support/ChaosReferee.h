// ChaosReferee.h: what must hold while random taps play: each level's taps, dockings and ending, read from the trace (tests).
#pragma once

#include "Scripts/Core/DockManager.h"
#include "engine/core/World.h"

#include <functional>
#include <string>
#include <string_view>

namespace testing_support {

// No tap is acted on twice (a raft never docks without a tap, and no more
// jumps are in flight than there are docks), and every level ends in a win or
// a loss, or is replayed, within 150 s. Each break goes to `onBreak` once.
class ChaosReferee {
public:
    using BreakSink = std::function<void(double now, const std::string& what)>;
    explicit ChaosReferee(BreakSink onBreak) : onBreak_(std::move(onBreak)) {}

    // Each traced event, as it comes.
    void see(std::string_view event, double now) {
        if (event == "level_start") {
            ++starts_;
            taps_ = docked_ = 0;
            began_ = now;
            ended_ = false;
        } else if (event == "won" || event == "lost") {
            ++endings_;
            ended_ = true;
        } else if (event == "tap") {
            ++taps_;
        } else if (event == "docked") {
            ++docked_;
            if (docked_ > taps_) onBreak_(now, "a raft docked without a tap");
        }
    }

    // After each frame.
    void afterFrame(engine::World& world) {
        const double now = world.time();
        if (taps_ - docked_ > static_cast<int>(dockCount(world))) onBreak_(now, "more jumps in flight than docks");
        if (!ended_ && starts_ > 0 && now - began_ > kLongestLevel) {
            onBreak_(now, "a level that neither ends nor is replayed");
            began_ = now;  // once per level, not once per frame
        }
    }

    int starts() const { return starts_; }
    int endings() const { return endings_; }

private:
    static constexpr double kLongestLevel = 150.0;

    static std::size_t dockCount(engine::World& world) {
        engine::GameObject* camera = world.mainCameraObject();
        const raftline::DockManager* docks = camera ? camera->getComponent<raftline::DockManager>() : nullptr;
        return docks ? docks->Docks.size() : 0;
    }

    BreakSink onBreak_;
    int starts_ = 0, endings_ = 0, taps_ = 0, docked_ = 0;
    double began_ = 0.0;
    bool ended_ = false;
};

}  // namespace testing_support

// SteadyFrames.h: level 1 standing idle after its intro, watched over frames in which nothing happens.
#pragma once

#include "app/common/GameApp.h"
#include "engine/motion/RoutineScheduler.h"
#include "engine/motion/TweenScheduler.h"
#include "engine/platform/MemoryPlatform.h"
#include "engine/core/Scene.h"

#include <cstdint>
#include <functional>
#include <string>

namespace allocation_count {

struct SteadyFrames {
    std::string error;             // the game did not start
    std::int64_t allocations = 0;  // operator new calls over the frames
    // What would make the frames not steady, all zero when they were: tweens or
    // routines started, objects created, scenes loaded.
    int tweensStarted = 0;
    int routinesStarted = 0;
    int objectsCreated = 0;
    std::int64_t scenesLoaded = 0;
};

// Plays level 1 headless as shipped (no trace, nobody tapping) for `idleSeconds`,
// then counts the allocations of the next `frames` frames with the program's own
// counter of operator new calls. `settle`, when given, changes the idle level
// just before the frames are watched (and a second later, so its own first
// frames are not counted).
inline SteadyFrames watchSteadyFrames(std::int64_t (*allocationsSoFar)(), int frames, double idleSeconds = 10.0,
                                      const std::function<void(raftline::GameApp&)>& settle = {}) {
    SteadyFrames out;
    engine::MemoryPlatform platform;
    raftline::Options options;
    options.headless = true;
    options.level = 1;
    options.seed = 1;
    raftline::GameApp app(options, platform);
    if (!app.init(out.error)) return out;
    engine::World& world = app.world();
    while (world.time() < idleSeconds) app.frame(raftline::GameApp::kFixedStep);
    if (settle) {
        settle(app);
        const double settled = world.time() + 1.0;
        while (world.time() < settled) app.frame(raftline::GameApp::kFixedStep);
    }

    const int tweens = world.tweens().activeCount();
    const int routines = world.routines().runningCount();
    const int objects = world.activeScene()->objectCount() + world.persistentScene().objectCount();
    const std::int64_t loads = world.sceneLoadCount();
    const std::int64_t before = allocationsSoFar();
    for (int i = 0; i < frames; ++i) app.frame(raftline::GameApp::kFixedStep);
    out.allocations = allocationsSoFar() - before;
    out.tweensStarted = world.tweens().activeCount() - tweens;
    out.routinesStarted = world.routines().runningCount() - routines;
    out.objectsCreated = world.activeScene()->objectCount() + world.persistentScene().objectCount() - objects;
    out.scenesLoaded = world.sceneLoadCount() - loads;
    return out;
}

}  // namespace allocation_count

// RestPacing.cpp: telling ambient motion from everything else, and spacing frames at rest.
#include "app/common/RestPacing.h"

#include "engine/core/World.h"
#include "engine/motion/RoutineScheduler.h"
#include "engine/motion/TweenScheduler.h"

namespace raftline {

RestPacing::Motion RestPacing::motionOf(engine::World& world) {
    return Motion{world.tweens().activeCount(), world.routines().runningCount(), world.sceneLoadCount(),
                  world.hierarchyVersion()};
}

bool RestPacing::shouldDraw(double now, bool input, const Motion& motion) {
    const bool changed = !seen_ || motion.sceneLoads != last_.sceneLoads || motion.hierarchyVersion != last_.hierarchyVersion;
    const bool active = input || changed || forced_ || motion.tweens > 0 || motion.routines > 0;
    last_ = motion;
    seen_ = true;
    forced_ = false;
    if (active) lastActivity_ = now;
    resting_ = now - lastActivity_ >= kSettleSeconds;
    // A frame is due a whole rest interval after the last one drawn, less a
    // little, so a display's 60 Hz ticks give an even 12 Hz and not a jittery 10.
    const double interval = 1.0 / kRestFramesPerSecond;
    if (resting_ && now - lastDrawn_ < interval * 0.9) return false;
    lastDrawn_ = now;
    return true;
}

}  // namespace raftline

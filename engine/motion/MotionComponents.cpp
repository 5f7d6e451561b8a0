// MotionComponents.cpp: the scene-data fields of the path and sway components.
#include "engine/motion/MotionComponents.h"

#include "engine/motion/PathFollower.h"
#include "engine/motion/SpinEffect.h"
#include "engine/motion/SplinePath.h"
#include "engine/scene/ComponentRegistry.h"

namespace engine {

// Ties component and field names in scene data to C++ types and members. The follower's "percent"
// fills startPercent, which awake clamps and copies into the current percentage, so it sets only
// where the follower begins.
void registerMotionComponents(ComponentRegistry& registry) {
    registry.add<SpinEffect>("SpinEffect")
        .field("degrees", &SpinEffect::degrees)
        .field("period", &SpinEffect::period)
        .field("phase", &SpinEffect::phase);
    registry.add<SplinePath>("SplinePath").field("points", &SplinePath::points);
    registry.add<PathFollower>("PathFollower").field("path", &PathFollower::path).field("percent", &PathFollower::startPercent);
}

}  // namespace engine

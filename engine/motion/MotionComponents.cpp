// MotionComponents.cpp: the scene-data fields of the path components.
#include "engine/motion/MotionComponents.h"

#include "engine/motion/PathFollower.h"
#include "engine/motion/SplinePath.h"

namespace engine {

void registerMotionComponents(ComponentRegistry& registry) {
    registry.add<SplinePath>("SplinePath").field("points", &SplinePath::points);
    registry.add<PathFollower>("PathFollower")
        .field("path", &PathFollower::path)
        .field("percent", &PathFollower::startPercent);
}

}  // namespace engine

// AllComponents.cpp: the engine's component types and the game's, registered together.
// It names nothing else, so that the build step that compiles the scenes can
// have the registry without the app it is building for.
#include "app/common/AllComponents.h"

#include "Scripts/GameComponents.h"
#include "engine/motion/MotionComponents.h"
#include "engine/physics/PhysicsComponents.h"
#include "engine/render/RenderComponents.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/services/ServiceComponents.h"
#include "engine/ui/UiComponents.h"

namespace raftline {

void registerAllComponents(engine::ComponentRegistry& registry, ReadFor use) {
    engine::registerMotionComponents(registry);
    engine::registerPhysicsComponents(registry);
    engine::registerRenderComponents(registry);
    engine::registerUiComponents(registry);
    engine::registerServiceComponents(registry);
    registerGameComponents(registry, use);
}

}  // namespace raftline

// ServiceComponents.h: registers the services' components for scene data.
#pragma once

#include "engine/scene/ComponentRegistry.h"

namespace engine {

void registerServiceComponents(ComponentRegistry& registry);

}  // namespace engine

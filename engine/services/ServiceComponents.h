// ServiceComponents.h: registers the services' components for scene data.
#pragma once

namespace engine {

class ComponentRegistry;

void registerServiceComponents(ComponentRegistry& registry);

}  // namespace engine

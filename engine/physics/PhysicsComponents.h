// PhysicsComponents.h: the physics components that scene data may name.
#pragma once

namespace engine {

class ComponentRegistry;

// BoxCollider {"center", "size", "isTrigger"};
// MeshCollider {"isTrigger", "meshFromFilter"}.
void registerPhysicsComponents(ComponentRegistry& registry);

}  // namespace engine

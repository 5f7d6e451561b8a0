// PhysicsComponents.cpp: scene-data names and fields of the colliders.
#include "engine/physics/PhysicsComponents.h"

#include "engine/physics/Collider.h"
#include "engine/scene/ComponentRegistry.h"

namespace engine {

// Ties each collider's scene-data keys to member pointers in the registry; isTrigger_ belongs to
// the base Collider, so both types register it through a Collider pointer with the value type
// spelled out.
void registerPhysicsComponents(ComponentRegistry& registry) {
    registry.add<BoxCollider>("BoxCollider")
        .field("center", &BoxCollider::center_)
        .field("size", &BoxCollider::size_)
        .field<bool>("isTrigger", &Collider::isTrigger_);
    registry.add<MeshCollider>("MeshCollider")
        .field<bool>("isTrigger", &Collider::isTrigger_)
        .field("meshFromFilter", &MeshCollider::meshFromFilter_);
}

}  // namespace engine

// PhysicsWorld.cpp: placeholder until the physics module lands.
#include "engine/physics/PhysicsWorld.h"

namespace engine {
void PhysicsWorld::syncTransforms() {}
void PhysicsWorld::stopScene(const Scene&) {}
}  // namespace engine

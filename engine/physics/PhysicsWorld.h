// PhysicsWorld.h: collider queries (placeholder until the physics module lands).
#pragma once

namespace engine {

class Scene;

class PhysicsWorld {
public:
    // Brings collider poses in line with their transforms.
    void syncTransforms();
    void stopScene(const Scene& scene);
};

}  // namespace engine

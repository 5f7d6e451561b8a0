// TapPoint.cpp: the first point of a raft's top face that the camera's ray reaches unobstructed.
#include "Scripts/Core/TapPoint.h"

#include "Scripts/Core/LevelComponents.h"
#include "Scripts/Core/Player.h"
#include "Scripts/Core/Raft.h"
#include "engine/core/World.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"

namespace raftline {

std::optional<engine::Vec2> tapPointOn(engine::World& world, const Raft& raft) {
    const engine::Camera* camera = engine::Camera::main(world);
    if (!camera || !raft.primaryMesh) return std::nullopt;
    const engine::Bounds b = raft.primaryMesh->bounds();
    const Player* player = levelComponent<Player>(world);
    const engine::LayerMask mask = player ? player->playerLayer : engine::LayerMask::everything();
    // The top face's centre first, then points towards its corners: the first one
    // whose ray meets this raft before anything else is where a finger would go.
    const engine::Vec2 offsets[] = {{0, 0}, {0.5f, 0.5f}, {-0.5f, 0.5f}, {0.5f, -0.5f}, {-0.5f, -0.5f},
                                    {0.7f, 0}, {-0.7f, 0}, {0, 0.7f}, {0, -0.7f}};
    for (const engine::Vec2& o : offsets) {
        const engine::Vec3 top = b.center + engine::Vec3(o.x * b.extents.x, b.extents.y, o.y * b.extents.z);
        const engine::Vec3 screen = camera->worldToScreenPoint(top);
        if (screen.z <= 0.0f) continue;
        const engine::Vec2 point(screen.x, screen.y);
        const auto hit = world.physics().rayCast(camera->screenPointToRay(point), engine::kInfinity, mask);
        if (hit && hit->object->findInSelfOrAncestors<Raft>() == &raft) return point;
    }
    return std::nullopt;
}

}  // namespace raftline

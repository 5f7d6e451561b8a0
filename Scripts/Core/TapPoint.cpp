// TapPoint.cpp: the points over a raft's top, each tried as a tap: on the screen, clear of the interface, first met by the ray.
#include "Scripts/Core/TapPoint.h"

#include "Scripts/Core/DockManager.h"
#include "Scripts/Core/LevelComponents.h"
#include "Scripts/Core/Player.h"
#include "Scripts/Core/Raft.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"

#include <cstdio>

namespace raftline {

namespace {

// A ray goes on through a raft it meets this far past where it entered; far
// below a raft's thickness, far above a float's rounding at the stage's scale.
constexpr float kPastAnEntry = 1e-3f;
// Rafts a ray passes through before it gives up: more than any stack of layers.
constexpr int kMostRaftsPassed = 64;

// What a tap at one point meets, and, when it is not the raft, why not.
struct Tried {
    bool reaches = false;
    std::string why;
};

std::string quoted(const std::string& name) { return "\"" + name + "\""; }

Tried tryPoint(engine::World& world, const Player& player, const engine::Camera& camera, const Raft& raft,
               const engine::Vec3& top, OtherRafts others, TheInterface interface = TheInterface::TakesItsTaps) {
    const engine::Vec3 screen = camera.worldToScreenPoint(top);
    if (!(screen.z > 0.0f)) return {false, "it lies behind the camera"};
    const engine::Vec2 point(screen.x, screen.y);
    const engine::Vec2 size = world.input().screenSize();
    if (!(point.x >= 0.0f && point.x < size.x && point.y >= 0.0f && point.y < size.y)) {
        char where[160];
        std::snprintf(where, sizeof where, "its top shows at (%.6g, %.6g), outside the %gx%g screen", point.x, point.y, size.x,
                      size.y);
        return {false, where};
    }
    const engine::EventSystem* events = interface == TheInterface::TakesItsTaps ? engine::EventSystem::current(world) : nullptr;
    if (events) {
        if (const engine::Graphic* over = events->elementAt(point)) {
            return {false, "the interface's " + quoted(over->gameObject().name()) + " lies over it, and takes the tap"};
        }
    }
    // The tap's own cast first; past other rafts only when they count as gone.
    if (player.RaftHitAt(point) == &raft) return {true, {}};
    if (others == OtherRafts::InTheWay) return {false, "another raft lies over it"};
    engine::Ray ray = camera.screenPointToRay(point);
    for (int passed = 0; passed <= kMostRaftsPassed; ++passed) {
        const auto hit = world.physics().rayCast(ray, engine::kInfinity, player.playerLayer);
        if (!hit) return {false, "a tap's ray there meets nothing on the tap layers (the raft has no collider on them)"};
        const Raft* met = hit->object->findInSelfOrAncestors<Raft>();
        if (met == &raft) return {true, {}};
        if (!met) return {false, "a tap's ray there meets " + quoted(hit->object->name()) + ", which is no raft, first"};
        ray.origin = hit->point + ray.direction * kPastAnEntry;
    }
    return {false, "a tap's ray there passes more than " + std::to_string(kMostRaftsPassed) + " other rafts"};
}

// The tap points tried, as tried: the top face's middle, then towards its corners.
template <class Try>
std::optional<engine::Vec2> firstReaching(const engine::Bounds& b, const engine::Camera& camera, Try&& attempt) {
    const engine::Vec2 offsets[] = {{0, 0},    {0.5f, 0.5f}, {-0.5f, 0.5f}, {0.5f, -0.5f}, {-0.5f, -0.5f},
                                    {0.7f, 0}, {-0.7f, 0},   {0, 0.7f},     {0, -0.7f}};
    for (const engine::Vec2& o : offsets) {
        const engine::Vec3 top = b.center + engine::Vec3(o.x * b.extents.x, b.extents.y, o.y * b.extents.z);
        if (attempt(top)) {
            const engine::Vec3 screen = camera.worldToScreenPoint(top);
            return engine::Vec2(screen.x, screen.y);
        }
    }
    return std::nullopt;
}

// Where the raft's top is: its main mesh's box, or its collider's without one.
std::optional<engine::Bounds> topOf(const Raft& raft) {
    if (raft.primaryMesh) return raft.primaryMesh->bounds();
    if (const engine::Collider* collider = raft.gameObject().findInSelfOrActiveDescendants<engine::Collider>())
        return collider->bounds();
    return std::nullopt;
}

}  // namespace

std::optional<engine::Vec2> tapPointOn(engine::World& world, const Raft& raft, OtherRafts others, TheInterface interface) {
    const engine::Camera* camera = engine::Camera::main(world);
    const Player* player = levelComponent<Player>(world);
    const std::optional<engine::Bounds> top = topOf(raft);
    if (!camera || !player || !top) return std::nullopt;
    return firstReaching(*top, *camera, [&](const engine::Vec3& point) {
        return tryPoint(world, *player, *camera, raft, point, others, interface).reaches;
    });
}

std::optional<std::string> FindRaftOutOfReach(engine::World& world) {
    const engine::Camera* camera = engine::Camera::main(world);
    const DockManager* docks = levelComponent<DockManager>(world);
    const Player* player = levelComponent<Player>(world);
    if (!docks || !docks->raftParentObject) return std::nullopt;  // not a level, or nothing to reach
    const std::string expected = "expected every raft within a tap's reach once the rafts above it have gone, but ";
    if (!camera || !player) return expected + "the main camera carries no " + (camera ? "Player" : "Camera");
    world.physics().syncTransforms();
    engine::GameObject& cluster = *docks->raftParentObject;
    // The stage is what holds the cluster (a hand-built stage, the random stage).
    const std::string stage = " of the stage " + quoted(cluster.parent() ? cluster.parent()->name() : cluster.name());
    for (int i = 0; i < cluster.childCount(); ++i) {
        const Raft* raft = cluster.child(i)->getComponent<Raft>();
        if (!raft) continue;
        const std::string named = "the raft " + quoted(raft->gameObject().name()) + stage;
        const std::optional<engine::Bounds> top = topOf(*raft);
        if (!top) return expected + named + " has neither a main mesh nor a collider to aim at";
        std::string firstWhy;
        const auto reached = firstReaching(*top, *camera, [&](const engine::Vec3& point) {
            Tried tried = tryPoint(world, *player, *camera, *raft, point, OtherRafts::Gone);
            if (firstWhy.empty()) firstWhy = std::move(tried.why);
            return tried.reaches;
        });
        if (!reached) return expected + named + " cannot be: " + firstWhy;
    }
    return std::nullopt;
}

}  // namespace raftline

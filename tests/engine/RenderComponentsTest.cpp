// RenderComponentsTest.cpp: own material instances, world bounds, procedural meshes, effects and animators.
#include "tests/support/Expect.h"
#include "engine/core/FrameStep.h"
#include "engine/core/Log.h"
#include "engine/world/RunningWorld.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsComponents.h"
#include "engine/render/Animator.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/ParticleEffect.h"
#include "engine/render/RenderComponents.h"
#include "engine/render/Renderer.h"
#include "engine/scene/SceneLibrary.h"
#include "engine/ui/UiComponents.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

using testing_support::expectNear;

namespace {

using engine::Vec3;

// The tests reach the children by index: 0 is the flag, 1 the splash, 2 the skipper, so their
// order matters. The expected numbers further down come from here too: the 2 by 0.3 by 2 size
// gives half extents of 1, 0.15 and 1, and the splash starts inactive so that a test can start its
// effect.
const char* kRaftTemplate = R"({"template": "Raft", "root": {
    "name": "Raft", "layer": 8,
    "components": [
        {"type": "MeshFilter", "shape": "roundedBox", "size": [2, 0.3, 2], "radius": 0.1, "segments": 4},
        {"type": "MeshRenderer", "color": [0.9, 0.2, 0.2], "floats": {"_OutlineScale": 1.0}, "ints": {"_Pattern": 2}},
        {"type": "MeshCollider"}],
    "children": [
        {"name": "Flag", "position": [0, 1, 0], "components": [
            {"type": "SpriteRenderer", "sprite": "flag", "color": [1, 1, 0], "size": [0.5, 1]}]},
        {"name": "Splash", "active": false, "components": [
            {"type": "ParticleEffect", "startColor": [1, 1, 1], "duration": 0.5}]},
        {"name": "Skipper", "components": [
            {"type": "MeshFilter", "shape": "capsule", "radius": 0.2, "height": 0.8},
            {"type": "SkinnedMeshRenderer", "floats": {"_OutlineWidth": 1.0}},
            {"type": "Animator", "bools": ["isMoving"], "ints": {"state": 0}}]}]}})";

// The members stand in the order they need each other: the library is built from the registry, and
// the world, declared last, is destroyed first, so the instances go before the library whose
// template they came from.
struct Library {
    engine::ComponentRegistry registry;
    engine::SceneLibrary library{registry};
    engine::RunningWorld world;

    // The component types have to be registered before the load, because a scene file that names
    // an unknown type is refused.
    Library() {
        engine::registerPhysicsComponents(registry);
        engine::registerRenderComponents(registry);
        engine::registerUiComponents(registry);
        std::string error;
        // The build list is empty, so the template loads without a scene beside it; the tests
        // place it by hand.
        const bool loaded = library.load({{"build.json", R"({"scenes": []})"}, {"Raft.template.json", kRaftTemplate}}, error);
        // EXPECT rather than ASSERT: a fatal assertion returns from the function it stands in,
        // which GoogleTest does not support in a constructor.
        EXPECT_TRUE(loaded) << error;
    }
    // Builds a new tree at the top level with each call, so two calls give two rafts that share
    // nothing but their template.
    engine::GameObject& raft() { return world.instantiate(*library.findTemplate("Raft")); }
};


}  // namespace

TEST(RenderMaterials, RenderersFromOneTemplateChangeIndependently) {
    Library lib;
    engine::GameObject& a = lib.raft();
    engine::GameObject& b = lib.raft();
    auto* ra = a.getComponent<engine::MeshRenderer>();
    auto* rb = b.getComponent<engine::MeshRenderer>();
    // This compares the two materials by value. The writes that follow go through the first raft
    // only, and the second must still read what the template says.
    EXPECT_EQ(ra->material(), rb->material()) << "the same data to start with";
    EXPECT_FLOAT_EQ(ra->material().getFloat("_OutlineScale"), 1.0f);
    EXPECT_EQ(ra->material().getInt("_Pattern"), 2);

    ra->material().setColor({0.5f, 0.5f, 0.5f, 1.0f});
    ra->material().setFloat("_OutlineScale", 1.035f);
    // The template gives three channels; the fourth, alpha, is expected to come out as 1.
    EXPECT_EQ(rb->material().color(), (engine::Color{0.9f, 0.2f, 0.2f, 1.0f}));
    EXPECT_FLOAT_EQ(rb->material().getFloat("_OutlineScale"), 1.0f);

    // A sprite's colour is set on the renderer itself, not through a material, so its independence
    // needs a check of its own.
    auto* sa = a.child(0)->getComponent<engine::SpriteRenderer>();
    auto* sb = b.child(0)->getComponent<engine::SpriteRenderer>();
    sa->setColor({0.0f, 0.0f, 1.0f, 1.0f});
    EXPECT_EQ(sb->color(), (engine::Color{1.0f, 1.0f, 0.0f, 1.0f}));

    auto* ka = a.child(2)->getComponent<engine::SkinnedMeshRenderer>();
    auto* kb = b.child(2)->getComponent<engine::SkinnedMeshRenderer>();
    ka->material().setFloat("_OutlineWidth", 2.6f);
    EXPECT_FLOAT_EQ(kb->material().getFloat("_OutlineWidth"), 1.0f);
}

TEST(RenderMaterials, RendererOnAnInactiveObjectAlreadyHasItsMaterial) {
    Library lib;
    engine::GameObject& holder = lib.world.createObject("Holder");
    holder.setActive(false);
    // Placed under an inactive parent, the raft is inactive in the hierarchy and its components
    // have not been awakened. The material must exist already, or the write below would have
    // nothing to change.
    engine::GameObject& raft = lib.world.instantiate(*lib.library.findTemplate("Raft"), &holder);
    auto* renderer = raft.getComponent<engine::MeshRenderer>();
    renderer->material().setColor({0.1f, 0.1f, 0.1f, 1.0f});  // before any awake
    // Activating the parent awakens the raft now. If awake took the material from the template's
    // data again, the colour set before would be lost; the outline scale, never touched, must
    // still hold the template's value.
    holder.setActive(true);
    EXPECT_EQ(renderer->material().color(), (engine::Color{0.1f, 0.1f, 0.1f, 1.0f})) << "awake keeps the change";
    EXPECT_FLOAT_EQ(renderer->material().getFloat("_OutlineScale"), 1.0f);
}

TEST(RenderBounds, WorldBoxFollowsTheTransformNow) {
    Library lib;
    engine::GameObject& raft = lib.raft();
    auto* renderer = raft.getComponent<engine::MeshRenderer>();
    expectNear(renderer->bounds().center, Vec3(0.0f));
    // Extents are half sizes: 2 by 0.3 by 2 gives 1, 0.15 and 1.
    expectNear(renderer->bounds().extents, {1.0f, 0.15f, 1.0f});
    raft.transform().setPosition({1.0f, 2.0f, 3.0f});
    raft.transform().setEulerAngles({0.0f, 90.0f, 0.0f});
    // The scale acts along the object's own axes before the turn. It makes the half size along
    // local x 2, and the quarter turn about y lays that on world z, which gives 1, 0.15 and 2.
    raft.transform().setLocalScale({2.0f, 1.0f, 1.0f});
    expectNear(renderer->bounds().center, {1.0f, 2.0f, 3.0f});
    expectNear(renderer->bounds().extents, {1.0f, 0.15f, 2.0f});
    // At 45 degrees both local axes add to both world axes: (2 + 1) * 0.7071 = 2.1213 along x and
    // along z. The box stays aligned to the world, so it grows although the mesh keeps its size.
    // No frame runs between the change and the reading.
    raft.transform().setEulerAngles({0.0f, 45.0f, 0.0f});
    expectNear(renderer->bounds().extents, {2.1213f, 0.15f, 2.1213f});
    // The sprite is flat in its object's plane.
    auto* flag = raft.child(0)->getComponent<engine::SpriteRenderer>();
    // Turn and scale go back to neutral but the position (1, 2, 3) stays. The flag sits 1 above
    // its parent, so its centre is (1, 3, 3); its size of 0.5 by 1 halves to 0.25 and 0.5, with no
    // depth.
    raft.transform().setEulerAngles(Vec3(0.0f));
    raft.transform().setLocalScale(Vec3(1.0f));
    expectNear(flag->bounds().center, {1.0f, 3.0f, 3.0f});
    expectNear(flag->bounds().extents, {0.25f, 0.5f, 0.0f});
}

TEST(RenderBounds, RendererWithoutAMeshIsAPointAtItsObject) {
    engine::RunningWorld world;
    engine::GameObject& o = world.createObject("Empty");
    o.transform().setPosition({4.0f, 0.0f, 0.0f});
    // There is no mesh filter beside the renderer, so the box has no mesh to take its size from
    // and shrinks to the object's position.
    auto& renderer = o.addComponent<engine::MeshRenderer>();
    expectNear(renderer.bounds().center, {4.0f, 0.0f, 0.0f});
    expectNear(renderer.bounds().extents, Vec3(0.0f));
}

// Every shape is a closed surface facing outward: its signed volume (by the
// divergence theorem) is positive and close to the solid's, and every
// triangle and normal points away from the centre.
TEST(RenderMeshes, ProceduralShapesAreClosedOutwardFacingSolids) {
    constexpr float kPi = 3.14159265f;
    // A rounded box is its inner box grown by a ball of the radius.
    auto roundedVolume = [&](const Vec3& size, float r) {
        // The terms are the inner box, a slab of thickness r on each of its six faces, quarter
        // cylinders along the twelve edges (four to an axis make one whole cylinder) and eight
        // corner pieces that make one ball. For 2 by 0.4 by 1 with r = 0.1 the inner box is 1.8 by
        // 0.2 by 0.8, and the sum is 0.288 + 0.392 + 0.088 + 0.004 = 0.772, against 0.8 for the
        // sharp box.
        const Vec3 k = size - Vec3(2.0f * r);
        return k.x * k.y * k.z + 2.0f * r * (k.x * k.y + k.y * k.z + k.z * k.x) + kPi * r * r * (k.x + k.y + k.z) +
               4.0f / 3.0f * kPi * r * r * r;
    };
    // The mesh is made by a function, not stored in the row, so that it is built inside the loop,
    // where the trace already names the shape.
    struct Shape {
        const char* name;
        std::function<engine::Mesh()> make;
        Vec3 size;
        float volume;
        float volumeTolerance;  // facets cut a little off round shapes
    };
    // The capsule's height includes its caps: height 2 with radius 0.5 leaves a cylinder of length
    // 1 between two half balls, hence the factor 1.0 in its volume.
    const Shape shapes[] = {
        {"box",
         [] {
             return engine::makeBox({2.0f, 0.3f, 2.0f});
         },
         {2.0f, 0.3f, 2.0f},
         1.2f,
         1e-4f},
        {"rounded box",
         [] {
             return engine::makeRoundedBox({2.0f, 0.4f, 1.0f}, 0.1f, 8);
         },
         {2.0f, 0.4f, 1.0f},
         roundedVolume({2.0f, 0.4f, 1.0f}, 0.1f),
         0.002f},
        {"plank",
         [] {
             return engine::makePlank({3.0f, 0.1f, 0.4f}, 0.02f);
         },
         {3.0f, 0.1f, 0.4f},
         roundedVolume({3.0f, 0.1f, 0.4f}, 0.02f),
         0.01f},
        {"sphere", [] { return engine::makeSphere(0.5f, 12); }, Vec3(1.0f), 4.0f / 3.0f * kPi * 0.125f, 0.01f},
        {"capsule",
         [] { return engine::makeCapsule(0.5f, 2.0f, 12); },
         {1.0f, 2.0f, 1.0f},
         kPi * 0.25f * 1.0f + 4.0f / 3.0f * kPi * 0.125f,
         0.02f},
        {"cylinder", [] { return engine::makeCylinder(0.5f, 2.0f, 32); }, {1.0f, 2.0f, 1.0f}, kPi * 0.25f * 2.0f, 0.02f},
    };
    for (const Shape& s : shapes) {
        SCOPED_TRACE(s.name);
        const engine::Mesh mesh = s.make();
        // ASSERT, because a mesh without triangles would skip the checks in the loop below, and
        // the normals are later indexed by position, which needs both lists to be equally long.
        ASSERT_GT(mesh.triangleCount(), 0);
        ASSERT_EQ(mesh.normals().size(), mesh.positions().size());
        expectNear(mesh.bounds().size(), s.size, 1e-4f);
        expectNear(mesh.bounds().center, Vec3(0.0f), 1e-4f);
        double volume = 0.0;
        const auto& p = mesh.positions();
        const auto& idx = mesh.indices();
        for (int t = 0; t < mesh.triangleCount(); ++t) {
            const Vec3 a = p[idx[3 * t]], b = p[idx[3 * t + 1]], c = p[idx[3 * t + 2]];
            // One sixth of this triple product is the signed volume of the tetrahedron from the
            // origin to the triangle. Triangles wound outward count positive and reversed ones
            // negative, so a hole or a flipped face shows up in the sum.
            volume += glm::dot(a, glm::cross(b, c)) / 6.0f;
            const Vec3 n = glm::cross(b - a, c - a);
            // The length of the cross product is twice the triangle's area. A triangle shrunk to a
            // line or a point has no direction to test, so it is passed over; it adds no volume
            // either.
            if (glm::length(n) > 1e-9f) {
                // The triangle's middle serves as the outward direction. That works because these
                // solids are convex and centred on the origin; a hollow or off-centre shape would
                // need another test.
                EXPECT_GT(glm::dot(n, (a + b + c) / 3.0f), 0.0f) << "triangle " << t;
            }
        }
        // The tolerance is a share of the volume plus a small fixed amount for rounding. For the
        // box it is 1.2 * 0.0001 + 0.00001 = 0.00013.
        EXPECT_NEAR(volume, s.volume, s.volume * s.volumeTolerance + 1e-5f);
        for (std::size_t i = 0; i < p.size(); ++i) {
            EXPECT_NEAR(glm::length(mesh.normals()[i]), 1.0f, 1e-4f);
            EXPECT_GE(glm::dot(mesh.normals()[i], p[i]), 0.0f);
        }
    }
}

TEST(RenderMeshes, FilterBuildsTheDescribedShapeOnceAndSharesIt) {
    Library lib;
    engine::GameObject& raft = lib.raft();
    const auto* filter = raft.getComponent<engine::MeshFilter>();
    const auto* collider = raft.getComponent<engine::MeshCollider>();
    ASSERT_TRUE(filter->mesh());
    EXPECT_EQ(filter->mesh(), filter->mesh());
    // The raft's data gives its collider no shape. The two pointers are compared, so an equal but
    // separate mesh would fail.
    EXPECT_EQ(collider->mesh(), filter->mesh()) << "the collider took the filter's mesh at awake";
    // A sharp box has 12 triangles, two to a face, so more than that shows the rounded shape
    // arrived and not a plain box.
    EXPECT_GT(collider->triangleCount(), 12);
}

TEST(RenderMeshes, UnknownShapeWarnsAndDrawsABox) {
    engine::RunningWorld world;
    // Opened before the shape is set, so the count covers both the setting and the building: one
    // warning for the two together.
    engine::ScopedLogCapture log;
    auto& filter = world.createObject("Odd").addComponent<engine::MeshFilter>();
    filter.setShape("torus", Vec3(1.0f));
    EXPECT_EQ(filter.mesh()->triangleCount(), 12);
    EXPECT_EQ(log.count(), 1);
}

// --- effects and animators ---

TEST(RenderEffects, ActivatingTheObjectPlaysTheEffect) {
    Library lib;
    engine::GameObject& raft = lib.raft();
    engine::GameObject& splash = *raft.child(1);
    auto* effect = splash.getComponent<engine::ParticleEffect>();
    // Building an object that is inactive must not count as a play.
    EXPECT_EQ(effect->playCount(), 0);
    EXPECT_FALSE(effect->isPlaying());
    effect->setStartColor({0.0f, 1.0f, 0.0f, 1.0f});  // recoloured before it shows
    splash.setActive(true);
    EXPECT_TRUE(effect->isPlaying());
    EXPECT_EQ(effect->playCount(), 1);
    // Twenty frames of a sixtieth of a second are 0.33 s, short of the 0.5 s duration; the next
    // twenty bring it to 0.67 s, past the end.
    for (int i = 0; i < 20; ++i) lib.world.frame(engine::kFixedStep);
    EXPECT_TRUE(effect->isPlaying());
    for (int i = 0; i < 20; ++i) lib.world.frame(engine::kFixedStep);
    EXPECT_FALSE(effect->isPlaying()) << "half a second, counted on the game clock";
    // Off and on again plays it a second time. The count runs on from the first play, and the
    // colour set before that play is kept, not read from the data again.
    splash.setActive(false);
    splash.setActive(true);
    EXPECT_EQ(effect->playCount(), 2);
    EXPECT_EQ(effect->startColor(), (engine::Color{0.0f, 1.0f, 0.0f, 1.0f}));
    // No frame runs after this, so the effect must stop as part of the deactivation.
    splash.setActive(false);
    EXPECT_FALSE(effect->isPlaying());
}

TEST(RenderAnimator, DeclaredParametersReadBackWhatWasSet) {
    Library lib;
    engine::GameObject& raft = lib.raft();
    // The animator sits on the skipper, a child of the raft, so the search has to go below the
    // root.
    auto* animator = raft.findInSelfOrActiveDescendants<engine::Animator>();
    ASSERT_TRUE(animator);
    EXPECT_FALSE(animator->getBool("isMoving"));
    EXPECT_EQ(animator->getInteger("state"), 0);
    animator->setBool("isMoving", true);
    animator->setInteger("state", 3);
    EXPECT_TRUE(animator->getBool("isMoving"));
    EXPECT_EQ(animator->getInteger("state"), 3);
    // The two setters count as changes; reading does not.
    EXPECT_EQ(animator->changeCount(), 2);
}

TEST(RenderAnimator, UnknownOrMismatchedParameterChangesNothingAndWarns) {
    Library lib;
    auto* animator = lib.raft().findInSelfOrActiveDescendants<engine::Animator>();
    // Opened after the raft is built, so that anything logged while building it stays out of the
    // count.
    engine::ScopedLogCapture log;
    animator->setBool("isJumping", true);
    animator->setInteger("isMoving", 1);
    EXPECT_FALSE(animator->getBool("isJumping"));
    EXPECT_FALSE(animator->getBool("isMoving"));
    EXPECT_EQ(animator->changeCount(), 0);
    // The warnings are for writing the unknown name, for writing a number to a bool, and for
    // reading the unknown name. Reading "isMoving" as a bool is proper and adds none.
    EXPECT_EQ(log.count(), 3);
}

TEST(RenderCamera, SceneDataSetsTheProjection) {
    engine::ComponentRegistry registry;
    engine::registerRenderComponents(registry);
    engine::SceneLibrary library{registry};
    std::string error;
    ASSERT_TRUE(library.load({{"build.json", R"({"scenes": ["Level"]})"}, {"Level.scene.json", R"({"scene": "Level", "objects": [
        {"name": "Main Camera", "tag": "MainCamera", "components": [
            {"type": "Camera", "orthographic": true, "orthographicSize": 8, "nearClipPlane": 1, "farClipPlane": 50}]}]})"}},
                             error))
        << error;
    engine::RunningWorld world;
    // The list hands the scenes over in build order, so index 0 below is "Level".
    world.setSceneList(library.sceneList());
    ASSERT_TRUE(world.loadSceneNow(0));
    engine::Camera* camera = engine::Camera::main(world);
    ASSERT_TRUE(camera);
    EXPECT_TRUE(camera->orthographic());
    // The x of 270 lands on the view's centre line and the y of 960 on its top edge, which is the
    // orthographic size, 8, above the camera. The camera stands at the origin, and the ray starts
    // on the near plane, 1 in front of it.
    const engine::Ray top = camera->screenPointToRay({270.0f, 960.0f});
    expectNear(top.origin, {0.0f, 8.0f, 1.0f});
}

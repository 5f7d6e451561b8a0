// CameraRayTest.cpp: screen points to world rays and back, perspective and orthographic, on several screens.
#include "engine/input/Input.h"
#include "engine/physics/PhysicsWorld.h"
#include "tests/support/Expect.h"
#include "engine/core/FrameStep.h"
#include "engine/world/RunningWorld.h"
#include "engine/core/GameObject.h"
#include "engine/physics/Collider.h"
#include "engine/render/Camera.h"

#include <gtest/gtest.h>

#include <cmath>

using testing_support::expectNear;

namespace {

using engine::Vec2;
using engine::Vec3;

// One display to test: the name labels a failing case in the trace, and the size is in pixels,
// width first.
struct Screen {
    const char* name;
    Vec2 size;
};

// Portrait phones from narrow to wide, and a tablet.
const Screen kScreens[] = {
    {"540x960", {540, 960}}, {"1080x2400", {1080, 2400}}, {"1170x2532", {1170, 2532}}, {"768x1024", {768, 1024}}};

// A world holding just a main camera. The world owns the camera component, so the pointer is good
// for as long as the Shot lives.
struct Shot {
    engine::RunningWorld world;
    engine::Camera* camera = nullptr;

    // The camera stands 14 above the ground, 9 behind the origin and pitched 55 degrees down, so
    // its centre ray meets y = 0 near z = -9 + 14 / tan 55° = 0.8.
    Shot(bool orthographic, const Vec2& screen) {
        engine::GameObject& o = world.createObject("Main Camera");
        o.setTag("MainCamera");
        o.transform().setPosition({0.0f, 14.0f, -9.0f});
        o.transform().setEulerAngles({55.0f, 0.0f, 0.0f});
        camera = &o.addComponent<engine::Camera>();
        camera->setOrthographic(orthographic);
        // The camera is never told the screen size itself; its mapping takes it from the world's
        // input, so this must come before a point is converted.
        world.input().setScreenSize(screen);
    }
};


}  // namespace

TEST(CameraMapping, ScreenPointsRoundTripThroughTheWorld) {
    for (bool orthographic : {false, true}) {
        for (const Screen& screen : kScreens) {
            SCOPED_TRACE(std::string(orthographic ? "orthographic " : "perspective ") + screen.name);
            Shot shot(orthographic, screen.size);
            for (const Vec2& fraction :
                 {Vec2(0.5f, 0.5f), Vec2(0.0f, 0.0f), Vec2(1.0f, 1.0f), Vec2(0.1f, 0.9f), Vec2(0.8f, 0.3f)}) {
                // Fractions turn into pixels per screen: (0.1, 0.9) on 540x960 is (54, 864). The
                // corners (0, 0) and (1, 1) are tried as well as inner points.
                const Vec2 pixel = fraction * screen.size;
                const engine::Ray ray = shot.camera->screenPointToRay(pixel);
                EXPECT_NEAR(glm::length(ray.direction), 1.0f, 1e-5f);
                // A pixel's ray covers one pixel at every depth, so points at its start, near and
                // far must all project back to where it began, within a twentieth of a pixel.
                for (float distance : {0.0f, 3.0f, 40.0f}) {
                    const Vec3 onScreen = shot.camera->worldToScreenPoint(ray.pointAt(distance));
                    EXPECT_NEAR(onScreen.x, pixel.x, 0.05f);
                    EXPECT_NEAR(onScreen.y, pixel.y, 0.05f);
                }
                // The third component is a depth, and it has to survive the round trip along with
                // the pixel: 12 goes in and 12 comes back.
                const Vec3 world = shot.camera->screenToWorldPoint({pixel, 12.0f});
                const Vec3 back = shot.camera->worldToScreenPoint(world);
                expectNear(back, {pixel, 12.0f}, 0.05f);
            }
        }
    }
}

TEST(CameraMapping, ScreenAxesFollowTheCameraAndTheOriginIsBottomLeft) {
    Shot shot(false, {540, 960});
    shot.world.frame(engine::kFixedStep);
    const engine::Transform& t = shot.camera->transform();
    const engine::Ray centre = shot.camera->screenPointToRay({270, 480});
    expectNear(centre.direction, t.forward(), 1e-5f);
    // Right on screen is the camera's right; up on screen is towards its up.
    const engine::Ray right = shot.camera->screenPointToRay({540, 480});
    const engine::Ray top = shot.camera->screenPointToRay({270, 960});
    // With a 30 degree half angle the top ray leans sin 30° = 0.5 along the camera's up. The right
    // edge is nearer on this narrow screen: tan 30° * 540 / 960 = 0.325, or 0.31 once normalised.
    // Both clear 0.1, and a flipped axis would give a negative value.
    EXPECT_GT(glm::dot(right.direction - centre.direction, t.right()), 0.1f);
    EXPECT_GT(glm::dot(top.direction - centre.direction, t.up()), 0.1f);
    // The field of view is vertical: the top edge is half of it away from the centre.
    EXPECT_NEAR(std::acos(glm::dot(top.direction, centre.direction)) * engine::kRadToDeg, 30.0f, 1e-3f);
    // The ray starts on the near plane.
    EXPECT_NEAR(glm::dot(centre.origin - t.position(), t.forward()), shot.camera->nearClipPlane(), 1e-5f);
}

TEST(CameraMapping, OrthographicRaysAreParallelAndSpanTheSize) {
    for (const Screen& screen : kScreens) {
        SCOPED_TRACE(screen.name);
        Shot shot(true, screen.size);
        // The size is half the visible height, so 6 shows 12 units from bottom to top. The width
        // follows the aspect: 12 * 540 / 960 = 6.75 on the first screen.
        shot.camera->setOrthographicSize(6.0f);
        const engine::Ray bottom = shot.camera->screenPointToRay({0, 0});
        const engine::Ray top = shot.camera->screenPointToRay({screen.size.x, screen.size.y});
        expectNear(bottom.direction, top.direction, 1e-6f);
        // Parallel rays differ only in where they start, so the gap between the origins of two
        // opposite corners measures the whole view.
        const Vec3 across = top.origin - bottom.origin;
        const engine::Transform& t = shot.camera->transform();
        EXPECT_NEAR(glm::dot(across, t.up()), 12.0f, 1e-4f);
        EXPECT_NEAR(glm::dot(across, t.right()), 12.0f * screen.size.x / screen.size.y, 1e-4f);
    }
}

TEST(CameraMapping, TapRayFromTheMainCameraFindsTheRaftUnderTheFinger) {
    for (const Screen& screen : kScreens) {
        SCOPED_TRACE(screen.name);
        Shot shot(false, screen.size);
        engine::GameObject& raft = shot.world.createObject("Raft");
        // The box is 0.3 high and centred on y = 0, so its top face lies at y = 0.15, the height
        // aimed at and expected back below.
        raft.transform().setPosition({1.5f, 0.0f, 2.0f});
        raft.addComponent<engine::BoxCollider>().setSize({2.0f, 0.3f, 2.0f});
        engine::Camera* main = engine::Camera::main(shot.world);
        ASSERT_EQ(main, shot.camera);
        const Vec3 onScreen = main->worldToScreenPoint({1.5f, 0.15f, 2.0f});
        // No frame runs between placing the raft and casting, so the query has to see the new
        // collider where it stands now. Converting to Vec2 drops the depth, leaving what a finger
        // would give.
        const auto hit = shot.world.physics().rayCast(main->screenPointToRay(Vec2(onScreen)));
        ASSERT_TRUE(hit);
        EXPECT_EQ(hit->object, &raft);
        expectNear(hit->point, {1.5f, 0.15f, 2.0f}, 1e-3f);
    }
}

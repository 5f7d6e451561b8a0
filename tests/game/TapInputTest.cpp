// TapInputTest.cpp: taps through the real input path: what docks a raft and what does not.
#include "Scripts/Core/Player.h"
#include "Scripts/Core/TapPoint.h"
#include "engine/core/FrameStep.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "tests/support/GameRun.h"
#include "Scripts/Core/DockManager.h"
#include "Scripts/Core/Raft.h"
#include "engine/core/GameObject.h"
#include "engine/world/RunningWorld.h"
#include "engine/input/Input.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using testing_support::Harbour;
using testing_support::RaftPlacement;

namespace {

// The screen point over the middle of a raft's top face.
engine::Vec2 screenPointOf(Harbour& h, raftline::Raft& raft) {
    // The extents are half sizes, so going up by extents.y from the centre reaches the top face.
    const engine::Bounds b = raft.primaryMesh->bounds();
    const engine::Vec3 p = engine::Camera::main(h.world)->worldToScreenPoint(b.center + engine::Vec3(0, b.extents.y, 0));
    return {p.x, p.y};
}

// The press and the release get a frame each, so the game sees the pointer go down before it comes
// up. Two frames have passed when this returns.
void tap(Harbour& h, const engine::Vec2& point) {
    h.world.input().pushPointerDown(point);
    h.step();
    h.world.input().pushPointerUp(point);
    h.step();
}

// Raft 1 lies 0.35 above raft 0 at the same spot and covers it. Raft 2 stands apart at x = 3.5. At
// the start rafts 1 and 2 can be tapped and raft 0 cannot; the tests below refer to them by these
// indices.
const std::vector<RaftPlacement> kStack = {{"Raft2", 0, {0, 0, 9}}, {"Raft3", 1, {0, 0.35f, 9}}, {"Raft2", 2, {3.5f, 0, 9}}};

}  // namespace

TEST(TapInput, ATapOnASelectableRaftDocksIt) {
    Harbour h(1, kStack, "0011122");
    h.untilPlayable();
    engine::GameObject* top = h.rafts().child(1);
    tap(h, screenPointOf(h, h.raft(1)));
    EXPECT_EQ(top->parent(), h.dockObject(1));
    ASSERT_EQ(h.events("tap").size(), 1u);
    EXPECT_EQ(h.events("tap")[0]["raft"], "Raft 1");
}

TEST(TapInput, TapsDuringTheIntroDoNothing) {
    Harbour h(1, kStack, "0011122");
    h.step(5);  // the rafts are still growing; tap input is off
    EXPECT_FALSE(h.camera().getComponent<raftline::Player>()->enabled());
    tap(h, screenPointOf(h, h.raft(2)));
    EXPECT_EQ(h.rafts().childCount(), 3);
    // Three rafts: input comes on 3 x 0.1 + 0.5 s after the start.
    ASSERT_TRUE(h.runUntil([&] { return h.camera().getComponent<raftline::Player>()->enabled(); }, 2.0));
    EXPECT_NEAR(h.world.time(), 3 * 0.1 + 0.5 + 2.0 * engine::kFixedStep, 2.0 * engine::kFixedStep);
}

TEST(TapInput, ATapOnACoveredRaftDoesNothingUntilItsCoverHasGone) {
    Harbour h(1, kStack, "0011122");
    h.untilPlayable();
    engine::GameObject* bottom = h.rafts().child(0);
    // The covered raft's visible edge: aim past the top raft's end.
    raftline::Raft& covered = h.raft(0);
    const engine::Bounds b = covered.primaryMesh->bounds();
    const engine::Vec3 edge = b.center + engine::Vec3(0, b.extents.y, -b.extents.z * 0.9f);
    const engine::Vec3 p = engine::Camera::main(h.world)->worldToScreenPoint(edge);
    tap(h, {p.x, p.y});
    EXPECT_EQ(bottom->parent(), &h.rafts());
    h.dockManager().SetRaftToDoc(h.rafts().child(1));  // send the cover away
    tap(h, {p.x, p.y});
    EXPECT_NE(bottom->parent(), &h.rafts());
}

TEST(TapInput, ATapOverTheInterfaceDoesNothing) {
    Harbour h(1, kStack, "0011122");
    h.untilPlayable();
    // An image that takes pointer events, over the whole screen.
    engine::GameObject& canvas = h.world.createObject("Overlay");
    canvas.addComponent<engine::Canvas>();
    engine::GameObject& blocker = h.world.createObject("Blocker", &canvas);
    auto& rect = blocker.addComponent<engine::RectTransform>();
    rect.setAnchors({0, 0}, {1, 1});
    blocker.addComponent<engine::Image>();
    h.step();
    tap(h, screenPointOf(h, h.raft(2)));
    EXPECT_EQ(h.rafts().childCount(), 3);
    EXPECT_TRUE(h.events("tap").empty());
}

TEST(TapInput, HoldingThePressDocksOneRaft) {
    Harbour h(1, kStack, "0011122");
    h.untilPlayable();
    const engine::Vec2 point = screenPointOf(h, h.raft(2));
    h.world.input().pushPointerDown(point);
    h.step(30);
    EXPECT_EQ(h.events("tap").size(), 1u);
    EXPECT_EQ(h.rafts().childCount(), 2);
}

TEST(TapInput, TapsAfterALossDoNothing) {
    Harbour h(1, {{"Raft2", 0, {-4, 0, 9}}, {"Raft2", 1, {-1, 0, 9}}, {"Raft2", 2, {2, 0, 9}}, {"Raft2", 3, {5, 0, 9}}},
              "33001122");
    h.untilPlayable();
    // Each raft sent leaves the cluster, so child 0 is the next one each time: colours 0, 1 and 2.
    // The head of the queue has colour 3, so none of them can take it, and the level is lost with
    // one raft left.
    for (int i = 0; i < 3; ++i) h.dockManager().SetRaftToDoc(h.rafts().child(0));
    ASSERT_TRUE(h.runUntil([&] { return !h.events("lost").empty(); }, 3.0));
    tap(h, screenPointOf(h, h.raft(0)));
    EXPECT_TRUE(h.events("tap").empty());
    EXPECT_EQ(h.rafts().childCount(), 1);
}

// The built-in players aim where a finger could: a raft sliding out of the
// view is tapped on the part still on the screen, and not at all once it is
// gone (the point over its middle, off the screen, once passed for a tap).
TEST(TapInput, APlayerOfCodeTapsOnlyPointsOnTheScreen) {
    Harbour h(1, {{"Raft2", 0, {0, 0, 9}}}, "00");
    h.untilPlayable();
    raftline::Raft& raft = h.raft(0);
    const engine::Vec2 screen = h.world.input().screenSize();
    int partlyOn = 0, off = 0;
    for (float x = 0.0f; x < 30.0f; x += 0.25f) {
        raft.transform().setPosition({x, 0, 9});
        h.world.physics().syncTransforms();
        const std::optional<engine::Vec2> point = raftline::tapPointOn(h.world, raft);
        const engine::Vec2 middle = screenPointOf(h, raft);
        if (!point) {
            ++off;
            continue;
        }
        EXPECT_TRUE(point->x >= 0.0f && point->x < screen.x && point->y >= 0.0f && point->y < screen.y)
            << "x " << x << ": (" << point->x << ", " << point->y << ")";
        if (middle.x >= screen.x) ++partlyOn;
        EXPECT_EQ(h.world.mainCameraObject()->getComponent<raftline::Player>()->RaftHitAt(*point), &raft) << "x " << x;
    }
    EXPECT_GT(partlyOn, 0) << "the part still on the screen is tapped";
    EXPECT_GT(off, 0) << "a raft off the screen is not";
}

namespace {

// The covered raft's visible edge, past the top raft's end.
engine::Vec2 coveredEdgeOf(Harbour& h, raftline::Raft& covered) {
    const engine::Bounds b = covered.primaryMesh->bounds();
    const engine::Vec3 edge = b.center + engine::Vec3(0, b.extents.y, -b.extents.z * 0.9f);
    const engine::Vec3 p = engine::Camera::main(h.world)->worldToScreenPoint(edge);
    return {p.x, p.y};
}

}  // namespace

// A tap that sends nothing because the raft is covered, or because taps are not
// open yet, shows it: the raft shakes from side to side and comes back exactly
// where it lay, and the trace says why (the nudge cue: SoundCues). Nothing is
// sent and nothing waits on the shake. A second tap while it shakes does not
// start the shake again from where it has been taken.
TEST(TapInput, ATapThatSendsNothingNudgesTheRaftAndSendsNothing) {
    struct Case {
        const char* name;
        bool intro;
    };
    for (const Case c : {Case{"covered", false}, Case{"taps not open", true}}) {
        SCOPED_TRACE(c.name);
        Harbour h(1, kStack, "0011122");
        if (c.intro) {
            h.step(40);  // every raft has begun to grow, none is done
        } else {
            h.untilPlayable();
        }
        raftline::Raft& raft = c.intro ? h.raft(2) : h.raft(0);
        const engine::Vec2 point = c.intro ? screenPointOf(h, raft) : coveredEdgeOf(h, raft);
        ASSERT_EQ(h.camera().getComponent<raftline::Player>()->enabled(), !c.intro);
        const engine::Vec3 rest = raft.transform().localPosition();
        const int inFlight = h.dockManager().animationsInFlight();
        tap(h, point);
        const auto refused = h.events("tap_refused");
        ASSERT_EQ(refused.size(), 1u);
        EXPECT_EQ(refused[0]["raft"], raft.gameObject().name());
        EXPECT_EQ(refused[0]["reason"], c.intro ? "taps are not open yet" : "another raft covers it");
        EXPECT_NE(raft.transform().localPosition().x, rest.x) << "the raft shakes";
        EXPECT_EQ(raft.transform().localPosition().y, rest.y);
        tap(h, point);
        EXPECT_EQ(h.events("tap_refused").size(), 2u);
        h.runFor(0.5);
        EXPECT_EQ(raft.transform().localPosition(), rest) << "and lies where it lay";
        EXPECT_EQ(&h.rafts(), raft.gameObject().parent());
        EXPECT_TRUE(h.events("tap").empty());
        EXPECT_EQ(h.dockManager().animationsInFlight(), inFlight);
    }
}

// A tap the rafts answer nudges nothing, and neither does a tap once the level is lost.
TEST(TapInput, ATapOnASelectableRaftOrAfterALossNudgesNothing) {
    Harbour h(1, kStack, "0011122");
    h.untilPlayable();
    tap(h, screenPointOf(h, h.raft(1)));
    EXPECT_EQ(h.events("tap").size(), 1u);
    EXPECT_TRUE(h.events("tap_refused").empty());
    h.dockManager().setEnabled(false);  // as the loss test leaves it
    h.camera().getComponent<raftline::Player>()->setEnabled(false);
    tap(h, coveredEdgeOf(h, h.raft(0)));
    EXPECT_TRUE(h.events("tap_refused").empty());
}

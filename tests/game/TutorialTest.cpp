// TutorialTest.cpp: the tutorial's hand and cut-out image, and the shipped tutorials played through their overlay.
#include "Scripts/Core/DockManager.h"
#include "Scripts/Core/LevelComponents.h"
#include "Scripts/Core/Player.h"
#include "Scripts/Core/Raft.h"
#include "Scripts/Core/TapPoint.h"
#include "Scripts/Core/Spawner/CustomerSpawner.h"
#include "Scripts/UI/CutoutMaskUI.h"
#include "Scripts/UI/Hand.h"
#include "app/common/Autoplay.h"
#include "engine/core/FrameStep.h"
#include "engine/world/RunningWorld.h"
#include "Scripts/Managers/GameManager.h"
#include "engine/motion/TweenScheduler.h"
#include "engine/render/Camera.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "app/common/GameApp.h"
#include "engine/core/GameObject.h"
#include "engine/input/Input.h"
#include "tests/support/GameRun.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

using engine::Vec2;
using engine::Vec3;
using testing_support::GameRun;

namespace {

// --- the hand ---

// A hand on an overlay canvas, with a drawing as its first child (or beside it,
// for a hand with no child). The element that follows the pointer is the
// hand's own object, or a separate one.
struct HandRig {
    // Members are built in the order they are declared: the world must come first, since the
    // objects after it are created in it, and the canvas before its children.
    engine::RunningWorld world;
    engine::GameObject& canvas = world.createObject("Canvas");
    engine::GameObject& hand = world.createObject("Hand", &canvas);
    engine::GameObject& marker = world.createObject("Marker", &canvas);
    // Set in the constructor because its parent depends on the arguments: the hand, or the canvas
    // for a hand with no child.
    engine::GameObject& drawing;

    HandRig(bool followsItself, const Vec3& restScale, bool drawn = true)
        : drawing(world.createObject("Drawing", drawn ? &hand : &canvas)) {
        canvas.addComponent<engine::Canvas>();
        // The rect transforms go on before the Hand is added, because uiElement is fetched from
        // the follower further down and would be null without one.
        for (engine::GameObject* o : {&hand, &drawing, &marker}) o->addComponent<engine::RectTransform>();
        drawing.addComponent<engine::Image>();
        hand.transform().setLocalScale(restScale);
        // Off the screen's plane, so that a follow that keeps z would show.
        hand.transform().setPosition({10.0f, 20.0f, 7.0f});
        marker.transform().setPosition({30.0f, 40.0f, 7.0f});
        engine::GameObject& follower = followsItself ? hand : marker;
        hand.addComponent<raftline::Hand>().uiElement = follower.getComponent<engine::RectTransform>();
        // Runs one frame with no pointer event, so the hand is already set up when a test sends
        // its first move or press.
        world.frame(engine::kFixedStep);
    }

    void move(const Vec2& p) {
        world.input().pushPointerMove(p);
        world.frame(engine::kFixedStep);
    }
    // The press frame; the release comes with the next frame.
    void press(const Vec2& p) {
        world.input().pushPointerDown(p);
        world.frame(engine::kFixedStep);
        world.input().pushPointerUp(p);
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) world.frame(engine::kFixedStep);
    }
    // Counts tweens by the transform they act on, not by kind. A scale punch on the hand and a
    // rotation punch on the drawing are told apart because they sit on different objects.
    int punchesOn(engine::GameObject& o) { return world.tweens().countOnTarget(&o.transform()); }
    // How far the drawing has tipped about its right axis, in degrees.
    float tilt() const {
        // An upright drawing has up (0, 1, 0), which gives 0 degrees. A quarter turn about the
        // right axis makes it (0, 0, 1), and atan2(1, 0) gives 90.
        const Vec3 up = drawing.transform().up();
        return std::atan2(up.z, up.y) * 180.0f / 3.14159265f;
    }
};

// The press's punches on the fixed step: the scale's first leg (out to its
// peak) is a third of 0.3 s, six frames counting the press frame; the swing's
// is a third of 0.25 s, five frames.
constexpr int kFramesToPulsePeak = 6;
// Both frame counts include the press frame, so a test that has just called press runs one frame
// fewer to arrive at the peak.
constexpr int kFramesToSwingPeak = 5;
constexpr int kFramesToRest = 20;  // the 0.3 s punch, and a little more

// The hand tests run for both arrangements, because the follow acts on uiElement while the punches
// act on the hand's own object.
struct FollowCase {
    const char* what;
    bool followsItself;
};
const FollowCase kFollowCases[] = {{"the hand follows itself", true}, {"the hand moves another element", false}};

}  // namespace

TEST(TutorialHand, WithoutAPressItOnlyFollowsThePointerAtDepthZero) {
    for (const FollowCase& c : kFollowCases) {
        SCOPED_TRACE(c.what);
        HandRig rig(c.followsItself, Vec3(1.0f));
        engine::GameObject& follower = c.followsItself ? rig.hand : rig.marker;
        // Read before any move, so the second case can show that the hand stays put, still at
        // depth 7, while the marker moves.
        const Vec3 handAt = rig.hand.transform().position();
        for (const Vec2& p : {Vec2(0.0f, 0.0f), Vec2(270.0f, 480.0f), Vec2(539.0f, 12.5f), Vec2(100.0f, 959.0f)}) {
            rig.move(p);
            EXPECT_EQ(follower.transform().position(), Vec3(p.x, p.y, 0.0f));
            EXPECT_EQ(rig.hand.transform().localScale(), Vec3(1.0f));
            EXPECT_EQ(rig.drawing.transform().localRotation(), engine::Quat(1.0f, 0.0f, 0.0f, 0.0f));
            // No tween may exist on any of the three objects, which also rules out a punch that
            // has started but not yet changed a pose.
            EXPECT_EQ(rig.punchesOn(rig.hand) + rig.punchesOn(rig.drawing) + rig.punchesOn(rig.marker), 0);
        }
        if (!c.followsItself) {
            EXPECT_EQ(rig.hand.transform().position(), handAt) << "only uiElement follows";
        }
    }
}

TEST(TutorialHand, APressPunchesTheHandsScaleAndItsFirstChildsRotationFromTheSameFrame) {
    for (const FollowCase& c : kFollowCases) {
        SCOPED_TRACE(c.what);
        // A rest scale other than 1 shows that the punch is in proportion to it: 1.5 must peak at
        // 2.0, whereas a fixed extra third would give about 1.83.
        const Vec3 rest(1.5f);
        HandRig rig(c.followsItself, rest);
        rig.press({200.0f, 300.0f});
        // Both tweens run and have moved in the press frame itself.
        EXPECT_EQ(rig.punchesOn(rig.hand), 1);
        EXPECT_EQ(rig.punchesOn(rig.drawing), 1);
        EXPECT_EQ(rig.punchesOn(rig.marker), 0) << "the punches act on the hand's object, not on uiElement";
        EXPECT_GT(rig.hand.transform().localScale().x, rest.x);
        EXPECT_GT(rig.tilt(), 1.0f);

        // The press was frame one, so four more make five, the peak of the swing. One frame later
        // the scale reaches its own peak.
        rig.frames(kFramesToSwingPeak - 1);
        EXPECT_NEAR(rig.tilt(), 90.0f, 0.5f) << "a quarter turn about the drawing's right axis";
        rig.frames(kFramesToPulsePeak - kFramesToSwingPeak);
        // Each axis is checked, as the pulse must be even: 1.5 x 4 / 3 = 2.0 on all three.
        for (int axis = 0; axis < 3; ++axis) EXPECT_NEAR(rig.hand.transform().localScale()[axis], rest.x * 4.0f / 3.0f, 1e-3f);

        rig.frames(kFramesToRest);
        // The scale must come back exactly, because even a small leftover would add up over many
        // presses. The tilt gets a tolerance since it is worked out through a rotation and atan2.
        EXPECT_EQ(rig.hand.transform().localScale(), rest);
        EXPECT_NEAR(rig.tilt(), 0.0f, 1e-3f);
        EXPECT_EQ(rig.punchesOn(rig.hand) + rig.punchesOn(rig.drawing), 0);
    }
}

TEST(TutorialHand, APressDuringAPunchStartsAgainFromTheRestPose) {
    const Vec3 rest(1.5f);
    HandRig rig(true, rest);
    rig.press({200.0f, 300.0f});
    // Two more frames put the swing and the pulse midway, and also let the release of the first
    // press go through before the second one is sent.
    rig.frames(2);
    // Three frames in, the scale must be past 1.8 on its way to 2.0 and the drawing tipped past 45
    // degrees. This proves that the second press lands inside the punch, where a wrong rest pose
    // would show.
    ASSERT_GT(rig.hand.transform().localScale().x, rest.x * 1.2f);
    ASSERT_GT(rig.tilt(), 45.0f);

    rig.press({220.0f, 310.0f});
    // Two tweens on one transform would both write the same value, so the count must stay at one.
    EXPECT_EQ(rig.punchesOn(rig.hand), 1) << "the first punch was rewound, not left running beside the second";
    EXPECT_EQ(rig.punchesOn(rig.drawing), 1);
    rig.frames(kFramesToSwingPeak - 1);
    EXPECT_NEAR(rig.tilt(), 90.0f, 0.5f) << "the swing starts again from the upright drawing";
    rig.frames(kFramesToPulsePeak - kFramesToSwingPeak);
    // A third of the rest scale; a third of the punched scale would peak higher.
    EXPECT_NEAR(rig.hand.transform().localScale().x, rest.x * 4.0f / 3.0f, 1e-3f);

    rig.frames(kFramesToRest);
    EXPECT_EQ(rig.hand.transform().localScale(), rest);
    EXPECT_NEAR(rig.tilt(), 0.0f, 1e-3f);
}

TEST(TutorialHand, AHandWithNoDrawingStillPulsesAndFollows) {
    HandRig rig(true, Vec3(1.0f), false);
    ASSERT_EQ(rig.hand.childCount(), 0);
    rig.press({50.0f, 60.0f});
    EXPECT_EQ(rig.hand.transform().position(), Vec3(50.0f, 60.0f, 0.0f));
    EXPECT_EQ(rig.punchesOn(rig.hand), 1);
    // The drawing still exists here, but beside the hand under the canvas, so the zero shows that
    // the swing is looked up through the hand's children.
    EXPECT_EQ(rig.punchesOn(rig.drawing), 0) << "only the hand's own child swings";
}

// --- the cut-out image ---

TEST(CutoutMask, DrawsWithACopyWhoseComparisonIsNotEqualAndLeavesTheBaseAsItWas) {
    using namespace engine::stencil;
    struct Case {
        const char* what;
        engine::Material base;
    };
    // A material from outside any mask and materials from one and two masks deep carry different
    // stencil settings, so the change of comparison is tried on each.
    const Case cases[] = {
        {"outside any mask", engine::Image::defaultMaterial()},
        {"inside one mask", engine::Mask::testingMaterial(engine::Image::defaultMaterial(), 1)},
        {"inside two masks", engine::Mask::testingMaterial(engine::Image::defaultMaterial(), 2)},
    };
    // Made on its own with no object or world: the material it returns here depends only on the
    // base handed in.
    const raftline::CutoutMaskUI cutout;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A separate copy is handed over, so that c.base stays as the untouched value to compare
        // with afterwards.
        const engine::Material base = c.base;
        engine::Material drawn = cutout.materialForRendering(base);
        EXPECT_EQ(base, c.base) << "the base material is not changed";
        // Checked once by plain property name and number and once through the engine's constants,
        // so a change to either constant that breaks the pairing is caught.
        EXPECT_EQ(drawn.getInt("_StencilComp"), 6);
        EXPECT_EQ(drawn.getInt(kComp), kNotEqual);
        // Puts the base's comparison back into the copy. If the two are then equal, the comparison
        // was the only property that differed, without naming the others.
        drawn.setInt(kComp, base.getInt(kComp));
        EXPECT_EQ(drawn, base) << "nothing else differs from the base";
    }
}

TEST(CutoutMask, UnderAMaskItIsDrawnWhereTheMaskIsNotAndAPlainSiblingStaysInside) {
    engine::RunningWorld world;
    engine::GameObject& canvas = world.createObject("Canvas");
    canvas.addComponent<engine::Canvas>();
    engine::GameObject& hole = world.createObject("Hole", &canvas);
    hole.addComponent<engine::RectTransform>();
    hole.addComponent<engine::Image>();
    const engine::Mask& mask = hole.addComponent<engine::Mask>();
    // The shade is a child of the object that holds the mask, and so is the plain image below.
    // Both are tested against the same mask and differ only in the kind of graphic.
    engine::GameObject& shade = world.createObject("Shade", &hole);
    shade.addComponent<engine::RectTransform>();
    const auto& cutout = shade.addComponent<raftline::CutoutMaskUI>();
    engine::GameObject& plainObject = world.createObject("Plain", &hole);
    plainObject.addComponent<engine::RectTransform>();
    const auto& plain = plainObject.addComponent<engine::Image>();

    using namespace engine::stencil;
    const engine::Material drawn = cutout.renderMaterial();
    EXPECT_EQ(drawn.getInt(kComp), kNotEqual);
    // The reference must be the mask's own, or "not equal" would cut out some other shape.
    EXPECT_EQ(drawn.getInt(kRef), mask.stencilReference());
    EXPECT_EQ(drawn.getInt(kReadMask), plain.renderMaterial().getInt(kReadMask));
    EXPECT_EQ(drawn.getInt(kWriteMask), 0) << "the cut-out only tests the stencil";
    // The plain image keeps "equal" and is drawn inside the hole, so the reversed test belongs to
    // the cut-out alone and not to the mask.
    EXPECT_EQ(plain.renderMaterial().getInt(kComp), kEqual);
}

// --- the shipped tutorials ---

namespace {

// Also false when no Player is found, so it can be polled at any time while a level comes up.
bool tapsOpen(GameRun& run) {
    const auto* player = raftline::levelComponent<raftline::Player>(run.world());
    return player && player->enabled();
}

engine::GameObject& shownTutorial(GameRun& run, int index) {
    engine::GameObject* parent = run.gameManager().TuitorialParent;
    // These are EXPECT checks because the ASSERT macros return without a value and cannot be used
    // in a function that returns a reference.
    EXPECT_TRUE(parent && parent->activeInHierarchy());
    engine::GameObject* tutorial = parent ? parent->child(index) : nullptr;
    EXPECT_TRUE(tutorial && tutorial->activeInHierarchy());
    return *tutorial;
}

// Visits an object before its children and does not ask whether it is active, so graphics that are
// switched off are checked too.
void forEachObject(engine::GameObject& o, const std::function<void(engine::GameObject&)>& visit) {
    visit(o);
    for (int i = 0; i < o.childCount(); ++i) forEachObject(*o.child(i), visit);
}

// Reads the rafts' parent afresh on each call. A raft that has been sent off is no longer under
// it, so the list must be fetched again after a tap.
std::vector<raftline::Raft*> selectableRafts(GameRun& run) {
    std::vector<raftline::Raft*> out;
    engine::GameObject* rafts = raftline::levelComponent<raftline::DockManager>(run.world())->raftParentObject;
    for (int i = 0; rafts && i < rafts->childCount(); ++i) {
        auto* raft = rafts->child(i)->getComponent<raftline::Raft>();
        if (raft && raft->isEnabledToBeSelected()) out.push_back(raft);
    }
    return out;
}

// What the hole of each tutorial is cut around.
enum class Look { FreeRaft, QueueHead };

// The index is the tutorial's place among the children of TuitorialParent, and look picks which of
// the two hole checks applies to the level.
struct TutorialCase {
    int level;
    int index;
    Look look;
};
const TutorialCase kTutorials[] = {
    {1, 0, Look::FreeRaft}, {5, 1, Look::FreeRaft}, {10, 2, Look::QueueHead}, {19, 3, Look::FreeRaft}};

}  // namespace

TEST(TutorialOverlay, EachTutorialCutsItsHoleOverWhatToLookAtAndTakesNoPointerEvents) {
    // The widest and the narrowest portrait screens the game fills.
    for (const Vec2& screen : {Vec2(540.0f, 960.0f), Vec2(450.0f, 1050.0f)}) {
        for (const TutorialCase& c : kTutorials) {
            SCOPED_TRACE(::testing::Message() << "level " << c.level << " on " << screen.x << "x" << screen.y);
            GameRun run(c.level);
            // Set before the level is loaded, so that the camera and the overlay are laid out for
            // this screen from the start.
            run.world().input().setScreenSize(screen);
            run.untilLevelLoaded();
            ASSERT_TRUE(run.runUntil([&] { return tapsOpen(run); }, 5.0));
            engine::GameObject& tutorial = shownTutorial(run, c.index);

            auto* cutout = tutorial.findInSelfOrActiveDescendants<raftline::CutoutMaskUI>();
            ASSERT_NE(cutout, nullptr);
            EXPECT_GT(cutout->color().a, 0.3f) << "the screen around the hole is darkened";
            engine::GameObject* holeObject = cutout->gameObject().parent();
            ASSERT_NE(holeObject, nullptr);
            const auto* hole = holeObject->getComponent<engine::Mask>();
            ASSERT_TRUE(hole && hole->isActiveAndEnabled()) << "the cut-out lies in a mask";
            auto* hand = tutorial.findInSelfOrActiveDescendants<raftline::Hand>();
            ASSERT_NE(hand, nullptr);
            EXPECT_NE(hand->uiElement, nullptr);
            ASSERT_GE(hand->gameObject().childCount(), 1);
            EXPECT_NE(hand->gameObject().child(0)->getComponent<engine::Image>(), nullptr) << "the hand's drawing";
            auto* hint = tutorial.findInSelfOrActiveDescendants<engine::Text>();
            ASSERT_NE(hint, nullptr);
            EXPECT_FALSE(hint->text().empty());

            // The whole tutorial is walked, not just the graphics found above, since one graphic
            // that takes pointer events is enough to block a tap.
            forEachObject(tutorial, [](engine::GameObject& o) {
                for (int i = 0; i < o.componentCount(); ++i) {
                    if (auto* g = dynamic_cast<engine::Graphic*>(o.componentAt(i))) {
                        EXPECT_FALSE(g->raycastTarget()) << o.name() << " would take the taps meant for the rafts";
                    }
                }
            });

            // Every raft a finger could tap now stays tappable through the overlay.
            const auto* events = engine::EventSystem::current(run.world());
            ASSERT_NE(events, nullptr);
            int inHole = 0;
            for (raftline::Raft* raft : selectableRafts(run)) {
                const auto point = raftline::tapPointOn(run.world(), *raft);
                // A raft with no tappable point on the screen is passed over. The count below
                // still demands that at least one raft lies in the hole.
                if (!point) continue;
                EXPECT_TRUE(events->elementsAt(*point).empty()) << raft->gameObject().name();
                inHole += hole->containsScreenPoint(*point) ? 1 : 0;
            }
            if (c.look == Look::FreeRaft) {
                EXPECT_GE(inHole, 1) << "the hole shows a raft that can be tapped";
            } else {
                // The queue may still be empty when taps open, so this waits for the first
                // customer before asking where the head is.
                ASSERT_TRUE(run.runUntil(
                    [&] {
                        return raftline::levelComponent<raftline::CustomerSpawner>(run.world())->CustomerParent->childCount() > 0;
                    },
                    3.0));
                // Half a second more lets the head customer get to its place before its position
                // is read.
                run.runFor(0.5);
                engine::GameObject& head =
                    *raftline::levelComponent<raftline::CustomerSpawner>(run.world())->CustomerParent->child(0);
                // Keeps only x and y of the screen point, as the hole is tested on the screen and
                // depth plays no part.
                const Vec2 headOnScreen(engine::Camera::main(run.world())->worldToScreenPoint(head.transform().position()));
                EXPECT_TRUE(hole->containsScreenPoint(headOnScreen)) << "the hole shows the head of the queue";
            }
        }
    }
}

TEST(TutorialOverlay, LevelOneIsWonByRealTapsWithTheTutorialShowingAndTheHandOnEachTap) {
    raftline::Options options;
    // A fixed seed makes each run the same, so the number of taps checked at the end can be exact.
    options.seed = 1;
    GameRun run(1, options);
    run.untilLevelLoaded();
    ASSERT_TRUE(run.runUntil([&] { return tapsOpen(run); }, 5.0));
    engine::GameObject& tutorial = shownTutorial(run, 0);
    auto* hand = tutorial.findInSelfOrActiveDescendants<raftline::Hand>();
    ASSERT_TRUE(hand && hand->uiElement);
    const auto* player = raftline::levelComponent<raftline::Player>(run.world());

    int taps = 0;
    // The condition does the playing: each call looks for the win, then taps at most one raft.
    // Returning false lets the run go on a step before the next call, which sees the rafts as they
    // are by then.
    const bool won = run.runUntil(
        [&] {
            if (!run.events("won").empty()) return true;
            const std::vector<raftline::Raft*> rafts = selectableRafts(run);
            for (raftline::Raft* raft : rafts) {
                const auto point = raftline::tapPointOn(run.world(), *raft);
                if (!point) continue;
                run.world().input().pushPointerDown(*point);
                // Steps here, inside the condition, so that the checks below see the very frame of
                // the press, with the hand moved and its punch running.
                run.step();
                ++taps;
                EXPECT_FALSE(player->IsUIClicked()) << "the overlay took the tap on " << raft->gameObject().name();
                EXPECT_TRUE(tutorial.activeInHierarchy()) << "the tutorial shows to the last tap";
                EXPECT_EQ(hand->uiElement->transform().position(), Vec3(point->x, point->y, 0.0f));
                EXPECT_GT(run.world().tweens().countOnTarget(&hand->transform()), 0) << "the hand pulses";
                // Only queued here, and taken in by the run's next step, so the pointer is up
                // again before the next raft is pressed.
                run.world().input().pushPointerUp(*point);
                // Stops after one raft, because the tap has changed which rafts can be selected
                // and the list is out of date.
                break;
            }
            return false;
        },
        30.0);
    EXPECT_TRUE(won);
    EXPECT_EQ(run.events("tap").size(), 3u) << "every tap sent a raft";
    // Three presses and three "tap" events together mean that each press sent a raft and none was
    // swallowed by the overlay.
    EXPECT_EQ(taps, 3);
    EXPECT_FALSE(tutorial.activeInHierarchy()) << "the win screen replaces the tutorial";
}

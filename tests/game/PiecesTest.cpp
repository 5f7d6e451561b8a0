// PiecesTest.cpp: the colour changer, the raft's cover test and seats, and the queued customer.
#include "engine/physics/PhysicsWorld.h"
#include "tests/support/Expect.h"
#include "Scripts/ColorChanger.h"
#include "Scripts/Core/Customer.h"
#include "Scripts/Core/Raft.h"
#include "engine/core/FrameStep.h"
#include "engine/core/Log.h"
#include "engine/motion/PathFollower.h"
#include "engine/physics/Collider.h"
#include "engine/render/Animator.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/Renderer.h"
#include "engine/world/RunningWorld.h"
#include "Scripts/Core/DockManager.h"
#include "engine/core/Random.h"
#include "engine/core/GameObject.h"
#include "tests/support/GameRun.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <set>

using testing_support::expectNear;

using raftline::ColorChanger;
using testing_support::Harbour;
using testing_support::RaftPlacement;

namespace {

struct Piece {
    engine::RunningWorld world;
    engine::GameObject& object = world.createObject("Piece");
    engine::MeshRenderer& mesh;
    engine::SpriteRenderer& sprite;
    ColorChanger& color;

    Piece()
        : mesh(world.createObject("Mesh", &object).addComponent<engine::MeshRenderer>()),
          sprite(world.createObject("Sprite", &object).addComponent<engine::SpriteRenderer>()),
          color(addChanger(object, mesh, sprite)) {}

    // Runs from the constructor's initialiser list, so it is static and works only on the three
    // references it receives, not on a half-built Piece.
    static ColorChanger& addChanger(engine::GameObject& o, engine::MeshRenderer& m, engine::SpriteRenderer& s) {
        o.setActive(false);  // fields first, then the first activation applies them
        ColorChanger& c = o.addComponent<ColorChanger>();
        c.ColorChangeElements = {&m};
        c.ColorChangeSprite = {&s};
        o.setActive(true);
        return c;
    }
};

// The index must lie in the palette: callers here pass 0 to 7. The cast would turn a negative
// index into a huge one.
const engine::Color& palette(int i) { return ColorChanger::Palette()[static_cast<std::size_t>(i)]; }


}  // namespace

TEST(ColorChanger, SelectedColorOverridesADrawnColor) {
    Piece p;
    p.color.selectedColor = 3;
    p.color.ChooseRandomColorBetween(5);
    EXPECT_EQ(p.color.color, palette(3));
    EXPECT_EQ(p.mesh.material().color(), palette(3));
    EXPECT_EQ(p.sprite.color(), palette(3));
}

// A raft of the shipped templates with a palette index past the end, as a typing slip leaves it.
TEST(ColorChanger, ASelectedColorPastThePaletteKeepsItsColorWithOneWarning) {
    engine::ScopedLogCapture log;
    Harbour h(1, {{"Raft2", 9, {0, 0, 9}}, {"Raft2", 1, {3, 0, 9}}}, "11");
    h.step();
    EXPECT_EQ(log.count(), 1);
    EXPECT_NE(log.text().find("selectedColor 9 names no palette colour"), std::string::npos) << log.text();
    EXPECT_NE(log.text().find("Raft 0"), std::string::npos) << log.text();
}

TEST(ColorChanger, RandomColorsStayWithinTheirBound) {
    const std::pair<int, std::size_t> cases[] = {{3, 3}, {5, 5}, {8, 8}, {12, 8}};
    for (auto [bound, expected] : cases) {
        SCOPED_TRACE(bound);
        Piece p;
        p.world.random().seed(bound);
        std::set<int> seen;
        for (int i = 0; i < 400; ++i) {
            p.color.ChooseRandomColorBetween(bound);
            for (int k = 0; k < 8; ++k) {
                if (p.color.color == palette(k)) seen.insert(k);
            }
        }
        EXPECT_EQ(seen.size(), expected);
        EXPECT_LT(*seen.rbegin(), static_cast<int>(expected));
    }
}

TEST(ColorChanger, DimThenChangeColorFadesBackOverThreeTenths) {
    Piece p;
    p.color.color = palette(2);
    p.color.ChangeColor(false);
    p.color.MakeItDullForDisabled();
    expectNear(p.mesh.material().color(), {0.7f, 0.4117647f, 0.16470587f, 1.0f});
    EXPECT_EQ(p.color.color, palette(2));
    p.color.ChangeColor(true);
    p.world.frame(engine::kFixedStep);
    EXPECT_NE(p.mesh.material().color(), palette(2));
    for (int i = 0; i < 18; ++i) p.world.frame(engine::kFixedStep);
    expectNear(p.mesh.material().color(), palette(2));
    expectNear(p.sprite.color(), palette(2));
}

TEST(ColorChanger, ReenablingAGreyPieceShowsItsOwnColorAtOnce) {
    Piece p;
    p.color.color = palette(5);
    p.color.ForceColorToDisabled();
    expectNear(p.mesh.material().color(), {0.7176471f, 0.7176471f, 0.7176471f, 1.0f});
    p.object.setActive(false);
    p.object.setActive(true);
    EXPECT_EQ(p.mesh.material().color(), palette(5));
}

TEST(ColorChanger, WithNoRenderersEveryOperationStillUpdatesTheColor) {
    engine::RunningWorld world;
    ColorChanger& c = world.createObject("Bare").addComponent<ColorChanger>();
    c.selectedColor = 2;
    EXPECT_EQ(c.GetChoseColor(), palette(2));
    c.ChangeColor(true);
    c.MakeItDullForDisabled();
    c.ForceColorToDisabled();
    EXPECT_EQ(c.color, palette(2));
}

TEST(ColorChanger, EachRendererOwnsItsMaterial) {
    Harbour h(1, {{"Raft2", 0, {-2, 0, 9}}, {"Raft2", 1, {2, 0, 9}}}, "0011");
    // If both meshes shared one material, painting the second raft would repaint the first and the
    // two colours would read the same.
    EXPECT_NE(h.raft(0).primaryMesh->material().color(), h.raft(1).primaryMesh->material().color());
}

TEST(RaftCover, CoveredUncoveredAndTheLooksByLevel) {
    struct Case {
        int level;
        const char* look;
    };
    for (const Case c : {Case{18, "dimmed"}, Case{19, "grey"}}) {
        SCOPED_TRACE(c.level);
        Harbour h(c.level, {{"Raft2", 2, {0, 0, 9}}, {"Raft3", 1, {0, 0.35f, 9}}}, "22111");
        h.step();
        EXPECT_FALSE(h.raft(0).isEnabledToBeSelected());
        EXPECT_TRUE(h.raft(1).isEnabledToBeSelected());
        const engine::Color shown = h.raft(0).primaryMesh->material().color();
        if (std::string(c.look) == "grey") {
            expectNear(shown, {0.7176471f, 0.7176471f, 0.7176471f, 1.0f});
        } else {
            expectNear(shown, {0.7f, 0.4117647f, 0.16470587f, 1.0f});
        }
        EXPECT_FLOAT_EQ(h.raft(1).primaryMesh->material().getFloat("_OutlineScale"), 1.035f);
        EXPECT_FLOAT_EQ(h.raft(0).primaryMesh->material().getFloat("_OutlineScale"), 1.0f);
        // The lower raft lost its floating effect; the upper kept it.
        EXPECT_TRUE(h.raft(0).FloatingVFX->activeSelf());
        EXPECT_FALSE(h.raft(1).FloatingVFX->activeSelf());
        const auto rafts = h.events("raft");
        ASSERT_EQ(rafts.size(), 2u);
        EXPECT_EQ(rafts[0]["look"], c.look);
    }
}

TEST(RaftCover, ABlockerThatIsNoRaftCountsAsUncovered) {
    Harbour h(1, {{"Raft2", 0, {0, 0, 9}}, {"Raft2", 1, {0, 2.0f, 9}}}, "0011");
    // A plain box between the two rafts: the first thing above the lower raft.
    engine::GameObject& shelf = h.world.createObject("Shelf");
    // The lower raft is at height 0 and the upper at 2, so a search upwards meets this box at 1
    // before it reaches the raft.
    shelf.transform().setPosition({0, 1.0f, 9});
    shelf.addComponent<engine::BoxCollider>().setSize({2, 0.1f, 2});
    // Run again now that the shelf is in place, so that the cover test takes it into account.
    h.raft(0).Initialise();
    EXPECT_TRUE(h.raft(0).isEnabledToBeSelected());
}

TEST(RaftCover, AHitOnAChildOfAnotherRaftCountsAsThatRaft) {
    Harbour h(1, {{"Raft2", 0, {0, 0, 9}}}, "00");
    h.step();  // the level has started: its raft is at its size
    // A second raft whose only collider sits on a grandchild, above the first.
    engine::GameObject& other = h.world.createObject("Other", &h.rafts());
    other.addComponent<raftline::Raft>();
    engine::GameObject& deck = h.world.createObject("Deck", &h.world.createObject("Frame", &other));
    deck.transform().setPosition({0, 0.5f, 9});
    deck.addComponent<engine::BoxCollider>().setSize({1, 0.1f, 1});
    h.world.physics().syncTransforms();
    EXPECT_TRUE(h.raft(0).IsPartiallyHidden(false));
}

TEST(RaftCover, APrimaryMeshWithoutARendererCountsAsUncovered) {
    Harbour h(1, {{"Raft2", 0, {0, 0, 9}}, {"Raft3", 1, {0, 0.35f, 9}}}, "00111");
    raftline::Raft& lower = h.raft(0);
    lower.primaryMesh = nullptr;
    EXPECT_FALSE(lower.IsPartiallyHidden(false));
    EXPECT_FALSE(lower.IsPartiallyHidden(true));
}

TEST(RaftCover, TheWayFromCoveredToSelectableIsOneWayAndWaitsForEveryCover) {
    // The bottom raft lies under two rafts; sending one away leaves it covered.
    Harbour h(1, {{"Raft3", 0, {0, 0, 9}}, {"Raft2", 1, {-0.8f, 0.35f, 9}}, {"Raft2", 2, {0.8f, 0.35f, 9}}}, "0001122");
    h.untilPlayable();
    raftline::Raft& bottom = h.raft(0);
    h.dockManager().SetRaftToDoc(h.rafts().child(2));
    EXPECT_FALSE(bottom.isEnabledToBeSelected());
    h.dockManager().SetRaftToDoc(h.rafts().child(1));
    EXPECT_TRUE(bottom.isEnabledToBeSelected());
    // It fades from its dimmed look to its colour over 0.3 s.
    h.step();
    EXPECT_NE(bottom.primaryMesh->material().color(), palette(0));
    h.runFor(0.3);
    expectNear(bottom.primaryMesh->material().color(), palette(0));
    // Nothing makes it covered again, and a second check changes nothing.
    bottom.CheckIfBlocked();
    EXPECT_TRUE(bottom.isEnabledToBeSelected());
}

// A raft lies beside the covered one, clear of its cast as placed; turned as the
// sway turns rafts, its corner reaches over the covered raft. Sending the one
// raft that lay over it uncovers it all the same, and whichever way the
// neighbour has turned, it is not covered by it.
TEST(RaftCover, ARaftTurnedAfterTheFirstCoverTestNeverCoversAnother) {
    for (const float yaw : {0.0f, 10.0f, -10.0f}) {
        SCOPED_TRACE(yaw);
        Harbour h(1, {{"Raft2", 0, {0, 0, 9}}, {"Raft2", 1, {0, 0.35f, 9}}, {"Raft3", 2, {2.045f, 0.35f, 9}}}, "0011222");
        h.untilPlayable();
        raftline::Raft& lower = h.raft(0);
        raftline::Raft& beside = h.raft(2);
        ASSERT_FALSE(lower.isEnabledToBeSelected());
        ASSERT_TRUE(beside.isEnabledToBeSelected());
        beside.transform().setLocalRotation(engine::quatFromEuler({0.0f, yaw, 0.0f}));
        h.world.physics().syncTransforms();
        // The turn matters to a cast made now: past the raft on top, it meets the neighbour.
        engine::Collider* top = h.raft(1).gameObject().findInSelfOrActiveDescendants<engine::Collider>();
        top->setEnabled(false);
        EXPECT_EQ(lower.CoveringRaft(false) == &beside, yaw != 0.0f) << "the fixture no longer shows a turned neighbour";
        top->setEnabled(true);
        h.dockManager().SetRaftToDoc(h.rafts().child(1));
        EXPECT_TRUE(lower.isEnabledToBeSelected());
    }
}

// A raft built with the level waits unseen (scale 0) until the intro grows it.
// One that no intro takes (a raft made at the scene root leaves the dock
// manager no cluster to grow) shows at its size once the level has started,
// rather than stay unseen.
TEST(RaftIntro, ARaftWaitsForTheIntroAndOneNoIntroTakesShowsAtItsSize) {
    {
        Harbour h(1, {{"Raft2", 0, {0, 0, 9}}, {"Raft3", 1, {3, 0, 9}}}, "00111");
        EXPECT_EQ(h.rafts().child(1)->transform().localScale(), engine::Vec3(0.0f));
        h.step();
        EXPECT_LT(h.rafts().child(1)->transform().localScale().x, 0.1f) << "the second raft grows after the first";
        h.runFor(1.0);
        for (int i = 0; i < 2; ++i) EXPECT_EQ(h.rafts().child(i)->transform().localScale(), h.raft(i).tempScale);
    }
    Harbour h(1, {{"Raft2", 0, {0, 0, 9}}}, "00");
    engine::GameObject& stray = h.world.createObject("Stray");
    stray.transform().setLocalScale(engine::Vec3(1.5f));
    stray.addComponent<raftline::Raft>();
    EXPECT_EQ(stray.transform().localScale(), engine::Vec3(0.0f));
    h.step();
    EXPECT_EQ(stray.transform().localScale(), engine::Vec3(1.5f));
    EXPECT_EQ(h.rafts().child(0)->transform().localScale(), h.raft(0).tempScale);
}

TEST(RaftSeats, SpaceNeedsADockedRaftWithAFreeSeat) {
    Harbour h(1, {{"Raft2", 0, {0, 0, 9}}}, "00");
    raftline::Raft& raft = h.raft(0);
    // Passengers and seat markers hang under two different parents: the children here are the
    // seats taken, those of ReferenceCxPositionParent the seats there are.
    engine::GameObject* passengers = raft.CxPositionParent;
    struct Case {
        bool docked;
        int load;
        bool expected;
    };
    // Raft2 has two seats: loads 0 and 1 leave room, load 2 does not, and an empty raft that is
    // not docked offers none.
    for (const Case c : {Case{false, 0, false}, Case{true, 0, true}, Case{true, 1, true}, Case{true, 2, false}}) {
        raft.isDocked = c.docked;
        while (passengers->childCount() > c.load) passengers->child(0)->setParent(nullptr);
        while (passengers->childCount() < c.load) h.world.createObject("Sitter", passengers);
        EXPECT_EQ(raft.isSpaceAvilable(), c.expected) << c.docked << " " << c.load;
    }
    // No seat markers: never space.
    engine::GameObject* seats = raft.ReferenceCxPositionParent;
    while (seats->childCount() > 0) seats->child(0)->setParent(nullptr);
    while (passengers->childCount() > 0) passengers->child(0)->setParent(nullptr);
    // The raft is still docked from the last case and now carries nobody, so only the missing
    // markers can make this false.
    EXPECT_FALSE(raft.isSpaceAvilable());
}

namespace {

raftline::Customer& customerAt(Harbour& h, int index) { return *h.customers().child(index)->getComponent<raftline::Customer>(); }

// Takes the head out of the queue as a boarding would: onto the raft's seats.
void seatHead(Harbour& h) { h.customers().child(0)->setParent(h.raft(0).CxPositionParent); }

double percentOf(Harbour& h, int index) { return h.customers().child(index)->getComponent<engine::PathFollower>()->percent(); }

}  // namespace

TEST(QueuedCustomer, StandsAtItsPlaceAndAnUnchangedIndexDoesNothing) {
    Harbour h(1, {{"Raft3", 0, {0, 0, 9}}}, "000");
    h.step(2);
    EXPECT_NEAR(percentOf(h, 0), 0.99, 1e-6);
    EXPECT_NEAR(percentOf(h, 1), 0.96, 1e-6);
    // Places are 0.03 apart, counted back from 0.99 at the head: index 1 stands at 0.96, and index
    // 32 at 0.99 - 0.96 = 0.03, still on the path.
    EXPECT_FLOAT_EQ(raftline::Customer::PathPercentFor(32), 0.99f - 0.03f * 32.0f);
    customerAt(h, 1).MoveToPositition(false);
    h.step();
    EXPECT_NEAR(percentOf(h, 1), 0.96, 1e-6);
    EXPECT_FALSE(h.customers().child(1)->findInSelfOrActiveDescendants<engine::Animator>()->getBool("isMoving"));
}

// Far back, where every place clamps to the path's start, a move up the queue
// leaves the customer where it stands and times its walking pose exactly as a
// glide nearer the head does: both poses end on the same frame.
TEST(QueuedCustomer, FarBackAMoveUpLeavesItWhereItStandsAndEndsItsWalkWithTheOthers) {
    // Forty seats for the forty customers: a fixed queue must fill its stage's seats.
    std::vector<RaftPlacement> rafts;
    for (int i = 0; i < 14; ++i) {
        rafts.push_back({i < 12 ? "Raft3" : "Raft2",
                         0,
                         {-3.0f + 2.0f * static_cast<float>(i % 4), 0, 7.0f + 2.0f * static_cast<float>(i / 4)}});
    }
    Harbour h(1, rafts, std::string(40, '0'));
    h.step(2);
    ASSERT_EQ(h.customers().childCount(), 40);
    ASSERT_EQ(percentOf(h, 38), 0.0);
    ASSERT_GT(percentOf(h, 3), 0.0);
    engine::GameObject* far = h.customers().child(38);
    engine::GameObject* near = h.customers().child(3);
    const engine::Vec3 farWhere = far->transform().position();
    const engine::Vec3 nearWhere = near->transform().position();
    auto walking = [](engine::GameObject* customer) {
        return customer->findInSelfOrActiveDescendants<engine::Animator>()->getBool("isMoving");
    };
    seatHead(h);
    for (int i = 0; i < h.customers().childCount(); ++i) customerAt(h, i).MoveToPositition(false);
    int frames = 0;
    while (walking(near) && frames < 60) {
        EXPECT_TRUE(walking(far)) << "frame " << frames;
        EXPECT_EQ(far->transform().position(), farWhere);
        h.step();
        ++frames;
    }
    EXPECT_GT(frames, 5);
    EXPECT_FALSE(walking(far));
    EXPECT_EQ(far->transform().position(), farWhere);
    EXPECT_EQ(percentOf(h, 37), 0.0);
    EXPECT_NE(near->transform().position(), nearWhere);
}

TEST(QueuedCustomer, AGlideInterruptedByANewGlideStartsFromWhereTheCustomerIs) {
    Harbour h(1, {{"Raft3", 0, {0, 0, 9}}}, "000");
    h.step(2);
    engine::GameObject* third = h.customers().child(2);
    auto* follower = third->getComponent<engine::PathFollower>();
    seatHead(h);                               // the queue moves up by one
    customerAt(h, 1).MoveToPositition(false);  // index 2 -> 1
    h.step(5);
    const double midway = follower->percent();
    EXPECT_GT(midway, 0.93);
    EXPECT_LT(midway, 0.96);
    seatHead(h);                               // and again, mid-glide
    customerAt(h, 0).MoveToPositition(false);  // index 1 -> 0
    h.step();
    EXPECT_GT(follower->percent(), midway);
    EXPECT_LT(follower->percent(), midway + 0.01);
    h.runFor(0.2);
    EXPECT_NEAR(follower->percent(), 0.99, 1e-6);
}

TEST(QueuedCustomer, AHiddenCustomerIsRevealedOnceAtTheHead) {
    Harbour h(1, {{"Raft3", 0, {0, 0, 9}}}, "000", "2");
    h.step(2);
    raftline::Customer& third = customerAt(h, 2);
    EXPECT_TRUE(third.isHidden());
    EXPECT_TRUE(third.QuestionMarkObject->activeSelf());
    expectNear(third.primaryMesh->material().color(), {0.7176471f, 0.7176471f, 0.7176471f, 1.0f});
    // The value is the place the third customer holds after each pass: first 1, still hidden, then
    // 0, where it is revealed.
    for (int index : {1, 0}) {
        seatHead(h);
        for (int i = 0; i < h.customers().childCount(); ++i) customerAt(h, i).MoveToPositition(false);
        EXPECT_EQ(third.isHidden(), index != 0);
    }
    EXPECT_FALSE(third.QuestionMarkObject->activeSelf());
    EXPECT_EQ(third.ColorEnableVFX->parent(), nullptr);  // left where the customer stood
    EXPECT_FLOAT_EQ(third.primaryMesh->material().getFloat("_OutlineWidth"), 2.6f);
    h.runFor(0.3);
    expectNear(third.primaryMesh->material().color(), palette(0));
}

TEST(QueuedCustomer, HiddenAtTheHeadWhenPlacedIsRevealedAtOnce) {
    Harbour h(1, {{"Raft3", 0, {0, 0, 9}}}, "000", "0");
    h.step(2);
    // The list names customer 0, who is already at the head, so no move in the queue is needed to
    // reveal it.
    EXPECT_FALSE(customerAt(h, 0).isHidden());
    EXPECT_FALSE(customerAt(h, 0).QuestionMarkObject->activeSelf());
    EXPECT_EQ(h.customers().child(0)->getComponent<ColorChanger>()->color, palette(0));
}

TEST(QueuedCustomer, TakenWhileGlidingItStopsAndKeepsMoving) {
    Harbour h(1, {{"Raft3", 0, {0, 0, 9}}}, "000");
    h.step(2);
    engine::GameObject* second = h.customers().child(1);
    seatHead(h);
    customerAt(h, 0).MoveToPositition(false);
    h.step(3);
    auto* animator = second->findInSelfOrActiveDescendants<engine::Animator>();
    EXPECT_TRUE(animator->getBool("isMoving"));
    const engine::Vec3 where = second->transform().position();
    // Index 0 is now the customer held in second, caught three steps into its glide from 0.96 to
    // 0.99.
    customerAt(h, 0).DisableQueeing();
    EXPECT_EQ(second->getComponent<engine::PathFollower>(), nullptr);
    h.runFor(0.3);
    EXPECT_TRUE(animator->getBool("isMoving"));
    // Compared exactly: 0.3 s would be long enough to finish the glide, so any leftover motion
    // would show.
    EXPECT_EQ(second->transform().position(), where);
}

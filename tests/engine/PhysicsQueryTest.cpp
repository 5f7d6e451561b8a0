// PhysicsQueryTest.cpp: ray and box casts against box and mesh colliders, through the world.
#include "engine/core/FrameStep.h"
#include "engine/world/RunningWorld.h"
#include "engine/core/Scene.h"
#include "engine/core/GameObject.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/MeshFilter.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <optional>
#include <string>

namespace {

using engine::Vec3;
// Half the thickness is 0.15, so a level raft centred at height y has its faces at y - 0.15 and y
// + 0.15. Most expected distances below are derived from this, so changing the size means working
// them out again.
const Vec3 kRaftSize{2.0f, 0.3f, 2.0f};
const Vec3 kUp{0.0f, 1.0f, 0.0f};
const Vec3 kDown{0.0f, -1.0f, 0.0f};
// The covering test's box: nine tenths of a raft's half size.
const Vec3 kCoverHalf = kRaftSize * 0.45f;

// Each test makes its own world through this fixture, so no collider or query setting carries over
// from one test to another.
struct Harbour {
    engine::RunningWorld world;

    engine::GameObject& box(const std::string& name, const Vec3& position, const Vec3& size = kRaftSize, int layer = 0) {
        engine::GameObject& o = world.createObject(name);
        o.setLayer(layer);
        // The pose is set before the collider is added, so casts find the box here without a
        // flush. A move made after this function returns waits for syncTransforms or the next
        // frame.
        o.transform().setPosition(position);
        o.addComponent<engine::BoxCollider>().setSize(size);
        return o;
    }

    // A raft whose collider is the mesh of its own MeshFilter, as rafts are built.
    engine::GameObject& meshRaft(const std::string& name, const Vec3& position) {
        engine::GameObject& o = world.createObject(name);
        o.transform().setPosition(position);
        // The shape is set first so that the filter already has a mesh when the collider is added.
        // A shape set later is handed over with setMeshFrom, as the run-time mesh test does.
        o.addComponent<engine::MeshFilter>().setShape("roundedBox", kRaftSize, 0.1f);
        o.addComponent<engine::MeshCollider>();
        return o;
    }

    engine::PhysicsWorld& physics() { return world.physics(); }
};

// A small cluster: two rafts stacked, a third on another layer above them, a
// raft on the skipped layer 2, a trigger, a turned raft, and two mesh rafts.
struct Cluster : Harbour {
    // Groups that must not disturb each other stand at least 5 units apart along x or z, so a
    // vertical cast meets one group alone. Moving or adding an object can change the expected
    // names and distances of several table rows.
    Cluster() {
        box("Low", {0.0f, 0.0f, 0.0f});
        box("Mid", {0.0f, 2.0f, 0.0f});
        // Layer 8 is among the layers hit by default, so High answers ordinary casts, yet a mask
        // can single it out or hide it from the rafts on layer 0.
        box("High", {0.0f, 4.0f, 0.0f}, kRaftSize, 8);
        box("Skipped", {5.0f, 0.0f, 0.0f}, kRaftSize, 2);
        box("Trigger", {-5.0f, 0.0f, 0.0f}).getComponent<engine::BoxCollider>()->setIsTrigger(true);
        // Turned by 45 degrees, the square raft points its corners along x and z and reaches
        // 1.4142 from its centre instead of 1. A ray at z = 11.3 therefore meets it, since 10 +
        // 1.4142 = 11.4142, while an unturned raft would end at 11.
        box("Turned", {0.0f, 0.0f, 10.0f}).transform().setEulerAngles({0.0f, 45.0f, 0.0f});
        meshRaft("MeshLow", {10.0f, 0.0f, 0.0f});
        meshRaft("MeshHigh", {10.0f, 2.0f, 0.0f});
        // Turned got its angles after its collider was added, so without this flush casts would
        // still find it unturned.
        physics().syncTransforms();
    }
};

// A miss becomes the word "nothing", so one string comparison covers hits and misses alike. No
// object in a test may carry that name, or the two could not be told apart.
std::string nameOf(const std::optional<engine::RaycastHit>& hit) { return hit ? hit->object->name() : "nothing"; }

// One row of the cast table. The distance is how far the ray's origin or the box's centre travels
// before contact, so for a box its own half extent along the path is already taken off.
struct CastCase {
    const char* what;
    bool box;  // a box cast with kCoverHalf, else a ray
    Vec3 from;
    Vec3 direction;
    float maxDistance;
    engine::LayerMask mask;
    const char* expected;
    // Rows that expect "nothing" hold 0 here, and the test does not read it for them.
    float distance;  // when something is hit
};

// As the rows below show, this takes in layers 0 and 8 and passes over layer 2.
const engine::LayerMask kDefault = engine::LayerMask::defaultCasts();
const engine::LayerMask kEvery = engine::LayerMask::everything();

const CastCase kCases[] = {
    {"ray down meets the top raft first", false, {0, 10, 0}, kDown, engine::kInfinity, kDefault, "High", 5.85f},
    {"the mask hides the top raft", false, {0, 10, 0}, kDown, engine::kInfinity, engine::LayerMask::only(0), "Mid", 7.85f},
    {"ray up from below meets the lowest", false, {0, -5, 0}, kUp, engine::kInfinity, kDefault, "Low", 4.85f},
    {"ray from inside a raft ignores it", false, {0, 0, 0}, kUp, engine::kInfinity, kDefault, "Mid", 1.85f},
    {"ray from a raft's surface ignores it", false, {0, 0.15f, 0}, kUp, engine::kInfinity, kDefault, "Mid", 1.7f},
    {"ray stops at its distance", false, {0, -5, 0}, kUp, 4.0f, kDefault, "nothing", 0},
    {"an unnormalised direction measures in world units",
     false,
     {0, -5, 0},
     {0, 7, 0},
     engine::kInfinity,
     kDefault,
     "Low",
     4.85f},
    {"the default mask skips layer 2", false, {5, 10, 0}, kDown, engine::kInfinity, kDefault, "nothing", 0},
    {"every layer sees layer 2", false, {5, 10, 0}, kDown, engine::kInfinity, kEvery, "Skipped", 9.85f},
    {"triggers are hit by default", false, {-5, 10, 0}, kDown, engine::kInfinity, kDefault, "Trigger", 9.85f},
    {"ray misses beside the rafts", false, {0, 10, 1.2f}, kDown, engine::kInfinity, kDefault, "nothing", 0},
    {"a turned raft reaches its corner", false, {0, 10, 11.3f}, kDown, engine::kInfinity, kDefault, "Turned", 9.85f},
    {"a ray behind its origin is not hit", false, {0, 10, 0}, kUp, engine::kInfinity, kDefault, "nothing", 0},
    {"ray down on mesh rafts meets the upper", false, {10, 10, 0}, kDown, engine::kInfinity, kDefault, "MeshHigh", 7.85f},
    {"ray from inside a mesh raft leaves it", false, {10, 0, 0}, kUp, engine::kInfinity, kDefault, "MeshHigh", 1.85f},
    {"ray up through a mesh raft's underside", false, {10, -3, 0}, kUp, engine::kInfinity, kDefault, "MeshLow", 2.85f},

    {"box up from a covered raft finds its cover", true, {0, 0, 0}, kUp, 10.0f, kDefault, "Mid", 1.715f},
    {"box down from a raft finds the one under it", true, {0, 2, 0}, kDown, 10.0f, kDefault, "Low", 1.715f},
    {"box up from the top raft finds nothing", true, {0, 4, 0}, kUp, 10.0f, kDefault, "nothing", 0},
    {"box cast stops at its distance", true, {0, 0, 0}, kUp, 1.5f, kDefault, "nothing", 0},
    {"the mask lets the box pass the middle raft", true, {0, 0, 0}, kUp, 10.0f, engine::LayerMask::only(8), "High", 3.715f},
    {"a box starting partly in a raft ignores it", true, {0, 0.2f, 0}, kUp, 10.0f, kDefault, "Mid", 1.515f},
    {"a box clips the edge of a raft", true, {0, -3, 1.8f}, kUp, 10.0f, kDefault, "Low", 2.715f},
    {"where a ray beside that raft misses", false, {0, -3, 1.8f}, kUp, 10.0f, kDefault, "nothing", 0},
    {"box up from a mesh raft finds the mesh above", true, {10, 0, 0}, kUp, 10.0f, kDefault, "MeshHigh", 1.715f},
    {"box down from a mesh raft finds the mesh below", true, {10, 2, 0}, kDown, 10.0f, kDefault, "MeshLow", 1.715f},
    {"box sideways meets a turned raft's corner", true, {-5, 0, 10}, {1, 0, 0}, 10.0f, kDefault, "Turned", 5 - 1.4142f - 0.9f},
};

}  // namespace

TEST(PhysicsCasts, TableOfRaysAndBoxesAgainstTheCluster) {
    Cluster c;
    for (const CastCase& k : kCases) {
        // Adds the row's description to any failure inside the loop, since all rows share the same
        // assertions.
        SCOPED_TRACE(k.what);
        // Both kinds of cast go through the same checks; the box always has the covering test's
        // size, so rows cannot choose another.
        const auto hit = k.box ? c.physics().boxCast(k.from, kCoverHalf, k.direction, k.maxDistance, k.mask)
                               : c.physics().rayCast(k.from, k.direction, k.maxDistance, k.mask);
        EXPECT_EQ(nameOf(hit), k.expected);
        // The distance is compared only when the right object was met, so a wrong hit is reported
        // by its name and not a second time by a meaningless distance.
        if (hit && nameOf(hit) == k.expected) {
            EXPECT_NEAR(hit->distance, k.distance, 2e-3f);
            // The hit carries both an object and a collider, and the two must belong together.
            EXPECT_EQ(hit->object, &hit->collider->gameObject());
        }
    }
}

// A cover cast leaves out its own raft's collider: that raft is passed by, and
// leaving out the collider the box starts in changes nothing, since a box that
// starts inside a mesh only ever meets its back faces or touches it at the start.
TEST(PhysicsCasts, ABoxCastPassesTheColliderItLeavesOut) {
    Cluster c;
    // Looks a collider up by object name among the root objects, so a raft placed under a parent
    // would not be found. The search does not stop at the first match: with duplicate names the
    // last one found would win, so the names in the cluster must stay unique.
    auto colliderOf = [&](const char* name) -> const engine::Collider* {
        engine::GameObject* o = nullptr;
        // Both the active and the persistent scene are searched, so the lookup does not depend on
        // which of them holds the cluster. The active scene may be null, which the loop condition
        // allows for.
        for (engine::Scene* scene : {c.world.activeScene(), &c.world.persistentScene()}) {
            for (int i = 0; scene && i < scene->rootCount(); ++i) {
                if (scene->root(i)->name() == name) o = scene->root(i);
            }
        }
        // Asking for the base class finds box and mesh colliders alike, which the rows need: they
        // leave out both Mid and MeshLow.
        return o ? o->getComponent<engine::Collider>() : nullptr;
    };
    // The boxes start at a raft's centre and go up. With Mid left out, the path runs on to High: 4
    // - 0.15 - 0.135 = 3.715. A null leftOut means that no collider is excluded.
    const struct {
        const char* what;
        Vec3 from;
        const char* leftOut;
        const char* expected;
        float distance;
    } rows[] = {
        {"the cover left out, the raft above it answers", {0, 0, 0}, "Mid", "High", 3.715f},
        {"a collider off the path changes nothing", {0, 0, 0}, "Skipped", "Mid", 1.715f},
        {"the box raft's own box left out changes nothing", {0, 0, 0}, "Low", "Mid", 1.715f},
        {"the box raft's own mesh left out changes nothing", {10, 0, 0}, "MeshLow", "MeshHigh", 1.715f},
        {"nothing left out", {10, 0, 0}, nullptr, "MeshHigh", 1.715f},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        const engine::Collider* leftOut = row.leftOut ? colliderOf(row.leftOut) : nullptr;
        // A name that is not found gives null, which is also how the cast is told to leave nothing
        // out. Without this check, a misspelt name in a row that expects no change would still
        // pass.
        if (row.leftOut) {
            ASSERT_NE(leftOut, nullptr);
        }
        const auto hit = c.physics().boxCast(row.from, kCoverHalf, kUp, 10.0f, kDefault, leftOut);
        EXPECT_EQ(nameOf(hit), row.expected);
        // A missing hit has already failed the name comparison, so here it is enough not to read
        // through an empty optional.
        if (hit) {
            EXPECT_NEAR(hit->distance, row.distance, 1e-3f);
        }
    }
}

TEST(PhysicsCasts, HitPointAndNormalLieOnTheSurfaceMet) {
    Cluster c;
    // Off the centre in x and z, so the check on the point's x shows that the hit lies on the ray
    // and not at the middle of the raft.
    const auto ray = c.physics().rayCast({0.3f, -5.0f, 0.2f}, kUp);
    ASSERT_TRUE(ray);
    EXPECT_NEAR(ray->point.y, -0.15f, 1e-4f);
    EXPECT_NEAR(ray->point.x, 0.3f, 1e-4f);
    // The normal points against the ray: going up, the ray meets an underside, which faces down.
    EXPECT_NEAR(ray->normal.y, -1.0f, 1e-4f);

    // The box starts inside Low and must pass it by, so the surface met is Mid's underside at 2 -
    // 0.15 = 1.85.
    const auto box = c.physics().boxCast({0.0f, 0.0f, 0.0f}, kCoverHalf, kUp, 10.0f);
    ASSERT_TRUE(box);
    EXPECT_NEAR(box->point.y, 1.85f, 1e-3f);  // the underside of the raft above
    // Two level faces touch over a whole area, so no single contact point is the right one. The
    // test asks only that x lies within the box's half width of 0.9.
    EXPECT_LE(std::abs(box->point.x), 0.9f + 1e-3f);
    EXPECT_NEAR(box->normal.y, -1.0f, 1e-4f);

    const auto mesh = c.physics().rayCast({10.2f, 10.0f, 0.1f}, kDown);
    ASSERT_TRUE(mesh);
    // MeshHigh is centred at height 2, which puts its top at 2.15.
    EXPECT_NEAR(mesh->point.y, 2.15f, 1e-4f);
    EXPECT_NEAR(mesh->normal.y, 1.0f, 1e-4f);
}

TEST(PhysicsCasts, TriggersFollowTheGlobalSetting) {
    Cluster c;
    // The setting belongs to the physics world and governs ray and box casts alike. Nothing else
    // stands below the trigger, so once it is skipped both casts must come back empty.
    c.physics().setQueriesHitTriggers(false);
    EXPECT_EQ(nameOf(c.physics().rayCast({-5.0f, 10.0f, 0.0f}, kDown)), "nothing");
    EXPECT_EQ(nameOf(c.physics().boxCast({-5.0f, 10.0f, 0.0f}, kCoverHalf, kDown, 20.0f)), "nothing");
    c.physics().setQueriesHitTriggers(true);
    // Switching the setting back is enough; the trigger's collider itself was not touched.
    EXPECT_EQ(nameOf(c.physics().rayCast({-5.0f, 10.0f, 0.0f}, kDown)), "Trigger");
}

TEST(PhysicsCasts, BackfacesCountOnlyWhenAsked) {
    Cluster c;
    // From inside the lower mesh raft, straight down: only its own underside, seen from behind.
    EXPECT_EQ(nameOf(c.physics().rayCast({10.0f, 0.0f, 0.0f}, kDown)), "nothing");
    // The same ray now counts faces seen from behind and stops at the underside of the raft it
    // started in.
    c.physics().setQueriesHitBackfaces(true);
    const auto hit = c.physics().rayCast({10.0f, 0.0f, 0.0f}, kDown);
    EXPECT_EQ(nameOf(hit), "MeshLow");
}

TEST(PhysicsCasts, ZeroDirectionOrDistanceFindsNothing) {
    Cluster c;
    // A zero vector cannot be normalised, so it has to come out as a miss. From this point a
    // proper downward ray would meet High, so the empty result is due to the zero alone.
    EXPECT_FALSE(c.physics().rayCast({0.0f, 10.0f, 0.0f}, Vec3(0.0f)));
    // An explicit distance of 0 must not be taken for the omitted argument, which leaves the ray
    // free to reach the rafts below.
    EXPECT_FALSE(c.physics().rayCast({0.0f, 10.0f, 0.0f}, kDown, 0.0f));
    EXPECT_FALSE(c.physics().boxCast({0.0f, 10.0f, 0.0f}, kCoverHalf, Vec3(0.0f), 10.0f));
}

// --- which colliders count ---

TEST(PhysicsMembership, DisabledColliderIsNotHitUntilEnabledAgain) {
    Harbour h;
    engine::GameObject& raft = h.box("Raft", {0.0f, 0.0f, 0.0f});
    auto* collider = raft.getComponent<engine::BoxCollider>();
    // Enabling and disabling count at the very next query: unlike a move, they need no flush.
    collider->setEnabled(false);
    EXPECT_FALSE(h.physics().rayCast({0.0f, 5.0f, 0.0f}, kDown));
    EXPECT_FALSE(h.physics().boxCast({0.0f, 5.0f, 0.0f}, kCoverHalf, kDown, 10.0f));
    // The collider comes back at the place it had, without being set up again.
    collider->setEnabled(true);
    EXPECT_EQ(nameOf(h.physics().rayCast({0.0f, 5.0f, 0.0f}, kDown)), "Raft");
}

TEST(PhysicsMembership, InactiveObjectOrAncestorHidesItsCollider) {
    Harbour h;
    engine::GameObject& parent = h.world.createObject("Parent");
    engine::GameObject& raft = h.box("Raft", {0.0f, 0.0f, 0.0f});
    // The parent stands at the origin with no turn or scale, so the raft stays under the test's
    // ray.
    raft.setParent(&parent);
    raft.setActive(false);
    EXPECT_FALSE(h.physics().rayCast({0.0f, 5.0f, 0.0f}, kDown));
    // The raft itself is made active again before its parent is switched off, so the next miss can
    // come only from the ancestor.
    raft.setActive(true);
    parent.setActive(false);
    EXPECT_FALSE(h.physics().rayCast({0.0f, 5.0f, 0.0f}, kDown));
    parent.setActive(true);
    EXPECT_TRUE(h.physics().rayCast({0.0f, 5.0f, 0.0f}, kDown));
}

TEST(PhysicsMembership, RemovedColliderLeavesAtOnce) {
    Harbour h;
    engine::GameObject& raft = h.box("Raft", {0.0f, 0.0f, 0.0f});
    raft.removeComponent(*raft.getComponent<engine::BoxCollider>());
    EXPECT_FALSE(h.physics().rayCast({0.0f, 5.0f, 0.0f}, kDown));
    // The count drops as soon as the component is removed, before a frame has run.
    EXPECT_EQ(h.physics().colliderCount(), 0);
    h.world.frame(engine::kFixedStep);  // deleted at the end of the frame: nothing may dangle
    EXPECT_FALSE(h.physics().rayCast({0.0f, 5.0f, 0.0f}, kDown));
}

TEST(PhysicsMembership, LayerChangeCountsAtTheNextQuery) {
    Harbour h;
    engine::GameObject& raft = h.box("Raft", {0.0f, 0.0f, 0.0f});
    // Layer 2 is outside the default mask, so the same ray that would have met the raft on layer 0
    // now passes it. No flush is needed for this.
    raft.setLayer(2);
    EXPECT_FALSE(h.physics().rayCast({0.0f, 5.0f, 0.0f}, kDown));
    // Shows that the raft is still there under its new layer, and that the miss above came from
    // the mask.
    EXPECT_TRUE(h.physics().rayCast({0.0f, 5.0f, 0.0f}, kDown, engine::kInfinity, engine::LayerMask::only(2)));
}

// --- poses and the flush ---

TEST(PhysicsPoses, MovesReachQueriesOnlyAtAFlush) {
    Harbour h;
    engine::GameObject& raft = h.box("Raft", {0.0f, 0.0f, 0.0f});
    // The collider was added at the origin, so this move changes the transform while queries keep
    // the earlier pose.
    raft.transform().setPosition({20.0f, 0.0f, 0.0f});
    EXPECT_EQ(nameOf(h.physics().rayCast({0.0f, 5.0f, 0.0f}, kDown)), "Raft") << "the old pose, until a flush";
    // The new place must be empty as well: until the flush the collider is in one place, not in
    // both.
    EXPECT_FALSE(h.physics().rayCast({20.0f, 5.0f, 0.0f}, kDown));
    h.physics().syncTransforms();
    EXPECT_FALSE(h.physics().rayCast({0.0f, 5.0f, 0.0f}, kDown));
    EXPECT_EQ(nameOf(h.physics().rayCast({20.0f, 5.0f, 0.0f}, kDown)), "Raft");
}

TEST(PhysicsPoses, EachFrameStartsWithAFlush) {
    Harbour h;
    engine::GameObject& raft = h.meshRaft("Raft", {0.0f, 0.0f, 0.0f});
    raft.transform().setPosition({0.0f, 3.0f, 0.0f});
    // The raft has already been moved to height 3, but casts still meet its old top at 0.15, after
    // 9.85.
    EXPECT_NEAR(h.physics().rayCast({0.0f, 10.0f, 0.0f}, kDown)->distance, 9.85f, 1e-4f);
    // No syncTransforms is called here, so the new distance of 10 - 3.15 = 6.85 shows that running
    // a frame flushes the poses.
    h.world.frame(engine::kFixedStep);
    EXPECT_NEAR(h.physics().rayCast({0.0f, 10.0f, 0.0f}, kDown)->distance, 6.85f, 1e-4f);
}

TEST(PhysicsPoses, MovingAParentMovesTheColliderBelowIt) {
    Harbour h;
    engine::GameObject& parent = h.world.createObject("Cluster");
    engine::GameObject& raft = h.box("Raft", {0.0f, 0.0f, 0.0f});
    raft.setParent(&parent);
    // Settles the raft under its parent first, so the result below comes from changes to the
    // parent alone.
    h.physics().syncTransforms();
    parent.transform().setPosition({0.0f, 0.0f, 30.0f});
    // The parent's scale doubles the raft's half thickness from 0.15 to 0.3, so the ray travels
    // 4.7. The raft's own transform is not touched after this test parents it.
    parent.transform().setLocalScale(Vec3(2.0f));
    h.physics().syncTransforms();
    const auto hit = h.physics().rayCast({0.0f, 5.0f, 30.0f}, kDown);
    ASSERT_TRUE(hit);
    EXPECT_NEAR(hit->distance, 5.0f - 0.3f, 1e-4f);  // twice as thick
}

TEST(PhysicsPoses, ShapeChangesTakeEffectAtOnce) {
    Harbour h;
    engine::GameObject& raft = h.box("Raft", {0.0f, 0.0f, 0.0f});
    // The raft is now 1 high, its top at 0.5, and the ray stops after 4.5. There is no flush
    // between the change and the cast: size and centre take effect at once, while transforms wait.
    raft.getComponent<engine::BoxCollider>()->setSize({2.0f, 1.0f, 2.0f});
    EXPECT_NEAR(h.physics().rayCast({0.0f, 5.0f, 0.0f}, kDown)->distance, 4.5f, 1e-4f);
    // The centre is an offset from the object, which lifts the top to 1.5 and shortens the ray to
    // 3.5.
    raft.getComponent<engine::BoxCollider>()->setCenter({0.0f, 1.0f, 0.0f});
    EXPECT_NEAR(h.physics().rayCast({0.0f, 5.0f, 0.0f}, kDown)->distance, 3.5f, 1e-4f);
}

TEST(PhysicsPoses, MeshColliderTakesTheFilterMeshSetAtRunTime) {
    Harbour h;
    engine::GameObject& raft = h.world.createObject("Raft");
    auto& filter = raft.addComponent<engine::MeshFilter>();
    // The box reaches 2 from its centre in x, so a ray at x = 1.5 meets it. The cylinder set later
    // does not reach that far, which tells the two meshes apart.
    filter.setShape("box", {4.0f, 1.0f, 4.0f});
    auto& collider = raft.addComponent<engine::MeshCollider>();
    EXPECT_NEAR(h.physics().rayCast({1.5f, 5.0f, 0.0f}, kDown)->distance, 4.5f, 1e-4f);
    filter.setShape("cylinder", Vec3(1.0f), 0.5f, 2.0f, 24);
    // Hands the filter's new mesh to the collider. The casts after it, again without a flush, must
    // miss at x = 1.5 and find the new top at height 1.
    collider.setMeshFrom(filter);
    EXPECT_EQ(collider.mesh(), filter.mesh());
    EXPECT_FALSE(h.physics().rayCast({1.5f, 5.0f, 0.0f}, kDown));
    EXPECT_NEAR(h.physics().rayCast({0.0f, 5.0f, 0.0f}, kDown)->distance, 4.0f, 1e-4f);
}

// The collider's triangles stay where its mesh has them; only the pose of the
// last flush decides where casts find them, turn and scale included.
TEST(PhysicsPoses, MovedMeshColliderIsFoundAtItsFlushedPose) {
    Harbour h;
    engine::GameObject& raft = h.meshRaft("Raft", {0.0f, 0.0f, 0.0f});
    h.physics().syncTransforms();
    raft.transform().setPosition({20.0f, 1.0f, 0.0f});
    raft.transform().setEulerAngles({0.0f, 45.0f, 0.0f});
    // Position, turn and uneven scale are all changed before the flush, so the old pose must hold
    // in full until then and the new one must arrive whole.
    raft.transform().setLocalScale({1.5f, 2.0f, 1.0f});
    EXPECT_NEAR(h.physics().rayCast({0.0f, 5.0f, 0.0f}, kDown)->distance, 4.85f, 1e-4f) << "the old pose, until a flush";
    EXPECT_EQ(nameOf(h.physics().boxCast({0.0f, 5.0f, 0.0f}, kCoverHalf, kDown, 10.0f)), "Raft");
    EXPECT_FALSE(h.physics().rayCast({20.0f, 5.0f, 0.0f}, kDown));
    h.physics().syncTransforms();
    EXPECT_FALSE(h.physics().rayCast({0.0f, 5.0f, 0.0f}, kDown));
    EXPECT_FALSE(h.physics().boxCast({0.0f, 5.0f, 0.0f}, kCoverHalf, kDown, 10.0f));
    // The raft is centred at height 1 with a half thickness of 0.15 * 2 = 0.3, so its top is at
    // 1.3 and the ray travels 3.7.
    EXPECT_NEAR(h.physics().rayCast({20.0f, 5.0f, 0.0f}, kDown)->distance, 5.0f - 1.0f - 0.3f, 1e-4f);  // twice as thick
    // Stretched along its own x, then turned: it reaches 1.3 from its centre
    // along its long axis, and not across it.
    EXPECT_EQ(nameOf(h.physics().rayCast({20.92f, 5.0f, -0.92f}, kDown)), "Raft");
    // The mirrored point is just as far from the centre, about 1.3, but lies across the long axis,
    // where the raft reaches only 1. A turn the wrong way, or a scale applied after the turn,
    // would not give this pair of results.
    EXPECT_FALSE(h.physics().rayCast({20.92f, 5.0f, 0.92f}, kDown));
}

// Filters that describe one shape share one mesh, and their colliders one
// triangle tree; a different shape has its own.
TEST(PhysicsPoses, CollidersOfOneShapeShareOneMeshAndOneTree) {
    {
        Harbour h;
        engine::GameObject& a = h.meshRaft("A", {0.0f, 0.0f, 0.0f});
        engine::GameObject& b = h.meshRaft("B", {5.0f, 0.0f, 0.0f});
        engine::GameObject& other = h.world.createObject("Other");
        // Differs from the other two rafts only in the third argument, 0.12 against 0.1, so
        // sharing has to take that value into account and not just the shape's name and size.
        other.addComponent<engine::MeshFilter>().setShape("roundedBox", kRaftSize, 0.12f);
        other.addComponent<engine::MeshCollider>();
        const auto* colliderA = a.getComponent<engine::MeshCollider>();
        const auto* colliderB = b.getComponent<engine::MeshCollider>();
        const auto* colliderOther = other.getComponent<engine::MeshCollider>();
        // Without this, two null pointers would compare equal and the check that the trees are
        // shared would pass with no tree at all.
        ASSERT_TRUE(colliderA->triangles());
        EXPECT_EQ(a.getComponent<engine::MeshFilter>()->mesh(), b.getComponent<engine::MeshFilter>()->mesh());
        EXPECT_EQ(colliderA->triangles(), colliderB->triangles());
        EXPECT_NE(a.getComponent<engine::MeshFilter>()->mesh(), other.getComponent<engine::MeshFilter>()->mesh());
        EXPECT_NE(colliderA->triangles(), colliderOther->triangles());
        // A shared tree still answers for each collider at its own pose.
        EXPECT_EQ(nameOf(h.physics().rayCast({5.0f, 5.0f, 0.0f}, kDown)), "B");
        EXPECT_EQ(nameOf(h.physics().rayCast({0.0f, 5.0f, 0.0f}, kDown)), "A");
    }
}

// A mesh's tree is kept for colliders to come while the mesh lives, and goes
// with it; a new mesh (even at the old one's address) gets a tree of its own.
TEST(PhysicsPoses, AMeshsTreeLivesAsLongAsTheMesh) {
    // A weak pointer watches the tree without keeping it alive, so the test can tell when its last
    // owner lets go.
    std::weak_ptr<const engine::TriangleMeshShape> tree;
    // The test holds the mesh itself, so it outlives both worlds created below.
    auto mesh = std::make_shared<const engine::Mesh>(engine::makeBox(kRaftSize));
    {
        Harbour h;
        engine::GameObject& raft = h.world.createObject("Raft");
        auto& collider = raft.addComponent<engine::MeshCollider>();
        collider.setMesh(mesh);
        // Only the weak pointer leaves this block; the world and its collider are destroyed at the
        // closing brace.
        tree = collider.triangles();
    }
    ASSERT_FALSE(tree.expired()) << "no collider holds it, but its mesh lives";
    {
        Harbour h;
        auto& collider = h.world.createObject("Raft").addComponent<engine::MeshCollider>();
        collider.setMesh(mesh);
        // A collider in a second, separate world gets the very same tree, so the tree is tied to
        // the mesh and not to a physics world.
        EXPECT_EQ(collider.triangles(), tree.lock());
    }
    // Drops the test's own hold on the mesh. The worlds that used it are already gone.
    mesh.reset();
    auto other = std::make_shared<const engine::Mesh>(engine::makeBox({1.0f, 1.0f, 1.0f}));
    // Once the old tree has gone, lock() gives null, so this also requires that the new mesh
    // really gets a tree.
    EXPECT_NE(engine::TriangleMeshShape::of(other), tree.lock());
    EXPECT_TRUE(tree.expired());
}

TEST(PhysicsPoses, MirroredMeshStillFacesOutward) {
    Harbour h;
    engine::GameObject& raft = h.meshRaft("Raft", {0.0f, 0.0f, 0.0f});
    // A negative scale on one axis reverses the winding of the transformed triangles. A facing
    // test that went by vertex order alone would then take front for back.
    raft.transform().setLocalScale({-1.0f, 1.0f, 1.0f});
    h.physics().syncTransforms();
    EXPECT_EQ(nameOf(h.physics().rayCast({0.0f, 5.0f, 0.0f}, kDown)), "Raft");
    EXPECT_EQ(nameOf(h.physics().boxCast({0.0f, 5.0f, 0.0f}, kCoverHalf, kDown, 10.0f)), "Raft");
}

TEST(PhysicsPoses, UnloadedSceneLeavesTheQueryWorld) {
    Harbour h;
    // The scenes are loaded by their place in this list: 0 holds one collider at the origin, 1
    // holds nothing.
    h.world.setSceneList({{"Level",
                           [](engine::World& w, engine::Scene& s, std::string&) {
                               engine::GameObject& o = w.createObjectIn(s, "Raft", nullptr);
                               o.addComponent<engine::BoxCollider>();
                               return true;
                           }},
                          {"Empty", [](engine::World&, engine::Scene&, std::string&) { return true; }}});
    ASSERT_TRUE(h.world.loadSceneNow(0));
    EXPECT_EQ(h.physics().colliderCount(), 1);
    EXPECT_TRUE(h.physics().rayCast({0.0f, 5.0f, 0.0f}, kDown));
    // Loading the empty scene replaces the first one. Its collider must be gone at once, with no
    // frame run in between.
    ASSERT_TRUE(h.world.loadSceneNow(1));
    EXPECT_EQ(h.physics().colliderCount(), 0);
    EXPECT_FALSE(h.physics().rayCast({0.0f, 5.0f, 0.0f}, kDown));
}

// A collider whose transform went to infinity or NaN (a broken edit, a runaway
// tween) must not break the broad phase for the others, however many there are.
TEST(PhysicsQuery, CollidersAtInfinityOrNanLeaveTheOthersFindable) {
    Harbour h;
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Odd ones are at infinity and even ones at NaN in x, while y and z stay finite: one bad
    // coordinate is enough to spoil a box.
    for (int i = 0; i < 40; ++i) h.box("Lost" + std::to_string(i), {i % 2 ? inf : nan, 0.0f, static_cast<float>(i)});
    // Rafts are 2 wide and stand 3 apart, so a ray over one centre can meet that raft alone before
    // it reaches the wide slab far below.
    for (int i = 0; i < 40; ++i) h.box("Raft" + std::to_string(i), {static_cast<float>(i) * 3.0f, 0.0f, 0.0f});
    h.box("Far", {-inf, -inf, nan});
    // Finite corners whose centre or width a float cannot hold: past 1.7e38 a
    // box's centre, its corners added, overflows.
    const float edge = 3.1e38f;
    // Each coordinate still fits in a float, whose limit is about 3.4e38, but adding two corners
    // near 3.1e38 does not.
    h.box("Edge", {edge, 0.0f, -edge});
    h.box("Opposite edge", {-edge, 0.0f, edge});
    // Its top is at -49.5, under all the rafts, so a broad phase that lost a raft would show up as
    // this name in the loop below.
    h.box("Wider than a float", {0.0f, -50.0f, 0.0f}, {3.0e38f, 1.0f, 3.0e38f});
    h.physics().syncTransforms();
    for (int i = 0; i < 40; ++i) {
        EXPECT_EQ(nameOf(h.physics().rayCast({static_cast<float>(i) * 3.0f, 10.0f, 0.0f}, kDown)), "Raft" + std::to_string(i));
    }
    // The slab reaches 1.5e38 from the origin, far past x = 1e30, where no raft stands. The ray
    // shows that a collider of this size is itself still found.
    EXPECT_EQ(nameOf(h.physics().rayCast({1.0e30f, 10.0f, 0.0f}, kDown)), "Wider than a float");
}

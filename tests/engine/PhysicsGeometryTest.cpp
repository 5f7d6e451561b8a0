// PhysicsGeometryTest.cpp: the exact sweeps against independent constructions, and the broad phase against a scan.
#include "engine/physics/AabbTree.h"
#include "engine/physics/Geometry.h"
#include "engine/physics/TriangleMesh.h"
#include "engine/render/Mesh.h"
#include "tests/support/Dice.h"

#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <set>
#include <vector>

namespace {

using engine::Aabb;
using engine::CastContact;
using engine::CastOutcome;
using engine::Obb;
using engine::Vec3;

using testing_support::testSeed;

struct Dice : testing_support::Dice {
    using testing_support::Dice::Dice;
    Vec3 point(float spread) { return {uniform(-spread, spread), uniform(-spread, spread), uniform(-spread, spread)}; }
    Vec3 direction() {
        Vec3 d;
        do d = point(1.0f);
        while (glm::length(d) < 0.1f);
        return glm::normalize(d);
    }
    // Towards a point, give or take `jitter`, so that about half the casts hit.
    Vec3 aim(const Vec3& from, const Vec3& at, float jitter) { return glm::normalize(at + point(jitter) - from); }
    Obb box(float spread) {
        Obb b;
        b.center = point(spread);
        const engine::Quat q = glm::normalize(engine::Quat(uniform(-1, 1), uniform(-1, 1), uniform(-1, 1), uniform(-1, 1)));
        for (int i = 0; i < 3; ++i) b.axis[i] = q * Vec3(i == 0, i == 1, i == 2);
        b.halfExtents = {uniform(0.1f, 1.5f), uniform(0.05f, 0.5f), uniform(0.1f, 1.5f)};
        return b;
    }
};

bool insideBox(const Vec3& p, const Obb& b, float tolerance) {
    for (int i = 0; i < 3; ++i) {
        if (std::abs(glm::dot(p - b.center, b.axis[i])) > b.halfExtents[i] + tolerance) return false;
    }
    return true;
}

}  // namespace

// A box of no size sweeps exactly as a ray casts.
TEST(PhysicsSweep, PointSizedBoxAgreesWithTheRay) {
    Dice dice(testSeed());
    int hits = 0;
    for (int i = 0; i < 2000; ++i) {
        const Obb box = dice.box(3.0f);
        const Vec3 from = dice.point(6.0f);
        const engine::RaySegment ray(from, dice.aim(from, box.center, 1.5f));
        CastContact byRay, bySweep;
        const CastOutcome r = engine::rayCastBox(ray, 20.0f, box, byRay);
        const CastOutcome s = engine::sweepBoxAgainstBox({ray.origin, Vec3(0.0f), ray.direction}, 20.0f, box, bySweep);
        ASSERT_EQ(r, s) << "case " << i;
        if (r == CastOutcome::Hit) {
            ++hits;
            EXPECT_NEAR(byRay.distance, bySweep.distance, 1e-3f);
        }
    }
    EXPECT_GT(hits, 300);
}

// Against a box that is also axis aligned, the sweep is a ray against the box
// grown by the swept box's half size (their Minkowski sum is a box).
TEST(PhysicsSweep, AlignedBoxesAgreeWithTheGrownBoxRay) {
    Dice dice(testSeed());
    int hits = 0;
    for (int i = 0; i < 2000; ++i) {
        Obb target = dice.box(3.0f);
        target.axis[0] = {1, 0, 0};
        target.axis[1] = {0, 1, 0};
        target.axis[2] = {0, 0, 1};
        const Vec3 half{dice.uniform(0.05f, 1.0f), dice.uniform(0.05f, 1.0f), dice.uniform(0.05f, 1.0f)};
        const Vec3 from = dice.point(6.0f);
        const engine::SweptBox sweep{from, half, dice.aim(from, target.center, 2.0f)};
        Obb grown = target;
        grown.halfExtents += half;
        CastContact byRay, bySweep;
        const CastOutcome r = engine::rayCastBox({sweep.center, sweep.direction}, 20.0f, grown, byRay);
        const CastOutcome s = engine::sweepBoxAgainstBox(sweep, 20.0f, target, bySweep);
        ASSERT_EQ(r, s) << "case " << i;
        if (r == CastOutcome::Hit) {
            ++hits;
            EXPECT_NEAR(byRay.distance, bySweep.distance, 1e-3f);
        }
    }
    EXPECT_GT(hits, 300);
}

// For turned boxes: where the sweep stops, the reported point lies on both
// boxes; a little before it, no corner of either box is inside the other.
TEST(PhysicsSweep, TurnedBoxesTouchExactlyWhereTheSweepStops) {
    Dice dice(testSeed());
    int hits = 0;
    for (int i = 0; i < 2000; ++i) {
        const Obb target = dice.box(2.0f);
        const Vec3 from = dice.point(5.0f);
        const engine::SweptBox sweep{from,
                                     {dice.uniform(0.1f, 1.0f), dice.uniform(0.05f, 0.3f), dice.uniform(0.1f, 1.0f)},
                                     dice.aim(from, target.center, 1.5f)};
        CastContact c;
        if (engine::sweepBoxAgainstBox(sweep, 20.0f, target, c) != CastOutcome::Hit) continue;
        ++hits;
        c.point = engine::sweptBoxContactPoint(sweep, c, target);
        Obb moved;
        moved.center = sweep.center + sweep.direction * c.distance;
        moved.halfExtents = sweep.halfExtents;
        EXPECT_TRUE(insideBox(c.point, moved, 2e-3f)) << "case " << i;
        EXPECT_TRUE(insideBox(c.point, target, 2e-3f)) << "case " << i;
        moved.center -= sweep.direction * 0.01f;
        for (int k = 0; k < 8; ++k) {
            const Vec3 s(k & 1 ? 1.0f : -1.0f, k & 2 ? 1.0f : -1.0f, k & 4 ? 1.0f : -1.0f);
            const Vec3 cornerOfMoved = moved.center + s * moved.halfExtents;
            Vec3 cornerOfTarget = target.center;
            for (int a = 0; a < 3; ++a) cornerOfTarget += target.axis[a] * (s[a] * target.halfExtents[a]);
            EXPECT_FALSE(insideBox(cornerOfMoved, target, -1e-4f)) << "case " << i;
            EXPECT_FALSE(insideBox(cornerOfTarget, moved, -1e-4f)) << "case " << i;
        }
    }
    EXPECT_GT(hits, 300);
}

// A box sweep against the triangles of a closed box mesh agrees with the sweep
// against the solid box, from outside.
TEST(PhysicsSweep, TriangleMeshOfABoxAgreesWithTheSolidBox) {
    Dice dice(testSeed());
    int hits = 0;
    for (int i = 0; i < 500; ++i) {
        const Obb solid = dice.box(2.0f);
        const engine::Mesh mesh = engine::makeBox(solid.halfExtents * 2.0f);
        engine::TriangleMesh shape;
        shape.build(mesh.positions(), mesh.indices());
        engine::Mat4 place(1.0f);
        for (int a = 0; a < 3; ++a) place[a] = engine::Vec4(solid.axis[a], 0.0f);
        place[3] = engine::Vec4(solid.center, 1.0f);
        shape.place(place);
        const Vec3 from = dice.point(5.0f);
        const engine::SweptBox sweep{from,
                                     {dice.uniform(0.05f, 0.8f), dice.uniform(0.05f, 0.3f), dice.uniform(0.05f, 0.8f)},
                                     dice.aim(from, solid.center, 1.5f)};
        CastContact bySolid, byMesh;
        const CastOutcome s = engine::sweepBoxAgainstBox(sweep, 20.0f, solid, bySolid);
        const CastOutcome m = shape.sweepBox(sweep, 20.0f, false, byMesh);
        if (s == CastOutcome::StartsInside) continue;  // inside the solid is not inside the surface
        ASSERT_EQ(s, m) << "case " << i;
        if (s == CastOutcome::Hit) {
            ++hits;
            EXPECT_NEAR(bySolid.distance, byMesh.distance, 1e-3f) << "case " << i;
            const engine::RaySegment ray(sweep.center, sweep.direction);
            CastContact rayOnSolid, rayOnMesh;
            ASSERT_EQ(engine::rayCastBox(ray, 20.0f, solid, rayOnSolid), shape.rayCast(ray, 20.0f, false, rayOnMesh));
        }
    }
    EXPECT_GT(hits, 150);
}

// The reference for a placed mesh: every triangle carried to the world and
// tried in turn, with no tree to cull any. Ties keep every triangle met at the
// nearest distance.
struct WorldTriangles {
    std::vector<Vec3> corners;  // three per triangle, facing as placed

    WorldTriangles(const engine::Mesh& mesh, const engine::Mat4& place) {
        const bool mirrored = glm::determinant(glm::mat3(place)) < 0.0f;
        for (std::size_t i = 0; i + 2 < mesh.indices().size(); i += 3) {
            Vec3 t[3];
            for (int k = 0; k < 3; ++k) t[k] = Vec3(place * engine::Vec4(mesh.positions()[mesh.indices()[i + k]], 1.0f));
            if (mirrored) std::swap(t[1], t[2]);
            corners.insert(corners.end(), {t[0], t[1], t[2]});
        }
    }

    // The nearest hits, first of all the nearest itself, and with it any within
    // a hair of it: a cast that grazes two neighbouring triangles near their
    // shared edge meets both a hair apart, and rounding alone decides which of
    // them the arithmetic finds inside. A tree that culls by where the
    // triangles are may pass by the one whose computed hit lies a rounding
    // error outside it; either is a right answer.
    template <class Test>
    CastOutcome cast(Test test, std::vector<CastContact>& nearest) const {
        constexpr float kHair = 5e-4f;
        nearest.clear();
        std::vector<CastContact> hits;
        float best = 20.0f;
        for (std::size_t i = 0; i < corners.size(); i += 3) {
            CastContact c;
            const CastOutcome outcome = test(corners[i], corners[i + 1], corners[i + 2], c);
            if (outcome == CastOutcome::StartsInside) return outcome;
            if (outcome != CastOutcome::Hit || c.distance > best + kHair) continue;
            best = std::min(best, c.distance);
            hits.push_back(c);
        }
        std::sort(hits.begin(), hits.end(), [](const CastContact& a, const CastContact& b) { return a.distance < b.distance; });
        for (const CastContact& c : hits) {
            if (c.distance <= best + kHair) nearest.push_back(c);
        }
        return nearest.empty() ? CastOutcome::Miss : CastOutcome::Hit;
    }
};

bool sameContact(const CastContact& a, const CastContact& b) {
    return a.distance == b.distance && glm::length(a.normal - b.normal) < 1e-5f && glm::length(a.point - b.point) < 1e-4f;
}

// Placements that a raft's collider goes through (sways, squashes on a jump,
// growing from nothing, a mirrored level) and harder ones: a cast through the
// shared tree, which stays in the mesh's own coordinates, must report just
// what the placed triangles do.
TEST(PhysicsSweep, PlacedMeshAgreesWithItsTrianglesInTheWorld) {
    const auto turn = [](float degrees, const Vec3& axis) {
        return glm::mat4_cast(glm::angleAxis(glm::radians(degrees), glm::normalize(axis)));
    };
    const auto scale = [](const Vec3& s) { return glm::scale(engine::Mat4(1.0f), s); };
    const auto move = [](const Vec3& t) { return glm::translate(engine::Mat4(1.0f), t); };
    const struct {
        const char* what;
        engine::Mat4 place;
    } placements[] = {
        {"in place", engine::Mat4(1.0f)},
        {"swaying", move({1.0f, 0.35f, -2.0f}) * turn(37.0f, {0, 1, 0}) * turn(2.5f, {0, 0, 1})},
        {"tipped far over", turn(70.0f, {1, 0.3f, 0.2f})},
        {"squashed unevenly", move({0.0f, 0.5f, 0.0f}) * turn(20.0f, {0, 1, 0}) * scale({1.6f, 0.4f, 0.9f})},
        {"mirrored", scale({-1.0f, 1.0f, 1.0f})},
        {"mirrored, turned and stretched", turn(50.0f, {1, 1, 0}) * scale({1.2f, -0.7f, 2.0f})},
        {"sheared by a scaled parent", scale({2.0f, 0.5f, 1.0f}) * turn(40.0f, {0, 1, 1})},
        {"sheared nearly flat", scale({20.0f, 0.05f, 1.0f}) * turn(45.0f, {0, 0, 1})},
        {"small and far away", move({300.0f, -20.0f, 150.0f}) * turn(-15.0f, {0, 1, 0}) * scale(Vec3(0.05f))},
        {"flattened to nothing", scale({1.0f, 0.0f, 1.0f})},
    };
    const engine::Mesh mesh = engine::makeRoundedBox({1.9f, 0.3f, 1.9f}, 0.18f, 8);
    Dice dice(testSeed());
    for (const auto& p : placements) {
        SCOPED_TRACE(p.what);
        engine::TriangleMesh placed;
        placed.build(mesh.positions(), mesh.indices());
        placed.place(p.place);
        const WorldTriangles world(mesh, p.place);
        const Vec3 centre(p.place[3]);
        const float reach = glm::length(glm::mat3(p.place) * Vec3(1.0f));
        int hits = 0, inside = 0;
        for (int i = 0; i < 400; ++i) {
            const bool twoSided = i % 4 == 3;
            // Starts around the mesh, or now and then right at its surface.
            const Vec3 corner =
                world.corners[static_cast<std::size_t>(dice.uniform(0.0f, 1.0f) * float(world.corners.size() - 1))];
            const Vec3 from = i % 8 < 2 ? corner + dice.point(0.02f * reach) : centre + dice.point(2.5f * reach);
            const Vec3 direction = dice.aim(from, centre, 0.6f * reach);
            std::vector<CastContact> expected;
            CastContact got;
            if (i % 2) {
                const engine::RaySegment ray(from, direction);
                const CastOutcome want = world.cast(
                    [&](const Vec3& a, const Vec3& b, const Vec3& c, CastContact& out) {
                        return engine::rayCastTriangle(ray, 20.0f, a, b, c, twoSided, out);
                    },
                    expected);
                ASSERT_EQ(placed.rayCast(ray, 20.0f, twoSided, got), want) << "ray " << i;
                hits += want == CastOutcome::Hit;
                inside += want == CastOutcome::StartsInside;
            } else {
                const engine::SweptBox sweep{
                    from, Vec3(dice.uniform(0.01f, 0.5f), dice.uniform(0.01f, 0.3f), dice.uniform(0.01f, 0.5f)) * reach,
                    direction};
                const CastOutcome want = world.cast(
                    [&](const Vec3& a, const Vec3& b, const Vec3& c, CastContact& out) {
                        const CastOutcome o = engine::sweepBoxAgainstTriangle(sweep, 20.0f, a, b, c, twoSided, out);
                        if (o == CastOutcome::Hit) out.point = engine::sweptBoxContactPoint(sweep, out, a, b, c);
                        return o;
                    },
                    expected);
                ASSERT_EQ(placed.sweepBox(sweep, 20.0f, twoSided, got), want) << "box " << i;
                hits += want == CastOutcome::Hit;
                inside += want == CastOutcome::StartsInside;
            }
            if (expected.empty()) continue;
            EXPECT_TRUE(std::any_of(expected.begin(), expected.end(), [&](const CastContact& c) { return sameContact(c, got); }))
                << "cast " << i << ": distance " << got.distance << ", nearest " << expected.front().distance;
        }
        EXPECT_GT(hits, 40);
        if (glm::determinant(glm::mat3(p.place)) != 0.0f) {
            EXPECT_GT(inside, 5);
        }
    }
}

TEST(PhysicsSweep, TriangleIsMetFromTheFrontUnlessBothSidesCount) {
    const Vec3 a{-1, 0, -1}, b{0, 0, 1}, c{1, 0, -1};  // anticlockwise seen from above
    const engine::SweptBox down{{0, 2, 0}, Vec3(0.2f), {0, -1, 0}};
    const engine::SweptBox up{{0, -2, 0}, Vec3(0.2f), {0, 1, 0}};
    const engine::SweptBox touching{{0, 0.1f, 0}, Vec3(0.2f), {0, 1, 0}};
    CastContact contact;
    EXPECT_EQ(engine::sweepBoxAgainstTriangle(down, 10.0f, a, b, c, false, contact), CastOutcome::Hit);
    EXPECT_NEAR(contact.distance, 1.8f, 1e-4f);
    EXPECT_EQ(engine::sweepBoxAgainstTriangle(up, 10.0f, a, b, c, false, contact), CastOutcome::Miss);
    EXPECT_EQ(engine::sweepBoxAgainstTriangle(up, 10.0f, a, b, c, true, contact), CastOutcome::Hit);
    EXPECT_EQ(engine::sweepBoxAgainstTriangle(touching, 10.0f, a, b, c, false, contact), CastOutcome::StartsInside);
    const engine::RaySegment rayDown({0.0f, 2.0f, 0.0f}, {0.0f, -1.0f, 0.0f});
    const engine::RaySegment rayUp({0.0f, -2.0f, 0.0f}, {0.0f, 1.0f, 0.0f});
    EXPECT_EQ(engine::rayCastTriangle(rayDown, 10.0f, a, b, c, false, contact), CastOutcome::Hit);
    EXPECT_EQ(engine::rayCastTriangle(rayUp, 10.0f, a, b, c, false, contact), CastOutcome::Miss);
    EXPECT_EQ(engine::rayCastTriangle(rayUp, 10.0f, a, b, c, true, contact), CastOutcome::Hit);
}

// --- broad phase ---

// Every leaf whose padded box a ray enters is visited, and no other.
// Every leaf whose padded box a cast enters is visited, and no other: after
// colliders join and leave (the cast tree is built afresh), after a few moves
// (it is refitted) and after many (built afresh again).
TEST(PhysicsBroadPhase, CastVisitsExactlyTheLeavesOnThePath) {
    Dice dice(testSeed());
    engine::AabbTree tree;
    std::vector<int> proxies;
    std::vector<bool> alive;
    for (int i = 0; i < 400; ++i) {
        const Obb b = dice.box(20.0f);
        proxies.push_back(tree.insert(b.bounds(), i));
        alive.push_back(true);
    }
    auto churn = [&](int steps, bool removals) {
        for (int i = 0; i < steps; ++i) {
            const int k = static_cast<int>(dice.uniform(0.0f, 399.99f));
            if (!alive[k]) continue;
            if (removals && i % 5 == 0) {
                tree.remove(proxies[k]);
                alive[k] = false;
                continue;
            }
            // Some stay within their padding; some are padded ahead of their motion.
            const Aabb old = tree.paddedBounds(proxies[k]);
            const Vec3 shift = i % 2 ? Vec3(0.01f) : dice.point(3.0f);
            const Aabb moved{old.min + Vec3(engine::AabbTree::kPadding) + shift,
                             old.max - Vec3(engine::AabbTree::kPadding) + shift};
            tree.move(proxies[k], moved, i % 3 ? shift : Vec3(0.0f));
            EXPECT_TRUE(tree.paddedBounds(proxies[k]).contains(moved));
        }
    };
    auto check = [&](const char* when) {
        SCOPED_TRACE(when);
        for (int q = 0; q < 100; ++q) {
            const engine::RaySegment ray(dice.point(25.0f), dice.direction());
            const Vec3 grow = q % 2 ? Vec3(0.0f) : Vec3(0.5f, 0.2f, 0.5f);
            std::set<int> visited;
            tree.cast(ray, grow, 30.0f, [&](int user, float maxT) {
                visited.insert(user);
                return maxT;
            });
            std::set<int> expected;
            for (int k = 0; k < 400; ++k) {
                if (alive[k] && ray.enter(tree.paddedBounds(proxies[k]).expanded(grow), 30.0f) != engine::kInfinity) {
                    expected.insert(k);
                }
            }
            ASSERT_EQ(visited, expected) << "query " << q;
        }
    };
    churn(400, true);
    ASSERT_TRUE(tree.isValid());
    const int live = static_cast<int>(std::count(alive.begin(), alive.end(), true));
    EXPECT_EQ(tree.leafCount(), live);
    check("after joins and leaves");
    // Four children a node: about log4 of the leaf count.
    EXPECT_LE(tree.height(), static_cast<int>(std::ceil(std::log(live) / std::log(4.0))) + 2);
    churn(20, false);
    check("after a few moves");
    churn(300, false);
    check("after many moves");
    ASSERT_TRUE(tree.isValid());
}

// PhysicsGridTest.cpp: the ground grid's casts against the tree's, on random scenes and through the world.
#include "engine/world/RunningWorld.h"
#include "engine/core/GameObject.h"
#include "engine/physics/AabbTree.h"
#include "engine/physics/Collider.h"
#include "engine/physics/ColliderGrid.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/core/Scene.h"
#include "engine/render/MeshFilter.h"

#include "tests/support/Dice.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace {

using engine::Aabb;
using engine::Vec3;

using testing_support::testSeed;

struct Dice : testing_support::Dice {
    using testing_support::Dice::Dice;
    Vec3 point(float spread, float height) {
        return {uniform(-spread, spread), uniform(-height, height), uniform(-spread, spread)};
    }
};

// What a scene holds besides its crowd of ordinary colliders.
struct SceneCase {
    const char* what;
    int colliders;
    float smallest, largest;  // widths of the crowd
    float spread;             // of their centres over the ground
    int longOnes;             // thin colliders many cells long
    bool floor;               // one collider far wider than the scene
    bool lost;                // colliders at infinity or NaN
    int sways;                // rounds of small moves of every collider
    int jumps;                // colliders moved far
    int leavers;              // colliders that leave
    int joiners;              // colliders that join after the first casts
};

const SceneCase kScenes[] = {
    {"a cluster of small colliders", 400, 0.05f, 0.3f, 4.0f, 0, false, false, 0, 0, 0, 0},
    {"a thousand tiny colliders", 1000, 0.02f, 0.1f, 3.0f, 0, false, false, 0, 0, 0, 0},
    {"sizes from tiny to large", 300, 0.05f, 6.0f, 10.0f, 0, false, false, 0, 0, 0, 0},
    {"colliders spanning many cells", 200, 0.1f, 0.5f, 5.0f, 30, false, false, 0, 0, 0, 0},
    {"a floor under everything", 200, 0.1f, 0.5f, 5.0f, 0, true, false, 0, 0, 0, 0},
    {"colliders at infinity or NaN", 200, 0.1f, 0.5f, 5.0f, 0, false, true, 0, 0, 0, 0},
    {"a swaying cluster", 300, 0.1f, 0.5f, 5.0f, 0, false, false, 30, 0, 0, 0},
    {"colliders that jump across the scene and beyond it", 300, 0.1f, 0.5f, 5.0f, 0, false, false, 0, 120, 0, 0},
    {"colliders that leave", 300, 0.1f, 0.5f, 5.0f, 5, true, false, 0, 0, 200, 0},
    {"colliders that join after the grid is laid out", 100, 0.1f, 0.5f, 5.0f, 0, false, false, 0, 0, 0, 400},
    {"everything at once", 400, 0.05f, 2.0f, 6.0f, 10, true, true, 10, 60, 100, 100},
};

// One scene in both broad phases. A collider's "shape" is its box itself, so
// the nearest hit is the nearest box entry, and both must find the same one.
class Scene {
public:
    Scene(const SceneCase& k, Dice& dice) : k_(k), dice_(dice) {
        for (int i = 0; i < k.colliders; ++i) add(crowdBox());
        for (int i = 0; i < k.longOnes; ++i) {
            const Vec3 c = dice.point(k.spread, 1.0f);
            const float length = dice.uniform(2.0f, 3.0f * k.spread);
            const Vec3 half = dice.below(2) ? Vec3(length, 0.05f, 0.05f) : Vec3(0.05f, 0.05f, length);
            add({c - half, c + half});
        }
        if (k.floor) add({{-1e4f, -2.0f, -1e4f}, {1e4f, -1.9f, 1e4f}});
        if (k.lost) {
            const float inf = std::numeric_limits<float>::infinity();
            const float nan = std::numeric_limits<float>::quiet_NaN();
            for (int i = 0; i < 20; ++i) {
                const Vec3 at(i % 2 ? inf : nan, 0.0f, static_cast<float>(i));
                add({at - Vec3(0.2f), at + Vec3(0.2f)});
            }
            add({{-inf, -inf, -inf}, {inf, inf, inf}});
            // Finite corners whose centre or width a float cannot hold (the
            // corners' sum overflows past 1.7e38): laid out like those above.
            const float edge = 3.0e38f, far = 3.2e38f;
            add({Vec3(edge, 0.0f, edge), Vec3(far, 0.1f, far)});
            add({Vec3(-far, 0.0f, edge), Vec3(-edge, 0.1f, far)});
            add({Vec3(-far, -3.0f, -far), Vec3(far, -2.9f, far)});
        }
    }

    // Moves and leavings after the first casts, when both have been built.
    void churn() {
        for (int round = 0; round < k_.sways; ++round) {
            for (std::size_t i = 0; i < boxes_.size(); ++i) {
                if (live_[i]) move(static_cast<int>(i), shifted(boxes_[i], dice_.point(0.02f, 0.02f)));
            }
        }
        for (int j = 0; j < k_.jumps; ++j) {
            const int i = dice_.below(static_cast<int>(boxes_.size()));
            if (!live_[static_cast<std::size_t>(i)]) continue;
            move(i, shifted(boxes_[static_cast<std::size_t>(i)], dice_.point(k_.spread * 3.0f, 2.0f)));
        }
        for (int j = 0; j < k_.leavers; ++j) {
            const int i = dice_.below(static_cast<int>(boxes_.size()));
            if (!live_[static_cast<std::size_t>(i)]) continue;
            tree_.remove(treeProxy_[static_cast<std::size_t>(i)]);
            grid_.remove(gridProxy_[static_cast<std::size_t>(i)]);
            live_[static_cast<std::size_t>(i)] = false;
        }
        for (int j = 0; j < k_.joiners; ++j) add(crowdBox());
    }

    struct Nearest {
        int who = -1;
        float distance = 0.0f;
        bool operator==(const Nearest& o) const { return who == o.who && distance == o.distance; }
    };

    // A collider's box is its shape: the first met is the nearest entry. One
    // at infinity or NaN is met nowhere, as by the exact tests.
    auto visitor(const engine::RaySegment& ray, const Vec3& grow, Nearest& n) const {
        return [this, &ray, grow, &n](int who, float best) {
            const Aabb& box = boxes_[static_cast<std::size_t>(who)];
            if (!std::isfinite(box.min.x + box.min.y + box.min.z + box.max.x + box.max.y + box.max.z)) return best;
            const float t = ray.enter(box, grow, best);
            if (t == engine::kInfinity || t >= best) return best;
            n = {who, t};
            return t;
        };
    }

    // The grid's answer, or nothing when it leaves the cast to the tree.
    std::optional<Nearest> byGrid(const engine::RaySegment& ray, const Vec3& grow, float maxT) const {
        Nearest n;
        if (!grid_.cast(ray, grow, maxT, visitor(ray, grow, n))) return std::nullopt;
        return n;
    }
    Nearest byTree(const engine::RaySegment& ray, const Vec3& grow, float maxT) const {
        Nearest n;
        tree_.cast(ray, grow, maxT, visitor(ray, grow, n));
        return n;
    }
    // Every collider the cast enters at its nearest distance: more than one is a tie.
    int enteredAt(const engine::RaySegment& ray, const Vec3& grow, float maxT, float distance) const {
        int count = 0;
        for (std::size_t i = 0; i < boxes_.size(); ++i) count += live_[i] && ray.enter(boxes_[i], grow, maxT) == distance;
        return count;
    }

    float cellSize() const { return grid_.cellSize(); }
    bool treeIsValid() const { return tree_.isValid(); }

private:
    Aabb crowdBox() {
        const Vec3 c = dice_.point(k_.spread, 1.0f);
        const Vec3 half(dice_.uniform(k_.smallest, k_.largest) * 0.5f, dice_.uniform(0.02f, 0.2f),
                        dice_.uniform(k_.smallest, k_.largest) * 0.5f);
        return {c - half, c + half};
    }
    static Aabb shifted(const Aabb& b, const Vec3& by) { return {b.min + by, b.max + by}; }

    void add(const Aabb& box) {
        const int i = static_cast<int>(boxes_.size());
        boxes_.push_back(box);
        live_.push_back(true);
        treeProxy_.push_back(tree_.insert(box, i));
        gridProxy_.push_back(grid_.insert(box, i));
    }
    void move(int i, const Aabb& box) {
        const auto at = static_cast<std::size_t>(i);
        const Vec3 displacement = box.center() - boxes_[at].center();
        boxes_[at] = box;
        tree_.move(treeProxy_[at], box, displacement);
        grid_.move(gridProxy_[at], box);
    }

    const SceneCase& k_;
    Dice& dice_;
    std::vector<Aabb> boxes_;
    std::vector<bool> live_;
    std::vector<int> treeProxy_, gridProxy_;
    engine::AabbTree tree_;
    engine::ColliderGrid grid_;
};

struct CastKind {
    const char* what;
    bool vertical;
    float longest;  // of the cast; infinity for none
    float widest;   // half extent of the swept box, in cells; 0 for a ray
};

const CastKind kCasts[] = {
    {"a cover cast up or down", true, 10.0f, 0.9f},
    {"a vertical cast without end", true, engine::kInfinity, 0.5f},
    {"a vertical ray", true, 10.0f, 0.0f},
    {"a short slanting cast", false, 1.5f, 0.5f},
    {"a slanting ray without end", false, engine::kInfinity, 0.0f},
};

}  // namespace

// The nearest collider, its distance and, where two are met at once, the one
// of them kept: the grid must answer as the tree does, before and after
// colliders sway, jump, leave and join. Casts over too many cells, which the
// grid leaves to the tree, count only as declined.
TEST(PhysicsGrid, FindsWhatTheTreeFindsOnRandomScenes) {
    Dice dice(testSeed());
    for (const SceneCase& k : kScenes) {
        SCOPED_TRACE(k.what);
        Scene scene(k, dice);
        for (const char* when : {"as built", "after the churn"}) {
            SCOPED_TRACE(when);
            if (when[0] == 'a' && when[1] == 'f') scene.churn();
            int answered = 0, asked = 0;
            for (int q = 0; q < 600; ++q) {
                const CastKind& cast = kCasts[q % std::size(kCasts)];
                SCOPED_TRACE(cast.what);
                Vec3 direction = cast.vertical ? Vec3(0.0f, dice.below(2) ? 1.0f : -1.0f, 0.0f)
                                               : glm::normalize(dice.point(1.0f, 1.0f) + Vec3(0.0f, 0.0f, 0.01f));
                const engine::RaySegment ray(dice.point(k.spread * 1.2f, 1.5f), direction);
                const float cell = std::max(scene.cellSize(), 0.01f);
                const Vec3 grow = Vec3(dice.uniform(0.0f, cast.widest), dice.uniform(0.0f, cast.widest),
                                       dice.uniform(0.0f, cast.widest)) *
                                  cell;
                const auto grid = scene.byGrid(ray, grow, cast.longest);
                const auto tree = scene.byTree(ray, grow, cast.longest);
                if (cast.vertical && cast.widest <= 1.0f) ++asked;
                if (!grid) {
                    EXPECT_FALSE(cast.vertical && cast.widest <= 1.0f && scene.cellSize() > 0.0f)
                        << "a cast over a few cells was left to the tree, query " << q;
                    continue;
                }
                if (cast.vertical && cast.widest <= 1.0f) ++answered;
                ASSERT_EQ(grid->who < 0, tree.who < 0) << "query " << q;
                if (tree.who < 0) continue;
                ASSERT_EQ(grid->distance, tree.distance) << "query " << q;
                if (scene.enteredAt(ray, grow, cast.longest, tree.distance) == 1) {
                    EXPECT_EQ(grid->who, tree.who) << "query " << q;
                }
            }
            EXPECT_GT(answered, asked / 2);
            EXPECT_TRUE(std::isfinite(scene.cellSize()));
            if (!k.lost) {
                EXPECT_TRUE(scene.treeIsValid());  // (a NaN box is inside no box)
            }
        }
    }
}

// Colliders met at the same distance (rafts stacked alike): the grid visits
// them in the order it was given them, whichever order the cells list them in.
TEST(PhysicsGrid, ATieGoesToTheFirstProxy) {
    engine::ColliderGrid grid;
    const Aabb raft{{-0.5f, 0.0f, -0.5f}, {0.5f, 0.2f, 0.5f}};
    std::vector<int> ids;
    for (int i = 0; i < 4; ++i) ids.push_back(grid.insert(raft, i));
    for (int i = 0; i < 30; ++i)
        grid.insert({raft.min + Vec3(5.0f + i, 0.0f, 0.0f), raft.max + Vec3(5.0f + i, 0.0f, 0.0f)}, 100 + i);
    const engine::RaySegment up({0.45f, -3.0f, 0.0f}, {0.0f, 1.0f, 0.0f});
    for (int round = 0; round < 2; ++round) {
        std::vector<int> visited;
        ASSERT_TRUE(grid.cast(up, Vec3(0.1f), 10.0f, [&](int who, float best) {
            visited.push_back(who);
            return best;
        }));
        EXPECT_EQ(visited, (std::vector<int>{0, 1, 2, 3})) << "round " << round;
        // Moved away and back: refiled, listed last in its cells.
        grid.move(ids[0], {raft.min + Vec3(40.0f, 0.0f, 0.0f), raft.max + Vec3(40.0f, 0.0f, 0.0f)});
        grid.move(ids[0], raft);
    }
}

// Through the world, where the grid's answers reach the game: box and mesh
// rafts, turned and swaying, on several layers, some of them triggers; cover
// casts with masks and a collider left out, with the grid and with the tree
// alone. Hit, distance, point and normal must be the same.
TEST(PhysicsGrid, BoxCastsThroughTheWorldMatchTheTree) {
    Dice dice(testSeed());
    engine::RunningWorld world;
    std::vector<engine::GameObject*> rafts;
    for (int i = 0; i < 300; ++i) {
        engine::GameObject& o = world.createObject("Raft" + std::to_string(i));
        o.setLayer(dice.below(4));
        o.transform().setPosition({dice.uniform(-6.0f, 6.0f), dice.uniform(-1.0f, 1.0f), dice.uniform(-6.0f, 6.0f)});
        o.transform().setEulerAngles({dice.uniform(-8.0f, 8.0f), dice.uniform(0.0f, 90.0f), dice.uniform(-8.0f, 8.0f)});
        const float scale = dice.uniform(0.1f, 0.6f);
        o.transform().setLocalScale(Vec3(scale));
        if (i % 2) {
            o.addComponent<engine::MeshFilter>().setShape("roundedBox", Vec3(1.9f, 0.3f, 1.9f), 0.18f);
            o.addComponent<engine::MeshCollider>();
        } else {
            auto& box = o.addComponent<engine::BoxCollider>();
            box.setSize({1.9f, 0.3f, 1.9f});
            box.setIsTrigger(i % 10 == 0);
        }
        rafts.push_back(&o);
    }
    engine::PhysicsWorld& physics = world.physics();
    auto compare = [&](const char* when) {
        SCOPED_TRACE(when);
        physics.syncTransforms();
        for (int q = 0; q < 400; ++q) {
            engine::GameObject& from = *rafts[static_cast<std::size_t>(dice.below(static_cast<int>(rafts.size())))];
            const engine::Collider* own = from.getComponent<engine::Collider>();
            const engine::Bounds b = own->bounds();
            const Vec3 direction(0.0f, q % 2 ? 1.0f : -1.0f, 0.0f);
            const engine::LayerMask mask = q % 3 ? engine::LayerMask::defaultCasts() : engine::LayerMask::only(dice.below(4));
            const engine::Collider* ignored = q % 4 ? own : nullptr;
            physics.setQueriesHitTriggers(q % 5 != 0);
            physics.setGridCasts(true);
            const auto grid = physics.boxCast(b.center, b.extents * 0.9f, direction, 10.0f, mask, ignored);
            physics.setGridCasts(false);
            const auto tree = physics.boxCast(b.center, b.extents * 0.9f, direction, 10.0f, mask, ignored);
            ASSERT_EQ(grid.has_value(), tree.has_value()) << "query " << q;
            if (!tree) continue;
            EXPECT_EQ(grid->collider, tree->collider) << "query " << q;
            EXPECT_EQ(grid->distance, tree->distance) << "query " << q;
            EXPECT_EQ(grid->point, tree->point) << "query " << q;
            EXPECT_EQ(grid->normal, tree->normal) << "query " << q;
        }
        physics.setQueriesHitTriggers(true);
        physics.setGridCasts(true);
    };
    compare("as placed");
    // A sway, a few rafts sent far off, and some leaving.
    for (engine::GameObject* o : rafts) o->transform().setEulerAngles(o->transform().eulerAngles() + Vec3(0.0f, 3.0f, 1.0f));
    for (int i = 0; i < 20; ++i)
        rafts[static_cast<std::size_t>(i * 7)]->transform().setPosition({dice.uniform(-60.0f, 60.0f), 0.0f, 30.0f});
    compare("after a sway and some jumps");
    for (int i = 0; i < 60; ++i) rafts[static_cast<std::size_t>(i * 5 + 1)]->getComponent<engine::Collider>()->setEnabled(false);
    compare("after some left");
}

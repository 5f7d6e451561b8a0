// PhysicsBench.cpp: box casts and ray casts among a cluster of rafts (box colliders, and the game's own mesh colliders), ours beside Bullet's on the same colliders.
#include "bench/Headline.h"
#include "engine/core/FrameStep.h"
#include "engine/world/RunningWorld.h"
#include "engine/core/GameObject.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/MeshFilter.h"

#include <benchmark/benchmark.h>
#include <btBulletCollisionCommon.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace {

using engine::Vec3;

constexpr int kQueries = 1024;
const Vec3 kRaftSize{2.0f, 0.3f, 2.0f};

struct RaftPlacement {
    Vec3 position;
    float yawDegrees = 0.0f;
};

// A cluster as levels lay it out on the water: three layers of rafts, each a
// jittered grid of rafts turned every way, each layer 0.35 above the one below
// and shifted by a third of a cell, so that most rafts lie partly under
// others; neighbours in a layer overlap where both are turned far enough.
std::vector<RaftPlacement> layCluster(int count) {
    std::mt19937 rng(1234u + static_cast<unsigned>(count));
    std::uniform_real_distribution<float> jitter(-0.2f, 0.2f), yaw(0.0f, 360.0f);
    const int perLayer = (count + 2) / 3;
    const int side = static_cast<int>(std::ceil(std::sqrt(static_cast<float>(perLayer))));
    const float spacing = 2.3f;
    std::vector<RaftPlacement> rafts;
    for (int i = 0; i < count; ++i) {
        const int layer = i % 3, cell = i / 3;
        const float shift = static_cast<float>(layer) * spacing / 3.0f;
        const float x = (static_cast<float>(cell % side) - side * 0.5f) * spacing + shift + jitter(rng);
        const float z = (static_cast<float>(cell / side) - side * 0.5f) * spacing + shift + jitter(rng);
        rafts.push_back({{x, static_cast<float>(layer) * 0.35f, z}, yaw(rng)});
    }
    return rafts;
}

struct BoxQuery {
    Vec3 center, halfExtents, direction;
    int raft = 0;
};
struct RayQuery {
    Vec3 origin, direction;
};

// The same colliders in both worlds, and the same queries for both.
struct Scene {
    engine::RunningWorld world;
    std::vector<engine::BoxCollider*> colliders;

    btDefaultCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher{&configuration};
    btDbvtBroadphase broadphase;
    std::unique_ptr<btCollisionWorld> bullet;
    btBoxShape raftShape{btVector3(kRaftSize.x * 0.5f, kRaftSize.y * 0.5f, kRaftSize.z * 0.5f)};
    std::vector<std::unique_ptr<btCollisionObject>> bulletRafts;

    std::vector<BoxQuery> boxQueries;
    std::vector<std::unique_ptr<btBoxShape>> boxShapes;
    std::vector<RayQuery> rayQueries;

    explicit Scene(int count) {
        bullet = std::make_unique<btCollisionWorld>(&dispatcher, &broadphase, &configuration);
        const std::vector<RaftPlacement> rafts = layCluster(count);
        for (const RaftPlacement& r : rafts) {
            engine::GameObject& o = world.createObject("Raft");
            o.transform().setPosition(r.position);
            o.transform().setEulerAngles({0.0f, r.yawDegrees, 0.0f});
            auto& collider = o.addComponent<engine::BoxCollider>();
            collider.setSize(kRaftSize);
            colliders.push_back(&collider);

            auto object = std::make_unique<btCollisionObject>();
            btTransform t;
            t.setIdentity();
            t.setOrigin(btVector3(r.position.x, r.position.y, r.position.z));
            const engine::Quat q = o.transform().rotation();
            t.setRotation(btQuaternion(q.x, q.y, q.z, q.w));
            object->setWorldTransform(t);
            object->setCollisionShape(&raftShape);
            bullet->addCollisionObject(object.get());
            bulletRafts.push_back(std::move(object));
        }
        world.physics().syncTransforms();
        bullet->updateAabbs();

        std::mt19937 rng(99u);
        std::uniform_int_distribution<int> pick(0, count - 1);
        std::uniform_real_distribution<float> aim(-0.8f, 0.8f);
        for (int i = 0; i < kQueries; ++i) {
            // The covering test: a box of nine tenths of the raft's world box,
            // straight up or straight down from it, ten units.
            const int k = pick(rng);
            const engine::Bounds b = colliders[k]->bounds();
            const Vec3 half = b.extents * 0.9f;
            boxQueries.push_back({b.center, half, i % 2 ? Vec3(0, -1, 0) : Vec3(0, 1, 0), k});
            boxShapes.push_back(std::make_unique<btBoxShape>(btVector3(half.x, half.y, half.z)));
            // A tap: from a camera above the cluster's near edge, looking down at an angle.
            const float reach = std::sqrt(static_cast<float>(count)) * 0.8f;
            const Vec3 camera{0.0f, 14.0f + reach * 0.5f, -9.0f - reach};
            const Vec3 target = rafts[pick(rng)].position + Vec3(aim(rng), 0.0f, aim(rng));
            rayQueries.push_back({camera, glm::normalize(target - camera)});
        }
    }
};

Scene& scene(int count) {
    static Scene small(200);
    static Scene large(2000);
    return count == 200 ? small : large;
}

btVector3 bt(const Vec3& v) { return {v.x, v.y, v.z}; }

// Our casts leave out every collider the box already touches where it starts
// (the raft it is cast from, and any neighbour it overlaps). Bullet has no such
// rule, so its closest-hit callback is given one: Bullet reports a shape the
// box starts in as a hit at fraction 0 (its sweep of a triangle, or of a box,
// that the box overlaps stops at once), so the callback keeps each object's
// nearest hit apart and passes over every object that had a hit at the start,
// however many later hits it had; the nearest of the rest is the answer. So
// that no such hit is cut short, it tells Bullet to keep looking for hits
// closer than the best object still in the running, and a hit at the start is
// always closer than that.
struct ClosestStartingOutside : btCollisionWorld::ConvexResultCallback {
    struct Met {
        const btCollisionObject* object = nullptr;
        btScalar fraction;
        bool startsIn = false;
    };
    // Hits within a millimetre of the start count as touching there: Bullet's
    // sweeps are iterative and carry a margin, ours count a touch within 1e-5.
    btScalar startFraction;
    Met met[64];
    int metCount = 0;
    const btCollisionObject* nearest = nullptr;

    explicit ClosestStartingOutside(btScalar distance) : startFraction(btScalar(1e-3) / distance) {}

    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& hit, bool) override {
        Met* m = nullptr;
        for (int i = 0; i < metCount; ++i) {
            if (met[i].object == hit.m_hitCollisionObject) m = &met[i];
        }
        if (!m) {
            if (metCount == 64) return m_closestHitFraction;  // a cast meets a handful; never reached
            m = &met[metCount++];
            *m = {hit.m_hitCollisionObject, btScalar(1), false};
        }
        if (hit.m_hitFraction <= startFraction) {
            m->startsIn = true;
        } else {
            m->fraction = std::min(m->fraction, hit.m_hitFraction);
        }
        m_closestHitFraction = 1;
        nearest = nullptr;
        for (int i = 0; i < metCount; ++i) {
            if (!met[i].startsIn && met[i].fraction < m_closestHitFraction) {
                m_closestHitFraction = met[i].fraction;
                nearest = met[i].object;
            }
        }
        return m_closestHitFraction;
    }
};

// One cast on Bullet's side: the distance to the first object met, if any.
struct BulletCast {
    bool hit = false;
    float distance = 0.0f;
    const btCollisionObject* object = nullptr;
};

BulletCast bulletBoxCast(btCollisionWorld& world, btBoxShape& shape, const Vec3& center, const Vec3& direction, float distance) {
    btTransform from, to;
    from.setIdentity();
    to.setIdentity();
    from.setOrigin(bt(center));
    to.setOrigin(bt(center + direction * distance));
    ClosestStartingOutside callback(distance);
    world.convexSweepTest(&shape, from, to, callback);
    if (!callback.nearest) return {};
    return {true, callback.m_closestHitFraction * distance, callback.nearest};
}

template <int Count>
void boxCastOurs(benchmark::State& state) {
    Scene& s = scene(Count);
    std::size_t i = 0, hits = 0, casts = 0;
    for (auto _ : state) {
        const BoxQuery& q = s.boxQueries[i++ % kQueries];
        const auto hit = s.world.physics().boxCast(q.center, q.halfExtents, q.direction, 10.0f);
        hits += hit.has_value();
        ++casts;
        benchmark::DoNotOptimize(hit);
    }
    state.counters["hit_share"] = static_cast<double>(hits) / static_cast<double>(casts);
}

template <int Count>
void boxCastBullet(benchmark::State& state) {
    Scene& s = scene(Count);
    std::size_t i = 0, hits = 0, casts = 0;
    for (auto _ : state) {
        const std::size_t k = i++ % kQueries;
        const BoxQuery& q = s.boxQueries[k];
        const BulletCast hit = bulletBoxCast(*s.bullet, *s.boxShapes[k], q.center, q.direction, 10.0f);
        hits += hit.hit;
        ++casts;
        benchmark::DoNotOptimize(hit);
    }
    state.counters["hit_share"] = static_cast<double>(hits) / static_cast<double>(casts);
}

template <int Count>
void rayCastOurs(benchmark::State& state) {
    Scene& s = scene(Count);
    std::size_t i = 0, hits = 0, casts = 0;
    for (auto _ : state) {
        const RayQuery& q = s.rayQueries[i++ % kQueries];
        const auto hit = s.world.physics().rayCast(q.origin, q.direction);
        hits += hit.has_value();
        ++casts;
        benchmark::DoNotOptimize(hit);
    }
    state.counters["hit_share"] = static_cast<double>(hits) / static_cast<double>(casts);
}

template <int Count>
void rayCastBullet(benchmark::State& state) {
    Scene& s = scene(Count);
    std::size_t i = 0, hits = 0, casts = 0;
    for (auto _ : state) {
        const RayQuery& q = s.rayQueries[i++ % kQueries];
        const btVector3 from = bt(q.origin), to = bt(q.origin + q.direction * 1000.0f);
        btCollisionWorld::ClosestRayResultCallback callback(from, to);
        s.bullet->rayTest(from, to, callback);
        hits += callback.hasHit();
        ++casts;
        benchmark::DoNotOptimize(callback.m_collisionObject);
    }
    state.counters["hit_share"] = static_cast<double>(hits) / static_cast<double>(casts);
}

// A frame with one raft on the move among 2,000, as when a tapped raft jumps
// to its dock: half a second out (a tenth of a unit a frame), half a second
// back, then the next raft. Each frame flushes, then casts once.
void moveFlushCast(benchmark::State& state) {
    Scene& s = scene(2000);
    const Vec3 step{0.1f, 0.02f, 0.06f};
    std::size_t frame = 0;
    auto stepOf = [&](std::size_t f) { return f % 60 < 30 ? step : -step; };
    for (auto _ : state) {
        engine::Transform& t = s.colliders[(frame / 60) % s.colliders.size()]->transform();
        t.setPosition(t.position() + stepOf(frame));
        s.world.physics().syncTransforms();
        const RayQuery& q = s.rayQueries[frame++ % kQueries];
        benchmark::DoNotOptimize(s.world.physics().rayCast(q.origin, q.direction));
    }
    // Put the last raft back where the other benchmarks expect it.
    for (std::size_t f = frame - frame % 60; f < frame; ++f) {
        engine::Transform& t = s.colliders[(f / 60) % s.colliders.size()]->transform();
        t.setPosition(t.position() - stepOf(f));
    }
    s.world.physics().syncTransforms();
}

// Both engines must meet the same rafts for the figures to compare like with
// like: the share of rays whose nearest raft is the same one. It falls short
// of 1 where rafts of one layer overlap (two tops at one height: a tie) and
// where Bullet's convex ray test, which is iterative, reports a hit a few
// millimetres outside a box near its edges.
// The box casts likewise: hit or not and how far, with Bullet given our rule
// for boxes that start in a raft.
template <int Count>
void boxAgreement(benchmark::State& state) {
    Scene& s = scene(Count);
    int same = 0;
    std::string first;
    for (auto _ : state) {
        same = 0;
        for (std::size_t k = 0; k < s.boxQueries.size(); ++k) {
            const BoxQuery& q = s.boxQueries[k];
            const auto ours = s.world.physics().boxCast(q.center, q.halfExtents, q.direction, 10.0f);
            const BulletCast theirs = bulletBoxCast(*s.bullet, *s.boxShapes[k], q.center, q.direction, 10.0f);
            const bool agree = ours.has_value() == theirs.hit &&
                               (!theirs.hit || std::abs(ours->distance - theirs.distance) < 0.02f);
            same += agree;
            if (!agree && first.empty()) {
                first = "cast " + std::to_string(k) + ": ours " + (ours ? std::to_string(ours->distance) : "miss") + ", Bullet " +
                        (theirs.hit ? std::to_string(theirs.distance) : "miss");
            }
        }
    }
    state.counters["same_answer"] = static_cast<double>(same) / kQueries;
    if (same < kQueries) state.SkipWithError(("our box casts and Bullet's disagree; first at " + first).c_str());
}

template <int Count>
void rayAgreement(benchmark::State& state) {
    Scene& s = scene(Count);
    int same = 0;
    for (auto _ : state) {
        same = 0;
        for (const RayQuery& q : s.rayQueries) {
            const auto ours = s.world.physics().rayCast(q.origin, q.direction);
            const btVector3 from = bt(q.origin), to = bt(q.origin + q.direction * 1000.0f);
            btCollisionWorld::ClosestRayResultCallback theirs(from, to);
            s.bullet->rayTest(from, to, theirs);
            const btCollisionObject* oursObject = nullptr;
            if (ours) {
                for (std::size_t k = 0; k < s.colliders.size(); ++k) {
                    if (s.colliders[k] == ours->collider) oursObject = s.bulletRafts[k].get();
                }
            }
            same += oursObject == theirs.m_collisionObject;
        }
    }
    state.counters["same_nearest"] = static_cast<double>(same) / kQueries;
}

// --- rafts as the game builds them: mesh colliders of the raft's own rounded box ---

// Raft4's body (Scenes/Templates/Rafts): the mesh its MeshFilter describes,
// which its MeshCollider takes, and the sway its SpinEffect gives it.
const Vec3 kRaftBodySize{1.9f, 0.3f, 1.9f};
constexpr float kRaftBodyRadius = 0.18f;
constexpr float kSwayDegrees = 3.0f;
constexpr float kSwayPeriod = 3.2f;
// The cover cast (Raft::CoveringRaft): nine tenths of the body's world box, up
// or down, ten units.
constexpr float kCoverShrink = 0.9f;
constexpr float kCoverDistance = 10.0f;

engine::Quat swayed(float yawDegrees, double seconds) {
    const double turn = 6.283185307179586 / kSwayPeriod;
    const float wave = static_cast<float>(std::sin(seconds * turn));
    const float roll = static_cast<float>(std::sin(seconds * turn / 1.3));
    return engine::quatFromEuler({0.0f, yawDegrees, 0.0f}) *
           engine::quatFromEuler({0.0f, wave * kSwayDegrees, roll * kSwayDegrees / 3.0f});
}

// The same rafts in both worlds. Ours: every raft a mesh collider of the one
// shared rounded-box mesh, as the game builds them. Bullet's: every raft the
// shape Bullet offers for a moving convex body, a btConvexHullShape of the four
// corner points of the box's flat core with the rounding as its collision margin
// (a margin sweeps a sphere over the hull, so hull and margin are the rounded box
// itself, where our mesh is a tessellation of it).
struct MeshScene {
    engine::RunningWorld world;
    std::vector<engine::GameObject*> rafts;
    std::vector<float> yaws, phases;
    std::shared_ptr<const engine::Mesh> mesh;

    btDefaultCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher{&configuration};
    btDbvtBroadphase broadphase;
    std::unique_ptr<btCollisionWorld> bullet;
    btConvexHullShape raftShape;
    std::vector<std::unique_ptr<btCollisionObject>> bulletRafts;

    std::vector<BoxQuery> queries;
    std::vector<std::unique_ptr<btBoxShape>> boxShapes;

    explicit MeshScene(int count) {
        bullet = std::make_unique<btCollisionWorld>(&dispatcher, &broadphase, &configuration);
        std::mt19937 rng(4321u + static_cast<unsigned>(count));
        std::uniform_real_distribution<float> phase(0.0f, kSwayPeriod * 1.3f * 2.0f);
        for (const RaftPlacement& r : layCluster(count)) {
            engine::GameObject& o = world.createObject("Raft");
            o.transform().setPosition(r.position);
            auto& filter = o.addComponent<engine::MeshFilter>();
            filter.setShape("roundedBox", kRaftBodySize, kRaftBodyRadius);
            o.addComponent<engine::MeshCollider>();
            rafts.push_back(&o);
            yaws.push_back(r.yawDegrees);
            phases.push_back(phase(rng));
        }
        mesh = rafts.front()->getComponent<engine::MeshFilter>()->mesh();
        // The rounding the mesh is made with: its radius, clamped to the thinnest half.
        const Vec3 half = kRaftBodySize * 0.5f;
        const float rounding = std::min({kRaftBodyRadius, half.x, half.y, half.z});
        for (float x : {-1.0f, 1.0f}) {
            for (float z : {-1.0f, 1.0f})
                raftShape.addPoint(btVector3(x * (half.x - rounding), 0.0f, z * (half.z - rounding)), false);
        }
        raftShape.recalcLocalAabb();
        raftShape.setMargin(rounding);
        for (std::size_t k = 0; k < rafts.size(); ++k) {
            auto object = std::make_unique<btCollisionObject>();
            object->setCollisionShape(&raftShape);
            bullet->addCollisionObject(object.get());
            bulletRafts.push_back(std::move(object));
        }
        swayTo(1.0);

        std::mt19937 pickRng(77u);
        std::uniform_int_distribution<int> pick(0, count - 1);
        for (int i = 0; i < kQueries; ++i) {
            const int k = pick(pickRng);
            const engine::Bounds b = mesh->bounds().transformed(rafts[k]->transform().localToWorldMatrix());
            const Vec3 castHalf = b.extents * kCoverShrink;
            queries.push_back({b.center, castHalf, i % 2 ? Vec3(0, -1, 0) : Vec3(0, 1, 0), k});
            boxShapes.push_back(std::make_unique<btBoxShape>(btVector3(castHalf.x, castHalf.y, castHalf.z)));
        }
    }

    // Every raft at its point of the sway at a moment, in both worlds, flushed.
    void swayTo(double seconds) {
        for (std::size_t k = 0; k < rafts.size(); ++k) {
            engine::Transform& t = rafts[k]->transform();
            t.setRotation(swayed(yaws[k], seconds + phases[k]));
            btTransform placed;
            placed.setIdentity();
            placed.setOrigin(bt(t.position()));
            const engine::Quat q = t.rotation();
            placed.setRotation(btQuaternion(q.x, q.y, q.z, q.w));
            bulletRafts[k]->setWorldTransform(placed);
        }
        world.physics().syncTransforms();
        bullet->updateAabbs();
    }
};

MeshScene& meshScene() {
    static MeshScene rafts(200);
    return rafts;
}

std::optional<engine::RaycastHit> coverCastOurs(MeshScene& s, const BoxQuery& q) {
    return s.world.physics().boxCast(q.center, q.halfExtents, q.direction, kCoverDistance);
}

// Our start rule for convex shapes on Bullet's side. A convex sweep reports each
// object once, at its time of impact, and a shape the box already overlaps at
// fraction 0 (or not at all, when the box moves away from it): a hit within a
// millimetre of the start is passed over, as ours pass over what the box touches
// where it starts; any other hit is the nearest so far. The fraction handed back
// is that hit's, so Bullet skips every object that cannot come nearer, as it
// does with its own closest-hit callback.
struct ClosestConvexStartingOutside : btCollisionWorld::ConvexResultCallback {
    btScalar startFraction;
    const btCollisionObject* nearest = nullptr;

    explicit ClosestConvexStartingOutside(btScalar distance) : startFraction(btScalar(1e-3) / distance) {}

    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& hit, bool) override {
        if (hit.m_hitFraction <= startFraction) return m_closestHitFraction;
        m_closestHitFraction = hit.m_hitFraction;
        nearest = hit.m_hitCollisionObject;
        return m_closestHitFraction;
    }
};

BulletCast bulletConvexCast(btCollisionWorld& world, btBoxShape& shape, const Vec3& center, const Vec3& direction,
                            float distance) {
    btTransform from, to;
    from.setIdentity();
    to.setIdentity();
    from.setOrigin(bt(center));
    to.setOrigin(bt(center + direction * distance));
    ClosestConvexStartingOutside callback(distance);
    world.convexSweepTest(&shape, from, to, callback);
    if (!callback.nearest) return {};
    return {true, callback.m_closestHitFraction * distance, callback.nearest};
}

// Both sides must give the same answer to every cover cast: hit or not, and the
// distance within 0.02 (Bullet's sweep is iterative, our mesh's rounding is
// made of facets). Returns the share that agree.
double meshCastAgreement(MeshScene& s, std::string& firstDisagreement) {
    int same = 0;
    for (std::size_t k = 0; k < s.queries.size(); ++k) {
        const BoxQuery& q = s.queries[k];
        const auto ours = coverCastOurs(s, q);
        const BulletCast theirs = bulletConvexCast(*s.bullet, *s.boxShapes[k], q.center, q.direction, kCoverDistance);
        const bool agree = ours.has_value() == theirs.hit && (!theirs.hit || std::abs(ours->distance - theirs.distance) < 0.02f);
        same += agree;
        if (!agree && firstDisagreement.empty()) {
            firstDisagreement = "cast " + std::to_string(k) + ": ours " + (ours ? std::to_string(ours->distance) : "miss") +
                                ", Bullet " + (theirs.hit ? std::to_string(theirs.distance) : "miss");
        }
    }
    return static_cast<double>(same) / static_cast<double>(s.queries.size());
}

// Each iteration is every one of the casts, on both sides, so that both
// average the same queries however slow either is.
void meshCastOurs(benchmark::State& state) {
    MeshScene& s = meshScene();
    std::size_t hits = 0, casts = 0;
    for (auto _ : state) {
        for (const BoxQuery& q : s.queries) {
            const auto hit = coverCastOurs(s, q);
            hits += hit.has_value();
            benchmark::DoNotOptimize(hit);
        }
        casts += s.queries.size();
    }
    state.counters["hit_share"] = static_cast<double>(hits) / static_cast<double>(casts);
    state.counters["casts_per_iteration"] = static_cast<double>(s.queries.size());
}

void meshCastBullet(benchmark::State& state) {
    MeshScene& s = meshScene();
    std::size_t hits = 0, casts = 0;
    for (auto _ : state) {
        for (std::size_t k = 0; k < s.queries.size(); ++k) {
            const BoxQuery& q = s.queries[k];
            const BulletCast hit = bulletConvexCast(*s.bullet, *s.boxShapes[k], q.center, q.direction, kCoverDistance);
            hits += hit.hit;
            benchmark::DoNotOptimize(hit);
        }
        casts += s.queries.size();
    }
    state.counters["hit_share"] = static_cast<double>(hits) / static_cast<double>(casts);
    state.counters["casts_per_iteration"] = static_cast<double>(s.queries.size());
}

// The two answer the same question, or the figures above mean nothing.
void meshCastAgreementCheck(benchmark::State& state) {
    MeshScene& s = meshScene();
    double share = 0.0;
    std::string first;
    for (auto _ : state) share = meshCastAgreement(s, first);
    state.counters["same_answer"] = share;
    if (share < 1.0) state.SkipWithError(("our cover casts and Bullet's disagree; first at " + first).c_str());
}

// A frame of the game's sway: every raft turns a little, then the flush.
void meshSwayFlush(benchmark::State& state) {
    MeshScene& s = meshScene();
    double seconds = 1.0;
    for (auto _ : state) {
        seconds += engine::kFixedStep;
        for (std::size_t k = 0; k < s.rafts.size(); ++k) {
            s.rafts[k]->transform().setRotation(swayed(s.yaws[k], seconds + s.phases[k]));
        }
        s.world.physics().syncTransforms();
    }
    s.swayTo(1.0);  // back where the casts expect the rafts
}

}  // namespace

BENCHMARK_TEMPLATE(boxCastOurs, 200)->Name("physics/boxcast_200");
BENCHMARK_TEMPLATE(boxCastBullet, 200)->Name("physics/boxcast_bullet_200");
BENCHMARK_TEMPLATE(rayCastOurs, 200)->Name("physics/raycast_200");
BENCHMARK_TEMPLATE(rayCastBullet, 200)->Name("physics/raycast_bullet_200");
BENCHMARK_TEMPLATE(boxCastOurs, 2000)->Name("physics/boxcast_2000");
BENCHMARK_TEMPLATE(boxCastBullet, 2000)->Name("physics/boxcast_bullet_2000");
BENCHMARK_TEMPLATE(rayCastOurs, 2000)->Name("physics/raycast_2000");
BENCHMARK_TEMPLATE(rayCastBullet, 2000)->Name("physics/raycast_bullet_2000");
BENCHMARK(moveFlushCast)->Name("physics/move_flush_raycast_2000");
BENCHMARK(meshCastOurs)->Name("physics/meshcast_200");
BENCHMARK(meshCastBullet)->Name("physics/meshcast_bullet_200");
BENCHMARK(meshCastAgreementCheck)->Name("physics/meshcast_agreement_200")->Iterations(1);
BENCHMARK(meshSwayFlush)->Name("physics/mesh_sway_flush_200");
BENCHMARK_TEMPLATE(rayAgreement, 200)->Name("physics/ray_agreement_200")->Iterations(1);
BENCHMARK_TEMPLATE(rayAgreement, 2000)->Name("physics/ray_agreement_2000")->Iterations(1);
BENCHMARK_TEMPLATE(boxAgreement, 200)->Name("physics/box_agreement_200")->Iterations(1);
BENCHMARK_TEMPLATE(boxAgreement, 2000)->Name("physics/box_agreement_2000")->Iterations(1);

namespace {

double ns(const bench::Results& r, const char* name) { return r.nsPerIteration(name); }

}  // namespace

RAFTLINE_HEADLINE("boxcast_ns_200", "ns", {"physics/boxcast_200"},
                  [](const bench::Results& r) { return ns(r, "physics/boxcast_200"); });
RAFTLINE_HEADLINE("raycast_ns_200", "ns", {"physics/raycast_200"},
                  [](const bench::Results& r) { return ns(r, "physics/raycast_200"); });
RAFTLINE_HEADLINE("boxcast_ns_2000", "ns", {"physics/boxcast_2000"},
                  [](const bench::Results& r) { return ns(r, "physics/boxcast_2000"); });
RAFTLINE_HEADLINE("raycast_ns_2000", "ns", {"physics/raycast_2000"},
                  [](const bench::Results& r) { return ns(r, "physics/raycast_2000"); });
// The mesh casts time every query in each iteration.
RAFTLINE_HEADLINE("meshcast_ns_200", "ns", {"physics/meshcast_200"},
                  [](const bench::Results& r) { return ns(r, "physics/meshcast_200") / kQueries; });
RAFTLINE_HEADLINE("meshcast_vs_bullet_200", "x", {"physics/meshcast_200", "physics/meshcast_bullet_200"},
                  [](const bench::Results& r) { return ns(r, "physics/meshcast_200") / ns(r, "physics/meshcast_bullet_200"); });
RAFTLINE_HEADLINE("boxcast_vs_bullet_200", "x", {"physics/boxcast_200", "physics/boxcast_bullet_200"},
                  [](const bench::Results& r) { return ns(r, "physics/boxcast_200") / ns(r, "physics/boxcast_bullet_200"); });
RAFTLINE_HEADLINE("raycast_vs_bullet_200", "x", {"physics/raycast_200", "physics/raycast_bullet_200"},
                  [](const bench::Results& r) { return ns(r, "physics/raycast_200") / ns(r, "physics/raycast_bullet_200"); });
RAFTLINE_HEADLINE("boxcast_vs_bullet_2000", "x", {"physics/boxcast_2000", "physics/boxcast_bullet_2000"},
                  [](const bench::Results& r) { return ns(r, "physics/boxcast_2000") / ns(r, "physics/boxcast_bullet_2000"); });
RAFTLINE_HEADLINE("raycast_vs_bullet_2000", "x", {"physics/raycast_2000", "physics/raycast_bullet_2000"},
                  [](const bench::Results& r) { return ns(r, "physics/raycast_2000") / ns(r, "physics/raycast_bullet_2000"); });

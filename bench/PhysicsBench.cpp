// PhysicsBench.cpp: box casts and ray casts among a cluster of rafts, ours beside Bullet's on the same colliders.
#include "bench/Headline.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"

#include <benchmark/benchmark.h>
#include <btBulletCollisionCommon.h>

#include <cmath>
#include <memory>
#include <random>
#include <vector>

namespace {

using engine::Vec3;

constexpr int kQueries = 1024;
const Vec3 kRaftSize{2.0f, 0.3f, 2.0f};

struct RaftPlacement {
    Vec3 position;
    float yawDegrees;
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
    int raft;
};
struct RayQuery {
    Vec3 origin, direction;
};

// The same colliders in both worlds, and the same queries for both.
struct Scene {
    engine::World world;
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

// Bullet's closest sweep, leaving out the raft the box starts from (our casts
// leave out every collider they start in).
struct ClosestNotMe : btCollisionWorld::ClosestConvexResultCallback {
    const btCollisionObject* me;
    ClosestNotMe(const btVector3& from, const btVector3& to, const btCollisionObject* self)
        : ClosestConvexResultCallback(from, to), me(self) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return proxy->m_clientObject != me && ClosestConvexResultCallback::needsCollision(proxy);
    }
};

btVector3 bt(const Vec3& v) { return {v.x, v.y, v.z}; }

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
        btTransform from, to;
        from.setIdentity();
        to.setIdentity();
        from.setOrigin(bt(q.center));
        to.setOrigin(bt(q.center + q.direction * 10.0f));
        ClosestNotMe callback(from.getOrigin(), to.getOrigin(), s.bulletRafts[q.raft].get());
        s.bullet->convexSweepTest(s.boxShapes[k].get(), from, to, callback);
        hits += callback.hasHit();
        ++casts;
        benchmark::DoNotOptimize(callback.m_hitCollisionObject);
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
// millimetres outside a box near its edges. Box casts differ on purpose: ours
// leave out every raft the box starts in, Bullet's only the raft cast from.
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
BENCHMARK_TEMPLATE(rayAgreement, 200)->Name("physics/ray_agreement_200")->Iterations(1);
BENCHMARK_TEMPLATE(rayAgreement, 2000)->Name("physics/ray_agreement_2000")->Iterations(1);

namespace {

double ns(const bench::Results& r, const char* name) { return r.nsPerIteration(name); }

}  // namespace

RAFTLINE_HEADLINE("boxcast_ns_200", "ns", {"physics/boxcast_200"}, [](const bench::Results& r) { return ns(r, "physics/boxcast_200"); });
RAFTLINE_HEADLINE("raycast_ns_200", "ns", {"physics/raycast_200"}, [](const bench::Results& r) { return ns(r, "physics/raycast_200"); });
RAFTLINE_HEADLINE("boxcast_ns_2000", "ns", {"physics/boxcast_2000"}, [](const bench::Results& r) { return ns(r, "physics/boxcast_2000"); });
RAFTLINE_HEADLINE("raycast_ns_2000", "ns", {"physics/raycast_2000"}, [](const bench::Results& r) { return ns(r, "physics/raycast_2000"); });
RAFTLINE_HEADLINE("boxcast_vs_bullet_200", "x", {"physics/boxcast_200", "physics/boxcast_bullet_200"},
                  [](const bench::Results& r) { return ns(r, "physics/boxcast_200") / ns(r, "physics/boxcast_bullet_200"); });
RAFTLINE_HEADLINE("raycast_vs_bullet_200", "x", {"physics/raycast_200", "physics/raycast_bullet_200"},
                  [](const bench::Results& r) { return ns(r, "physics/raycast_200") / ns(r, "physics/raycast_bullet_200"); });
RAFTLINE_HEADLINE("boxcast_vs_bullet_2000", "x", {"physics/boxcast_2000", "physics/boxcast_bullet_2000"},
                  [](const bench::Results& r) { return ns(r, "physics/boxcast_2000") / ns(r, "physics/boxcast_bullet_2000"); });
RAFTLINE_HEADLINE("raycast_vs_bullet_2000", "x", {"physics/raycast_2000", "physics/raycast_bullet_2000"},
                  [](const bench::Results& r) { return ns(r, "physics/raycast_2000") / ns(r, "physics/raycast_bullet_2000"); });

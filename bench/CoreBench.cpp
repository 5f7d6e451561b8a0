// CoreBench.cpp: the engine core's hot paths: lookups, deep transforms, building a scene from data.
#include "app/common/GameApp.h"
#include "bench/Headline.h"
#include "engine/world/RunningWorld.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/SceneData.h"
#include "engine/scene/SceneLibrary.h"

#include <benchmark/benchmark.h>

namespace {

// Empty types that differ only in type: Hay gives the nodes below the root a component that does
// not match, and Needle is the one that does.
struct Needle : engine::Component {};
struct Hay : engine::Component {};

// A 1,000-object tree, ten children per node, hay everywhere and one needle on
// the last leaf: the worst case for a depth-first search.
engine::GameObject& buildTree(engine::World& world) {
    engine::GameObject& root = world.createObject("root");
    std::vector<engine::GameObject*> level{&root};
    int made = 1;
    // `made` starts at 1 for the root, so the levels hold 1, 10, 100 and then 889 nodes, where the
    // inner bound stops the fill at 1,000 partway through the parents.
    while (made < 1000) {
        std::vector<engine::GameObject*> next;
        for (engine::GameObject* parent : level) {
            for (int i = 0; i < 10 && made < 1000; ++i, ++made) {
                engine::GameObject& o = world.createObject("node", parent);
                o.addComponent<Hay>();
                next.push_back(&o);
            }
        }
        level = std::move(next);
    }
    // `level` now holds the deepest row in creation order, so its back is the last object made.
    level.back()->addComponent<Needle>();
    return root;
}

// The tree is built once, outside the timed loop; DoNotOptimize keeps the otherwise unused result
// from being dropped along with the search.
void lookupInThousandObjectTree(benchmark::State& state) {
    engine::RunningWorld world;
    engine::GameObject& root = buildTree(world);
    for (auto _ : state) benchmark::DoNotOptimize(root.findInSelfOrActiveDescendants<Needle>());
}
BENCHMARK(lookupInThousandObjectTree)->Name("core/lookup_descendants_1000");

void setWorldPositionDeeplyNested(benchmark::State& state) {
    engine::RunningWorld world;
    engine::GameObject* node = &world.createObject("0");
    // 31 nodes below "0" make a chain of 32, each offset by 1 and turned 10 degrees about y, so a
    // world position at the end depends on rotated ancestors.
    for (int i = 1; i < 32; ++i) {
        node = &world.createObject("n", node);
        node->transform().setLocalPosition({1.0f, 0.0f, 0.0f});
        node->transform().setLocalEulerAngles({0.0f, 10.0f, 0.0f});
    }
    float x = 0.0f;
    for (auto _ : state) {
        // The target moves between writes, so the figure does not rest on storing one position
        // repeatedly; the read back is timed too.
        x += 0.001f;
        node->transform().setPosition({x, 2.0f, 3.0f});
        benchmark::DoNotOptimize(node->transform().position());
    }
}
BENCHMARK(setWorldPositionDeeplyNested)->Name("core/set_world_position_depth_32");

void buildLevelSceneFromData(benchmark::State& state) {
    engine::ComponentRegistry registry;
    raftline::registerAllComponents(registry);
    engine::SceneLibrary library(registry);
    std::string error;
    if (!library.load(raftline::embeddedSceneFiles(), error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    const engine::SceneDesc* level = library.findScene("Level");
    std::size_t objects = 0;
    for (auto _ : state) {
        // World and scene are new in each iteration, and their destructors run after ResumeTiming,
        // so teardown counts towards the figure while resumeLifecycle does not.
        engine::RunningWorld world;
        engine::Scene scene("Level", 2);
        world.suspendLifecycle();
        library.buildScene(*level, world, scene, error);
        // Overwritten, not summed: the counter reports the objects of one build, however many
        // iterations ran.
        objects = static_cast<std::size_t>(scene.objectCount());
        state.PauseTiming();
        world.resumeLifecycle({});
        state.ResumeTiming();
    }
    state.counters["objects"] = static_cast<double>(objects);
}
BENCHMARK(buildLevelSceneFromData)->Name("core/build_level_scene")->Unit(benchmark::kMicrosecond);

void loadSceneData(benchmark::State& state) {
    engine::ComponentRegistry registry;
    raftline::registerAllComponents(registry);
    const std::vector<engine::DataFile> files = raftline::embeddedSceneFiles();
    for (auto _ : state) {
        // A new library each time makes every load start from empty; the registry and file list
        // are prepared once, untimed.
        engine::SceneLibrary library(registry);
        std::string error;
        benchmark::DoNotOptimize(library.load(files, error));
    }
}
BENCHMARK(loadSceneData)->Name("core/load_scene_data")->Unit(benchmark::kMicrosecond);

}  // namespace

// The benchmark is found by its registered name, so renaming it above means changing both strings
// here.
RAFTLINE_HEADLINE("lookup_descendants_1000_ns", "ns", {"core/lookup_descendants_1000"},
                  [](const bench::Results& r) { return r.nsPerIteration("core/lookup_descendants_1000"); });
RAFTLINE_HEADLINE("set_world_position_depth_32_ns", "ns", {"core/set_world_position_depth_32"},
                  [](const bench::Results& r) { return r.nsPerIteration("core/set_world_position_depth_32"); });
// The result arrives in nanoseconds whatever Unit the benchmark displays, hence the division:
// 250,000 ns becomes 250 us.
RAFTLINE_HEADLINE("build_level_scene_us", "us", {"core/build_level_scene"},
                  [](const bench::Results& r) { return r.nsPerIteration("core/build_level_scene") / 1000.0; });
RAFTLINE_HEADLINE("load_scene_data_us", "us", {"core/load_scene_data"},
                  [](const bench::Results& r) { return r.nsPerIteration("core/load_scene_data") / 1000.0; });

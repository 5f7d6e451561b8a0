// TweenBench.cpp: the tween scheduler under 64,000 concurrent value tweens, side by side with tweeny.
#include "bench/Headline.h"
#include "engine/core/FrameStep.h"
#include "engine/core/GameObject.h"
#include "engine/world/RunningWorld.h"
#include "engine/motion/TweenScheduler.h"

#include <benchmark/benchmark.h>
#include <tweeny/tweeny.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace {

// The benchmarks create this many tweens and the per-tween headlines at the end divide by it, so
// both change together. The 64k in the benchmark names is plain text and has to be edited by hand.
constexpr int kTweens = 64000;
// Long enough that no tween ends while the update is measured: pure stepping.
constexpr float kLongSeconds = 1000.0f;
constexpr std::int32_t kLongMilliseconds = 1000000;
// An integer makes tweeny's step() move by time, in the unit given to during(); a float would be
// taken as a share of the whole tween. At 16 a frame, 1000000 lasts 62500 frames.
constexpr std::int32_t kFrameMilliseconds = 16;

// Each callback keeps a raw pointer into out, so out needs at least kTweens elements and must not
// reallocate while the tweens can still run.
void makeValueTweens(engine::TweenScheduler& tweens, engine::GameObject& owner, std::vector<float>& out) {
    for (int i = 0; i < kTweens; ++i) {
        float* slot = &out[static_cast<std::size_t>(i)];
        tweens.value(owner, 0.0f, 1.0f, kLongSeconds, [slot](float v) { *slot = v; }).ease(engine::Ease::OutQuad);
    }
}

void updateOurs(benchmark::State& state) {
    engine::RunningWorld world;
    engine::GameObject& owner = world.createObject("Owner");
    engine::TweenScheduler& tweens = world.tweens();
    std::vector<float> out(kTweens, 0.0f);
    tweens.reserve(kTweens);
    makeValueTweens(tweens, owner, out);
    for (auto _ : state) {
        tweens.advance(engine::kFixedStep);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.counters["tweens"] = tweens.activeCount();
}
BENCHMARK(updateOurs)->Name("tween/update_64k")->Unit(benchmark::kMicrosecond);

void updateTweeny(benchmark::State& state) {
    std::vector<tweeny::tween<float>> tweens;
    tweens.reserve(kTweens);
    for (int i = 0; i < kTweens; ++i) {
        tweens.push_back(tweeny::from(0.0f).to(1.0f).during(kLongMilliseconds).via(tweeny::easing::quadraticOut));
    }
    std::vector<float> out(kTweens, 0.0f);
    for (auto _ : state) {
        for (std::size_t i = 0; i < tweens.size(); ++i) out[i] = tweens[i].step(kFrameMilliseconds);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.counters["tweens"] = static_cast<double>(tweens.size());
}
BENCHMARK(updateTweeny)->Name("tween/update_64k_tweeny")->Unit(benchmark::kMicrosecond);

// Creation as the game meets it: the pool already grown to its peak (a level's
// tweens come and go through it), so no tween allocates.
void createOurs(benchmark::State& state) {
    engine::RunningWorld world;
    engine::GameObject& owner = world.createObject("Owner");
    engine::TweenScheduler& tweens = world.tweens();
    std::vector<float> out(kTweens, 0.0f);
    tweens.reserve(kTweens);
    for (auto _ : state) {
        makeValueTweens(tweens, owner, out);
        state.PauseTiming();
        tweens.stopAll();  // back to the pool
        state.ResumeTiming();
    }
}
BENCHMARK(createOurs)->Name("tween/create_64k")->Unit(benchmark::kMicrosecond);

// Creation on a scheduler that has never held a tween, so that its pool grows
// page by page while the tweens are made: the peer for tweeny, whose every tween
// allocates its own storage. Each iteration's world is made and dropped untimed.
void createOursCold(benchmark::State& state) {
    std::vector<float> out(kTweens, 0.0f);
    for (auto _ : state) {
        state.PauseTiming();
        auto world = std::make_unique<engine::RunningWorld>();
        engine::GameObject& owner = world->createObject("Owner");
        state.ResumeTiming();
        makeValueTweens(world->tweens(), owner, out);
        state.PauseTiming();
        world.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(createOursCold)->Name("tween/create_64k_cold")->Unit(benchmark::kMicrosecond);

void createTweeny(benchmark::State& state) {
    std::vector<tweeny::tween<float>> tweens;
    tweens.reserve(kTweens);
    for (auto _ : state) {
        for (int i = 0; i < kTweens; ++i) {
            tweens.push_back(tweeny::from(0.0f).to(1.0f).during(kLongMilliseconds).via(tweeny::easing::quadraticOut));
        }
        state.PauseTiming();
        // Destroys the tweens but keeps the capacity, so later rounds push into the same memory
        // without growing the vector.
        tweens.clear();
        state.ResumeTiming();
    }
}
BENCHMARK(createTweeny)->Name("tween/create_64k_tweeny")->Unit(benchmark::kMicrosecond);

// Each tween, when it ends, starts the next one on the same value: the churn
// of game animations chained by completion callbacks.
struct Chain {
    engine::TweenScheduler* tweens = nullptr;
    engine::GameObject* owner = nullptr;
    float* value;
    float seconds = 0.0f;

    void start() const {
        const Chain next = *this;
        tweens->value(*owner, 0.0f, 1.0f, seconds, [v = value](float x) { *v = x; }).onComplete([next] { next.start(); });
    }
};

void steadyChurnOurs(benchmark::State& state) {
    engine::RunningWorld world;
    engine::GameObject& owner = world.createObject("Owner");
    engine::TweenScheduler& tweens = world.tweens();
    std::vector<float> out(kTweens, 0.0f);
    for (int i = 0; i < kTweens; ++i) {
        // Lengths of 0.2 s to 0.7 s, so that some tweens end and restart every frame.
        const float seconds = 0.2f + static_cast<float>(i % 31) * engine::kFixedStep;
        Chain{&tweens, &owner, &out[static_cast<std::size_t>(i)], seconds}.start();
    }
    for (int i = 0; i < 120; ++i) tweens.advance(engine::kFixedStep);  // the pool reaches its size
    const std::uint64_t before = bench::allocationCount();
    std::int64_t frames = 0;
    for (auto _ : state) {
        tweens.advance(engine::kFixedStep);
        ++frames;
        benchmark::DoNotOptimize(out.data());
    }
    const std::uint64_t allocations = bench::allocationCount() - before;
    state.counters["allocations_per_frame"] = frames ? static_cast<double>(allocations) / static_cast<double>(frames) : 0.0;
    state.counters["allocations"] = static_cast<double>(allocations);
}
BENCHMARK(steadyChurnOurs)->Name("tween/steady_churn_64k")->Unit(benchmark::kMicrosecond);

}  // namespace

RAFTLINE_HEADLINE("tween_update_ns", "ns", {"tween/update_64k"},
                  [](const bench::Results& r) { return r.nsPerIteration("tween/update_64k") / kTweens; });
RAFTLINE_HEADLINE("tween_create_ns", "ns", {"tween/create_64k"},
                  [](const bench::Results& r) { return r.nsPerIteration("tween/create_64k") / kTweens; });
RAFTLINE_HEADLINE("tween_update_vs_tweeny", "ratio", {"tween/update_64k", "tween/update_64k_tweeny"},
                  [](const bench::Results& r) {
                      return r.nsPerIteration("tween/update_64k") / r.nsPerIteration("tween/update_64k_tweeny");
                  });
// Like with like: neither side has storage waiting for its tweens.
RAFTLINE_HEADLINE("tween_create_vs_tweeny", "ratio", {"tween/create_64k_cold", "tween/create_64k_tweeny"},
                  [](const bench::Results& r) {
                      return r.nsPerIteration("tween/create_64k_cold") / r.nsPerIteration("tween/create_64k_tweeny");
                  });
RAFTLINE_HEADLINE("tween_steady_allocations", "allocations", {"tween/steady_churn_64k"},
                  [](const bench::Results& r) { return r.counter("tween/steady_churn_64k", "allocations"); });

// HintBench.cpp: a hint's cost (the live level read and solved) at every settled state the planner and a random tapper meet in levels 1-200.
#include "bench/Headline.h"
#include "bench/Measure.h"

#include "app/common/HintSurvey.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

void hintsOverLevels(benchmark::State& state) {
    const auto last = static_cast<std::int32_t>(state.range(0));
    std::vector<double> us;
    double unknown = 0.0, unwinnable = 0.0, states = 0.0, maxSearched = 0.0;
    for (auto _ : state) {
        std::vector<raftline::HintSample> samples;
        std::string error;
        if (!raftline::surveyHints(1, last, 1, samples, error)) {
            state.SkipWithError(error.c_str());
            return;
        }
        for (const raftline::HintSample& s : samples) {
            us.push_back(s.microseconds);
            if (!s.known) unknown += 1.0;
            if (s.known && !s.winnable) unwinnable += 1.0;
            maxSearched = std::max(maxSearched, static_cast<double>(s.statesSearched));
        }
        states += static_cast<double>(samples.size());
    }
    state.counters["us_p50"] = bench::percentile(us, 0.50);
    state.counters["us_p99"] = bench::percentile(us, 0.99);
    state.counters["us_max"] = us.empty() ? 0.0 : *std::max_element(us.begin(), us.end());
    state.counters["states"] = states;
    state.counters["unwinnable"] = unwinnable;
    state.counters["unknown"] = unknown;
    state.counters["most_searched"] = maxSearched;
}
BENCHMARK(hintsOverLevels)->Name("hint/levels_1_200")->Arg(200)->Unit(benchmark::kMillisecond)->Iterations(1);
// The same over levels 1-20: what ./test runs (BenchSmoke.hint) to show the survey still works.
BENCHMARK(hintsOverLevels)->Name("hint/levels_1_20")->Arg(20)->Unit(benchmark::kMillisecond)->Iterations(1);

const char* const kHints = "hint/levels_1_200/200/iterations:1";

RAFTLINE_HEADLINE("hint_us_p99", "us", {kHints}, [](const bench::Results& r) { return r.counter(kHints, "us_p99"); });

}  // namespace

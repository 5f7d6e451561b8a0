// main.cpp: runs the benchmarks, then prints the headline figures as "name: value unit".
#include "bench/Headline.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <new>
#include <regex>
#include <string>

namespace bench {

namespace {

// Built on first use, so a headline can register while globals in other files are still being
// initialised, in whatever order that happens.
std::vector<Headline>& registry() {
    static std::vector<Headline> all;
    return all;
}

std::atomic<std::uint64_t> gAllocations{0};
bool gSmoke = false;

std::map<std::string, ChildTask>& childTasks() {
    static std::map<std::string, ChildTask> all;
    return all;
}

// Collects every run while the console reporter shows them as usual.
class CollectingReporter : public benchmark::ConsoleReporter {
public:
    explicit CollectingReporter(Results& results) : results_(results) {}
    void ReportRuns(const std::vector<Run>& runs) override {
        benchmark::ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            // Aggregates such as the mean over repetitions are left out, as are runs that failed,
            // so they add nothing for a headline to use.
            if (run.run_type != Run::RT_Iteration || run.error_occurred) continue;
            Results::Run r;
            const double iterations = static_cast<double>(run.iterations);
            const double toNs = 1e9;
            // The accumulated time is in seconds for all iterations together: 0.5 s over 1000
            // iterations is 500000 ns each.
            r.realNsPerIteration = run.real_accumulated_time * toNs / iterations;
            r.cpuNsPerIteration = run.cpu_accumulated_time * toNs / iterations;
            for (const auto& [name, counter] : run.counters) r.counters[name] = counter.value;
            results_.add(run.benchmark_name(), std::move(r));
        }
    }

private:
    Results& results_;
};

// Whether a benchmark of this name runs under --benchmark_filter's pattern
// (a leading '-' selects the names that do not match).
bool selectedBy(const std::string& filter, const std::string& name) {
    if (!filter.empty() && filter[0] == '-') return !std::regex_search(name, std::regex(filter.substr(1)));
    return std::regex_search(name, std::regex(filter));
}

// Takes --require_headlines and --smoke out of the arguments (Google Benchmark
// refuses flags it does not know) and reports whether the first was there;
// notes the filter.
bool takeRequireHeadlines(int& argc, char** argv, std::string& filter) {
    bool found = false;
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--require_headlines") == 0) {
            found = true;
            continue;
        }
        if (std::strcmp(argv[i], "--smoke") == 0) {
            gSmoke = true;
            continue;
        }
        if (std::strncmp(argv[i], "--benchmark_filter=", 19) == 0) filter = argv[i] + 19;
        argv[kept++] = argv[i];
    }
    argc = kept;
    return found;
}

}  // namespace

int registerHeadline(Headline headline) {
    registry().push_back(std::move(headline));
    return static_cast<int>(registry().size());
}

const std::vector<Headline>& headlines() { return registry(); }

std::uint64_t allocationCount() { return gAllocations.load(std::memory_order_relaxed); }

bool smoke() { return gSmoke; }

int registerChildTask(const char* name, ChildTask task) {
    childTasks()[name] = task;
    return static_cast<int>(childTasks().size());
}

}  // namespace bench

// Replaces the global operator new for the whole program, and the default array form ends up here
// too. malloc(0) may return null, which would look like a failure, so a size of 0 asks for one
// byte.
void* operator new(std::size_t size) {
    bench::gAllocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

// --require_headlines: exit 1 when a figure whose benchmarks the filter selects
// was not printed (one of them failed or was skipped with an error), so that a
// short run of every benchmark proves each still builds, runs and reports.
int main(int argc, char** argv) {
    if (argc >= 2 && std::strncmp(argv[1], "--child_task=", 13) == 0) {
        const auto task = bench::childTasks().find(argv[1] + 13);
        if (task == bench::childTasks().end()) {
            std::fprintf(stderr, "raftline_bench: no child task %s\n", argv[1] + 13);
            return 2;
        }
        return task->second(std::vector<std::string>(argv + 2, argv + argc));
    }
    std::string filter = ".";
    const bool requireHeadlines = bench::takeRequireHeadlines(argc, argv, filter);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 2;
    bench::Results results;
    bench::CollectingReporter reporter(results);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    std::printf("\n");
    int missing = 0;
    for (const bench::Headline& h : bench::headlines()) {
        bool ready = true;
        bool selected = true;
        for (const std::string& need : h.needs) {
            ready = ready && results.has(need);
            selected = selected && bench::selectedBy(filter, need);
        }
        if (ready) {
            std::printf("%s: %.4g %s\n", h.name.c_str(), h.compute(results), h.unit.c_str());
        } else if (requireHeadlines && selected) {
            std::fprintf(stderr, "raftline_bench: %s was not measured: one of its benchmarks failed\n", h.name.c_str());
            ++missing;
        }
    }
    return missing == 0 ? 0 : 1;
}

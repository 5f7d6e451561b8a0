// Headline.h: the figures that bench/run prints, computed from the benchmark runs.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace bench {

// The measured runs of one invocation, by benchmark name.
class Results {
public:
    struct Run {
        double realNsPerIteration = 0.0;
        double cpuNsPerIteration = 0.0;
        std::map<std::string, double> counters;
    };

    bool has(const std::string& name) const { return runs_.count(name) != 0; }
    const Run& run(const std::string& name) const { return runs_.at(name); }
    double nsPerIteration(const std::string& name) const { return run(name).cpuNsPerIteration; }
    double counter(const std::string& name, const std::string& counterName) const { return run(name).counters.at(counterName); }
    void add(const std::string& name, Run run) { runs_[name] = std::move(run); }

private:
    std::map<std::string, Run> runs_;
};

// A figure printed as "name: value unit" when every benchmark it needs has run.
struct Headline {
    std::string name;
    std::string unit;
    std::vector<std::string> needs;
    std::function<double(const Results&)> compute;
};

int registerHeadline(Headline headline);
const std::vector<Headline>& headlines();

// Heap allocations made by this process so far (operator new is counted).
std::uint64_t allocationCount();

// True under --smoke: every benchmark in its shortest form, as ./test runs them
// in a debug build to prove each still runs and prints its figures. A benchmark
// that would take minutes there (a whole stress level, many fresh processes)
// does a smaller share of its work; the figures of such a run mean nothing.
bool smoke();

// Work that must run in a process of its own (memory or start-up measured from
// a fresh start): the benchmark runs this binary again as
// `raftline_bench --child_task=NAME ARG...` (see Process.h), and the task
// prints what it measured to standard output and returns the exit status.
using ChildTask = int (*)(const std::vector<std::string>& arguments);
int registerChildTask(const char* name, ChildTask task);

}  // namespace bench

#define RAFTLINE_BENCH_CONCAT_INNER(a, b) a##b
#define RAFTLINE_BENCH_CONCAT(a, b) RAFTLINE_BENCH_CONCAT_INNER(a, b)
// RAFTLINE_HEADLINE("tween_update_ns", "ns", {"tween/update"}, [](const bench::Results& r) { ... });
#define RAFTLINE_HEADLINE(...) \
    static const int RAFTLINE_BENCH_CONCAT(raftlineHeadline, __LINE__) = ::bench::registerHeadline({__VA_ARGS__})
#define RAFTLINE_CHILD_TASK(name, task) \
    static const int RAFTLINE_BENCH_CONCAT(raftlineChildTask, __LINE__) = ::bench::registerChildTask(name, task)

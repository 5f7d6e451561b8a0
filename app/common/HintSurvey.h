// HintSurvey.h: what a hint costs, over every settled state that the planning player and a random tapper meet in a run of levels.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace raftline {

// One settled state and the work of answering a hint there: the live level
// read and solved afresh, timed by the steady clock.
struct HintSample {
    std::int32_t level = 0;
    bool byPlanner = false;  // met by the planning player (else by the random tapper)
    double microseconds = 0.0;
    bool known = false;
    bool winnable = false;
    std::size_t statesSearched = 0;
};

// Plays levels first to last headless, in memory, twice over: the planning
// player through them all, then a random tapper (seeded by `seed` and the
// level) on each in turn, and samples every settled state either meets. The
// same code runs natively (bench/run's hint_us_p99) and in the browser build
// (hint_ms_web_p99). False with `error` when the game does not start.
bool surveyHints(std::int32_t first, std::int32_t last, std::uint64_t seed, std::vector<HintSample>& samples, std::string& error);

}  // namespace raftline

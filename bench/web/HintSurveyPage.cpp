// HintSurveyPage.cpp: the hint survey built for the browser, a module of its own beside the game's page, for hint_ms_web_p99.
// Built with the page's compiler flags and run in headless Chromium (bench/WebBench.mjs),
// so the figure is the browser build's, while the page's own download carries none of it.
#include "app/common/HintSurvey.h"

#include <emscripten.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <string>
#include <vector>

namespace {

std::string lastSurvey;

}  // namespace

// Levels first to last surveyed, on the page's thread: {"states", "p99_ms", "max_ms"} or {"error"}.
extern "C" EMSCRIPTEN_KEEPALIVE const char* raftline_hint_survey(int first, int last) {
    std::vector<raftline::HintSample> samples;
    std::string error;
    nlohmann::json answer;
    if (!raftline::surveyHints(first, last, 1, samples, error)) {
        answer["error"] = error;
    } else {
        std::vector<double> ms;
        for (const raftline::HintSample& s : samples) ms.push_back(s.microseconds / 1000.0);
        std::sort(ms.begin(), ms.end());
        // The same order statistic as bench/Measure.cpp's percentile.
        const auto at = [&](double share) {
            return ms.empty() ? 0.0
                              : ms[std::min(ms.size() - 1, static_cast<std::size_t>(share * static_cast<double>(ms.size())))];
        };
        answer["states"] = ms.size();
        answer["p50_ms"] = at(0.5);
        answer["p99_ms"] = at(0.99);
        answer["max_ms"] = ms.empty() ? 0.0 : ms.back();
    }
    lastSurvey = answer.dump();
    return lastSurvey.c_str();
}

int main() { return 0; }

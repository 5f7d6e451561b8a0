// Analytics.h: level start and finish reports, kept in a local log and echoed to the trace.
#pragma once

#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

namespace engine {

class Trace;

// Reports go to one JSON object per line in analytics.jsonl (in the data
// folder), each with a UTC time stamp and nothing that identifies the player,
// and to the trace as {"event":"analytics","kind":...}. The service owns the
// app's start-up scene (AnalyticsStartup), which opens the boot scene once the
// service reports ready.
class Analytics {
public:
    using Properties = nlohmann::ordered_json;

    explicit Analytics(const Trace& trace) : trace_(trace) {}

    // Where the log goes; empty: no file (tests, or no data folder).
    void setLogFile(std::filesystem::path path);
    // For tests: a fixed clock instead of the wall clock.
    void setTimestampSource(std::function<std::string()> source) { timestamp_ = std::move(source); }

    void initialise() { ready_ = true; }
    bool isReady() const { return ready_; }

    void reportLevelStart(const std::string& levelName, const Properties& eventProperties = Properties::object());
    void reportLevelFinish(bool levelComplete, float score, const std::string& levelName,
                           const Properties& eventProperties = Properties::object());

    int reportCount() const { return reports_; }

private:
    void write(Properties report);
    static std::string utcNow();

    const Trace& trace_;
    std::filesystem::path path_;
    std::ofstream file_;
    std::function<std::string()> timestamp_;
    bool ready_ = false;
    int reports_ = 0;
};

}  // namespace engine

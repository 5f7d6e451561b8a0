// Analytics.h: level start and finish reports, handed to the platform's analytics log and echoed to the trace.
#pragma once

#include <nlohmann/json_fwd.hpp>

#include <string>

namespace engine {

class Platform;
class Trace;

// Each report becomes one JSON object on one line for the platform's
// analytics log, with the platform's UTC time stamp first and nothing that
// identifies the player, and goes to the trace as
// {"event":"analytics","kind":...}. The service owns the app's start-up scene
// (AnalyticsStartup), which opens the boot scene once the service reports ready.
class Analytics {
public:
    using Properties = nlohmann::ordered_json;

    explicit Analytics(const Trace& trace) : trace_(trace) {}

    // Not owned; without one (nullptr) reports only reach the trace.
    void setPlatform(Platform* platform) { platform_ = platform; }

    void initialise() { ready_ = true; }
    bool isReady() const { return ready_; }

    // Without properties (the overloads rather than a default argument, so a
    // caller that sends none need not see the JSON library).
    void reportLevelStart(const std::string& levelName);
    void reportLevelStart(const std::string& levelName, const Properties& eventProperties);
    void reportLevelFinish(bool levelComplete, float score, const std::string& levelName);
    void reportLevelFinish(bool levelComplete, float score, const std::string& levelName, const Properties& eventProperties);

    // Anything else the game reports about a level: {"kind": kind, "level":
    // levelName, ...fields}, the fields in their order.
    void reportEvent(const std::string& kind, const std::string& levelName, const Properties& fields);

    int reportCount() const { return reports_; }

private:
    void write(Properties report);

    const Trace& trace_;
    Platform* platform_ = nullptr;
    bool ready_ = false;
    int reports_ = 0;
};

}  // namespace engine

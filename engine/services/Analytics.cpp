// Analytics.cpp: formatting the reports and handing them on.
#include "engine/services/Analytics.h"

#include "engine/core/Trace.h"
#include "engine/platform/Platform.h"

#include <nlohmann/json.hpp>

namespace engine {

// Builds level starts, level finishes and free-form events as ordered JSON objects and passes each
// to write. There the report is counted, echoed to the trace and, when a platform is attached,
// appended to its log as one time-stamped line. The overloads without properties pass an empty
// object, and an empty object leaves the "properties" key out.
void Analytics::reportLevelStart(const std::string& levelName) { reportLevelStart(levelName, Properties::object()); }

void Analytics::reportLevelStart(const std::string& levelName, const Properties& eventProperties) {
    Properties report = Properties::object();
    report["kind"] = "level_start";
    report["level"] = levelName;
    if (!eventProperties.empty()) report["properties"] = eventProperties;
    write(std::move(report));
}

void Analytics::reportLevelFinish(bool levelComplete, float score, const std::string& levelName) {
    reportLevelFinish(levelComplete, score, levelName, Properties::object());
}

void Analytics::reportLevelFinish(bool levelComplete, float score, const std::string& levelName,
                                  const Properties& eventProperties) {
    Properties report = Properties::object();
    report["kind"] = "level_finish";
    report["complete"] = levelComplete;
    report["score"] = score;
    report["level"] = levelName;
    if (!eventProperties.empty()) report["properties"] = eventProperties;
    write(std::move(report));
}

// Unlike the level reports, the fields are merged at the top level, so one named "kind" or "level"
// replaces the value set here.
void Analytics::reportEvent(const std::string& kind, const std::string& levelName, const Properties& fields) {
    Properties report = Properties::object();
    report["kind"] = kind;
    report["level"] = levelName;
    for (auto it = fields.begin(); it != fields.end(); ++it) report[it.key()] = it.value();
    write(std::move(report));
}

void Analytics::write(Properties report) {
    ++reports_;
    trace_.emit("analytics", report);
    if (!platform_) return;
    // Ordered JSON keeps insertion order, so the time must go in before the report's keys to come
    // first.
    Properties line = Properties::object();
    line["time"] = platform_->utcTimestamp();
    for (auto it = report.begin(); it != report.end(); ++it) line[it.key()] = it.value();
    platform_->appendAnalyticsLine(line.dump());
}

}  // namespace engine

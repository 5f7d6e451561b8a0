// Analytics.cpp: formatting and writing the reports.
#include "engine/services/Analytics.h"

#include "engine/core/Log.h"
#include "engine/core/Trace.h"

#include <chrono>
#include <ctime>

namespace engine {

void Analytics::setLogFile(std::filesystem::path path) {
    file_.close();
    path_ = std::move(path);
}

std::string Analytics::utcNow() {
    const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm utc{};
    gmtime_r(&now, &utc);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
    return text;
}

void Analytics::reportLevelStart(const std::string& levelName, const Properties& eventProperties) {
    Properties report = Properties::object();
    report["kind"] = "level_start";
    report["level"] = levelName;
    if (!eventProperties.empty()) report["properties"] = eventProperties;
    write(std::move(report));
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

void Analytics::write(Properties report) {
    ++reports_;
    trace_.emit("analytics", report);
    if (path_.empty()) return;
    if (!file_.is_open()) {
        std::error_code ignored;
        if (path_.has_parent_path()) std::filesystem::create_directories(path_.parent_path(), ignored);
        file_.open(path_, std::ios::app | std::ios::binary);
        if (!file_) {
            logWarning("could not open the analytics log " + path_.string());
            path_.clear();
            return;
        }
    }
    Properties line = Properties::object();
    line["time"] = timestamp_ ? timestamp_() : utcNow();
    for (auto it = report.begin(); it != report.end(); ++it) line[it.key()] = it.value();
    file_ << line.dump() << '\n';
    file_.flush();
}

}  // namespace engine

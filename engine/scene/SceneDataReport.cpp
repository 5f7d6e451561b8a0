// SceneDataReport.cpp: messages in the scene reader's form, the first refusal and each warning once.
#include "engine/scene/SceneDataReport.h"

namespace engine {

namespace {

std::string located(const DataLocation& where, const std::string& text) {
    return where.file + ": " + (where.path.empty() ? "(top)" : where.path) + ": " + text;
}

}  // namespace

void SceneDataReport::refuse(const DataLocation& where, const std::string& expected) {
    if (refused()) return;
    refusal_ = located(where, "expected " + expected);
}

void SceneDataReport::warn(const DataLocation& where, const std::string& message) {
    std::string line = located(where, message);
    if (seen_.insert(line).second) warnings_.push_back(std::move(line));
}

}  // namespace engine

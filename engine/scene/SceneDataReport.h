// SceneDataReport.h: what the data rules of component types find while the scenes are read.
#pragma once

#include "engine/scene/DataLocation.h"

#include <set>
#include <string>
#include <vector>

namespace engine {

// A refusal stops the reading with one message, as every other fault of the data
// does; only the first is kept, since a reader fixes one thing at a time. A
// warning is data that builds and plays as written but that no designer means;
// a template placed in several scenes finds the same one several times, so each
// distinct warning is kept once.
class SceneDataReport {
public:
    void refuse(const DataLocation& where, const std::string& expected);
    void warn(const DataLocation& where, const std::string& message);

    bool refused() const { return !refusal_.empty(); }
    // "file: path: expected ..."
    const std::string& refusal() const { return refusal_; }
    const std::vector<std::string>& warnings() const { return warnings_; }

private:
    std::string refusal_;
    std::vector<std::string> warnings_;
    std::set<std::string> seen_;
};

}  // namespace engine

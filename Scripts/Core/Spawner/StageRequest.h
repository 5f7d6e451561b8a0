// StageRequest.h: which stage a front end asked the level scene to play in place of the stored level's.
#pragma once

#include "engine/core/Component.h"

#include <string>

namespace raftline {

// Added by a front end to an object kept across loads: the level scene plays this
// stage instead of the stored level's, and leaves the stored level as it is.
class StageRequest : public engine::Component {
public:
    std::string stage;
};

}  // namespace raftline

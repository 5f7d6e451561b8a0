// AnalyticsStartup.h: the start-up scene's component: readies analytics, then opens the boot scene.
#pragma once

#include "engine/core/Component.h"

#include <cstdint>

namespace engine {

class AnalyticsStartup : public Component {
public:
    std::int32_t nextSceneIndex = 1;

protected:
    void awake() override;
    void update() override;
};

}  // namespace engine

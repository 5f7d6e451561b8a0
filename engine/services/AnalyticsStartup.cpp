// AnalyticsStartup.cpp: opening the boot scene once the service is ready.
#include "engine/core/Scene.h"
#include "engine/services/AnalyticsStartup.h"

#include "engine/core/World.h"
#include "engine/services/Analytics.h"

namespace engine {

void AnalyticsStartup::awake() { world().analytics().initialise(); }

void AnalyticsStartup::update() {
    // The service may take frames to get ready on some platforms; the boot scene
    // opens in the first frame that finds it ready.
    if (!world().analytics().isReady()) return;
    world().requestLoadScene(nextSceneIndex);
    setEnabled(false);
}

}  // namespace engine

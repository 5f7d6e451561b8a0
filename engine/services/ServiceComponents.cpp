// ServiceComponents.cpp: the services' components and their fields.
#include "engine/services/ServiceComponents.h"

#include "engine/scene/ComponentRegistry.h"
#include "engine/services/AnalyticsStartup.h"

namespace engine {

void registerServiceComponents(ComponentRegistry& registry) {
    registry.add<AnalyticsStartup>("AnalyticsStartup").field("nextSceneIndex", &AnalyticsStartup::nextSceneIndex);
}

}  // namespace engine

// LandmarkComponent.h: the base of components that scene-wide lookups look for.
#pragma once

#include "engine/core/Component.h"

namespace engine {

// A kind of component there are only a few of in a scene, which code finds by
// walking the whole scene (the scene's event system, its canvases). Every
// object counts the landmarks on it and below it, so that those walks pass
// over the subtrees that hold none (a cluster of thousands of rafts) without
// reading them, and the world can keep the first one found until a landmark is
// added, removed, moved or (de)activated.
class LandmarkComponent : public Component {
protected:
    LandmarkComponent() { landmark_ = true; }
};

}  // namespace engine

// Walkway.h: the wooden boardwalk the queue stands on, laid plank by plank along the queue's path.
#pragma once

#include "render/FrameData.h"

#include <vector>

namespace engine {
class SplinePath;
}

namespace render {

struct WalkwayLook {
    float plankSpacing = 0.36f;  // centre to centre along the path
    float postSpacing = 1.8f;
    float deckDrop = 0.04f;  // the deck's top sits this far below the path (the customers' feet)
};

// Boards across the path and posts down to the water on both sides, as
// instances of the renderer's plank and post meshes (built at the sizes
// below; the matrices only turn and place them). Rebuilt only when the path's points or placement change.
class Walkway {
public:
    // True when the instances were rebuilt.
    bool update(const engine::SplinePath& path);
    const std::vector<MeshInstance>& planks() const { return planks_; }
    const std::vector<MeshInstance>& posts() const { return posts_; }

    static constexpr float kPlankWidth = 1.15f;  // across the path
    static constexpr float kPlankDepth = 0.3f;   // along the path
    static constexpr float kPlankThickness = 0.1f;
    static constexpr float kPostRadius = 0.07f;
    static constexpr float kPostHeight = 1.0f;

private:
    std::vector<engine::Vec3> builtPoints_;
    engine::Mat4 builtPlacement_{0.0f};
    bool built_ = false;
    std::vector<MeshInstance> planks_;
    std::vector<MeshInstance> posts_;
    WalkwayLook look_;
};

}  // namespace render

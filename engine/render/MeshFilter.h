// MeshFilter.h: the mesh of an object, given in code or described in scene data as a procedural shape.
#pragma once

#include "engine/core/Component.h"
#include "engine/render/Mesh.h"

#include <memory>
#include <string>

namespace engine {

class ComponentRegistry;
void registerRenderComponents(ComponentRegistry& registry);

// Scene data describes the shape: "shape" is one of box, roundedBox, plank,
// sphere, capsule, cylinder; "size" (box, roundedBox, plank), "radius" (the
// rounding of roundedBox, the bevel of plank, the radius of the round shapes),
// "height" (capsule, cylinder) and "segments" (facets of the round parts).
// The mesh is found at awake, or at the first mesh() call before that. Filters
// that describe the same shape share one mesh (meshes are never edited), built
// by the first of them, so that a level of a hundred rafts builds each kind of
// raft once, and so do the renderer's buffers and the colliders' triangle trees
// that follow the mesh; the last few dozen shapes built are kept for the
// filters of later levels.
class MeshFilter : public Component {
public:
    const std::shared_ptr<const Mesh>& mesh() const;
    void setMesh(std::shared_ptr<const Mesh> mesh) { mesh_ = std::move(mesh); }

    const std::string& shape() const { return shape_; }
    // Describes a new shape; the mesh is rebuilt at the next mesh() call.
    void setShape(std::string shape, const Vec3& size, float radius = 0.5f, float height = 2.0f, int segments = 8);

protected:
    void awake() override { mesh(); }

private:
    friend void registerRenderComponents(ComponentRegistry& registry);

    std::string shape_ = "box";
    Vec3 size_{1.0f};
    float radius_ = 0.5f;
    float height_ = 2.0f;
    std::int32_t segments_ = 8;
    mutable std::shared_ptr<const Mesh> mesh_;
};

}  // namespace engine

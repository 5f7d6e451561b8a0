// MeshFilter.cpp: building the described shape.
#include "engine/render/MeshFilter.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"

namespace engine {

const std::shared_ptr<const Mesh>& MeshFilter::mesh() const {
    if (mesh_) return mesh_;
    Mesh built;
    if (shape_ == "box") {
        built = makeBox(size_);
    } else if (shape_ == "roundedBox") {
        built = makeRoundedBox(size_, radius_, segments_);
    } else if (shape_ == "plank") {
        built = makePlank(size_, radius_);
    } else if (shape_ == "sphere") {
        built = makeSphere(radius_, segments_);
    } else if (shape_ == "capsule") {
        built = makeCapsule(radius_, height_, segments_);
    } else if (shape_ == "cylinder") {
        built = makeCylinder(radius_, height_, segments_);
    } else {
        logWarning("MeshFilter: unknown shape \"" + shape_ + "\"; drawing a box instead");
        built = makeBox(size_);
    }
    mesh_ = std::make_shared<const Mesh>(std::move(built));
    return mesh_;
}

void MeshFilter::setShape(std::string shape, const Vec3& size, float radius, float height, int segments) {
    shape_ = std::move(shape);
    size_ = size;
    radius_ = radius;
    height_ = height;
    segments_ = segments;
    mesh_.reset();
}

}  // namespace engine

// Renderer.cpp: material instances and world bounds.
#include "engine/render/Renderer.h"

#include "engine/core/GameObject.h"
#include "engine/render/MeshFilter.h"

namespace engine {

const Material& Renderer::material() const {
    if (!materialReady_) {
        material_ = Material(color_);
        for (const auto& [name, value] : floats_) material_.setFloat(name, value);
        for (const auto& [name, value] : ints_) material_.setInt(name, value);
        // The data's copy is read only here, once; every renderer of a large
        // stage would otherwise keep each property twice.
        floats_.clear();
        ints_.clear();
        materialReady_ = true;
    }
    return material_;
}

Material& Renderer::material() { return const_cast<Material&>(static_cast<const Renderer&>(*this).material()); }

Bounds Renderer::bounds() const { return localBounds().transformed(transform().localToWorldMatrix()); }

Bounds Renderer::meshFilterBounds() const {
    const MeshFilter* filter = gameObject().getComponent<MeshFilter>();
    if (!filter || !filter->mesh()) return {};
    return filter->mesh()->bounds();
}

}  // namespace engine

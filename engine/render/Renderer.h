// Renderer.h: mesh, skinned-mesh and sprite renderers: own material instance and world bounds.
#pragma once

#include "engine/core/Component.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/SpriteShape.h"

#include <cstdint>
#include <map>
#include <string>

namespace engine {

class ComponentRegistry;
template <class T>
class ComponentTypeBuilder;
void registerRenderComponents(ComponentRegistry& registry);

// Every renderer owns its material instance, made from its scene data (main
// colour, named float and integer properties) at awake or at the first
// material() call, whichever comes first. Instances are never shared: two
// renderers built from one template change colour independently. The enabled
// flag is the component's.
class Renderer : public Component {
public:
    Material& material();
    const Material& material() const;

    // The world-space box around what the renderer draws, from the transform as
    // it is now.
    Bounds bounds() const;

    // Declares the material's scene data (main colour under `colorName`,
    // "floats", "ints") for a renderer type.
    template <class T>
    static void declareMaterialFields(ComponentTypeBuilder<T>& type, const char* colorName) {
        type.template field<Color>(colorName, &Renderer::color_)
            .template field<std::map<std::string, float>>("floats", &Renderer::floats_)
            .template field<std::map<std::string, std::int32_t>>("ints", &Renderer::ints_);
    }

protected:
    void awake() override { material(); }
    // The box, in the object's own coordinates, that bounds() carries into the world.
    virtual Bounds localBounds() const = 0;
    // The bounds of the mesh of the object's MeshFilter (empty without one).
    Bounds meshFilterBounds() const;

private:
    Color color_;
    mutable std::map<std::string, float> floats_;  // the data's, until the material is made from them
    mutable std::map<std::string, std::int32_t> ints_;
    mutable Material material_;
    mutable bool materialReady_ = false;
};

// Draws the mesh of the MeshFilter on its object.
class MeshRenderer final : public Renderer {
protected:
    Bounds localBounds() const override { return meshFilterBounds(); }
};

// Draws the MeshFilter's mesh deformed by an animation; the bounds are the
// rest pose's, as mainstream engines report them between bound updates.
class SkinnedMeshRenderer final : public Renderer {
protected:
    Bounds localBounds() const override { return meshFilterBounds(); }
};

// A flat sprite in the object's XY plane, centred on it. Its colour is the
// sprite's own tint, apart from the material's main colour.
class SpriteRenderer final : public Renderer {
public:
    const Color& color() const { return color_; }
    void setColor(const Color& color) { color_ = color; }
    const std::string& sprite() const { return sprite_; }
    void setSprite(std::string sprite) { sprite_ = std::move(sprite); }
    SpriteShape shape() const { return shape_; }
    void setShape(SpriteShape shape) { shape_ = shape; }
    const Vec2& size() const { return size_; }
    void setSize(const Vec2& size) { size_ = size; }

protected:
    Bounds localBounds() const override { return {Vec3(0.0f), Vec3(size_ * 0.5f, 0.0f)}; }

private:
    friend void registerRenderComponents(ComponentRegistry& registry);

    std::string sprite_;
    SpriteShape shape_ = SpriteShape::Plain;
    Color color_;
    Vec2 size_{1.0f};
};

}  // namespace engine

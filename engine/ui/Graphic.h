// Graphic.h: user-interface images, text labels and stencil masks.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/render/Material.h"
#include "engine/render/SpriteShape.h"

#include <cstdint>
#include <string>

namespace engine {

class Canvas;
class ComponentRegistry;
template <class T>
class ComponentTypeBuilder;
class RectTransform;
void registerUiComponents(ComponentRegistry& registry);

// Something drawn on a canvas, in its RectTransform's rectangle. It takes
// pointer events when raycastTarget is set (the default). A maskable graphic
// is clipped by every mask it lies in, for drawing and for pointer events.
class Graphic : public Component {
public:
    const Color& color() const { return color_; }
    void setColor(const Color& color) { color_ = color; }
    // Plain accessors so tweens can fade a graphic.
    float alpha() const { return color_.a; }
    void setAlpha(float alpha) { color_.a = alpha; }
    bool raycastTarget() const { return raycastTarget_; }
    void setRaycastTarget(bool target) { raycastTarget_ = target; }
    bool maskable() const { return maskable_; }
    void setMaskable(bool maskable) { maskable_ = maskable; }

    RectTransform* rectTransform() const;
    // The nearest canvas on this object or above it.
    Canvas* canvas() const;
    // Whether a screen point lies on the graphic as drawn: in its rectangle and,
    // when maskable, in every enclosing mask's rectangle.
    bool containsScreenPoint(const Vec2& screenPoint) const;

    // Declares the graphic's scene-data fields ("color", "raycastTarget",
    // "maskable") for a component type derived from Graphic.
    template <class T>
    static void declareFields(ComponentTypeBuilder<T>& type) {
        type.template field<Color>("color", &Graphic::color_)
            .template field<bool>("raycastTarget", &Graphic::raycastTarget_)
            .template field<bool>("maskable", &Graphic::maskable_);
    }

private:
    Color color_;
    bool raycastTarget_ = true;
    bool maskable_ = true;
};

// An image: a sprite (by name) drawn as its shape (a plain rectangle unless the
// data says otherwise), tinted by the colour.
class Image : public Graphic {
public:
    const std::string& sprite() const { return sprite_; }
    void setSprite(std::string sprite) { sprite_ = std::move(sprite); }
    SpriteShape shape() const { return shape_; }
    void setShape(SpriteShape shape) { shape_ = shape; }

    // The user-interface base material: white, stencil test off.
    static Material defaultMaterial();

    // The material to draw with, asked for whenever the image's drawing is
    // rebuilt: the default material with the stencil settings of the masks
    // (those that write the mask for a mask's own image, or those that test
    // against the enclosing masks for a maskable image), passed through
    // materialForRendering.
    Material renderMaterial() const;
    // The last say over the material: returns the material to draw with, given
    // the one a plain image would use. A derived image may return a modified
    // copy, for example with another stencil comparison.
    virtual Material materialForRendering(const Material& base) const { return base; }

    // Declares the image's scene-data fields (the graphic's, "sprite" and "shape") for
    // Image or a type derived from it.
    template <class T>
    static void declareFields(ComponentTypeBuilder<T>& type) {
        Graphic::declareFields(type);
        type.template field<std::string>("sprite", &Image::sprite_);
        type.template field<SpriteShape>("shape", &Image::shape_);
    }

private:
    std::string sprite_;
    SpriteShape shape_ = SpriteShape::Plain;
};

// A screen-overlay text label.
class Text final : public Graphic {
public:
    const std::string& text() const { return text_; }
    void setText(std::string text) { text_ = std::move(text); }
    std::int32_t fontSize() const { return fontSize_; }
    void setFontSize(std::int32_t size) { fontSize_ = size; }
    // "left", "center" or "right" (the renderer's concern).
    const std::string& alignment() const { return alignment_; }

private:
    friend void registerUiComponents(ComponentRegistry& registry);

    std::string text_;
    std::int32_t fontSize_ = 32;
    std::string alignment_ = "center";
};

// A mask: the graphic on its object (an Image) gives the shape. Drawing writes
// the shape into the stencil buffer, and maskable graphics below the mask are
// drawn only where the stencil holds its reference. Masks nest: each level
// owns one stencil bit, so the reference at depth d (0 for the outermost) is
// 2^(d+1) - 1, and a graphic inside n masks tests for 2^n - 1.
class Mask final : public Component {
public:
    bool showMaskGraphic() const { return showMaskGraphic_; }
    void setShowMaskGraphic(bool show) { showMaskGraphic_ = show; }

    // Enabled masks on active objects above this one.
    int depth() const;
    // The stencil value this mask writes inside its shape.
    std::int32_t stencilReference() const { return (1 << (depth() + 1)) - 1; }
    // The mask's shape in world space (screen pixels on an overlay canvas):
    // the corners of its rectangle, bottom left first, anticlockwise.
    void shapeCorners(Vec3 corners[4]) const;
    // Whether a screen point lies inside the mask's shape.
    bool containsScreenPoint(const Vec2& screenPoint) const;

    // The material that draws the mask's own graphic: writes the reference.
    Material writingMaterial(const Material& base) const;
    // The material for a maskable graphic inside `enclosingMasks` masks.
    static Material testingMaterial(const Material& base, int enclosingMasks);

private:
    friend void registerUiComponents(ComponentRegistry& registry);

    bool showMaskGraphic_ = true;
};

// A text label placed in the world (it does not need a canvas).
class WorldText final : public Component {
public:
    const std::string& text() const { return text_; }
    void setText(std::string text) { text_ = std::move(text); }
    const Color& color() const { return color_; }
    void setColor(const Color& color) { color_ = color; }
    float characterSize() const { return characterSize_; }
    std::int32_t fontSize() const { return fontSize_; }

private:
    friend void registerUiComponents(ComponentRegistry& registry);

    std::string text_;
    Color color_;
    float characterSize_ = 0.1f;
    std::int32_t fontSize_ = 32;
};

}  // namespace engine

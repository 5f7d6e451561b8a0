// SymbolMark.h: a small flat shape the renderer draws on a piece, so that pieces can be told apart without their colours.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"

#include <cstdint>

namespace engine {

class ComponentRegistry;
void registerRenderComponents(ComponentRegistry& registry);

// The shapes a mark can take. The renderer draws each one as a distance field,
// so the numbers are shared with its quad shader: append, never renumber.
enum class SymbolShape : std::int32_t {
    None = -1,
    Circle = 0,
    Square = 1,
    Triangle = 2,
    Diamond = 3,
    Plus = 4,
    Star = 5,
    Heart = 6,
};
inline constexpr int kSymbolShapeCount = 7;

// Where and how big a mark is comes from scene data; which shape it shows and
// whether it shows at all are set by the game while it plays. A mark with no
// shape is never drawn, whatever its visibility.
//
// With no stand-off a mark lies in its object's XZ plane facing up (the top of
// a raft), turning with it. With one it faces the camera, upright on screen,
// pushed that far (in the object's units) from its point towards the eye: in
// front of a figure whose middle it marks, and drawn over that same middle.
//
// A plain mark is a dark shape in a light rim, drawn straight on the piece. A
// badge is the dark shape on a light disc with a dark edge, the size of the
// mark: it reads on a small figure of any colour, dark ones too, and in shade.
// (A raft's marks stay plain, where a light disc could pass for a seat.)
class SymbolMark final : public Component {
public:
    SymbolShape shape() const { return shape_; }
    void setShape(SymbolShape shape) { shape_ = shape; }
    bool visible() const { return visible_; }
    void setVisible(bool visible) { visible_ = visible; }
    bool drawn() const { return visible_ && shape_ != SymbolShape::None && isActiveAndEnabled(); }

    // In the object's own space.
    const Vec3& offset() const { return offset_; }
    // The width of the shape, in the object's own units.
    float size() const { return size_; }
    bool facesCamera() const { return standOff_ > 0.0f; }
    float standOff() const { return standOff_; }
    bool badge() const { return badge_; }

private:
    friend void registerRenderComponents(ComponentRegistry& registry);

    SymbolShape shape_ = SymbolShape::None;
    bool visible_ = false;
    Vec3 offset_{0.0f};
    float size_ = 0.5f;
    float standOff_ = 0.0f;
    bool badge_ = false;
};

}  // namespace engine

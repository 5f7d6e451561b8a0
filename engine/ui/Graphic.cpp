// Graphic.cpp: hit tests through masks, and the stencil settings of masked drawing.
#include "engine/ui/Graphic.h"

#include "engine/core/GameObject.h"
#include "engine/ui/Canvas.h"

namespace engine {

namespace {

// Enabled masks on the objects above `object` (not on the object itself).
template <class Visit>
void forEachEnclosingMask(const GameObject& object, Visit visit) {
    for (const GameObject* o = object.parent(); o; o = o->parent()) {
        const Mask* mask = o->getComponent<Mask>();
        // Masks that are disabled or sit on an inactive object are skipped, so they neither clip
        // nor use up a stencil bit. Hit tests, depth() and renderMaterial() share this walk and so
        // agree on which masks count.
        if (mask && mask->isActiveAndEnabled()) visit(*mask);
    }
}

}  // namespace

RectTransform* Graphic::rectTransform() const { return gameObject().getComponent<RectTransform>(); }

Canvas* Graphic::canvas() const { return gameObject().findInSelfOrAncestors<Canvas>(); }

bool Graphic::containsScreenPoint(const Vec2& screenPoint) const {
    const RectTransform* rect = rectTransform();
    // Without a RectTransform the graphic has no area and is never hit.
    if (!rect || !rect->containsScreenPoint(screenPoint)) return false;
    if (!maskable_) return true;
    bool inside = true;
    forEachEnclosingMask(gameObject(), [&](const Mask& mask) { inside = inside && mask.containsScreenPoint(screenPoint); });
    return inside;
}

Material Image::defaultMaterial() {
    Material m;
    m.setInt(stencil::kRef, 0);
    m.setInt(stencil::kComp, stencil::kAlways);
    m.setInt(stencil::kOp, stencil::kKeep);
    m.setInt(stencil::kReadMask, 255);
    m.setInt(stencil::kWriteMask, 255);
    m.setInt(stencil::kColorMask, stencil::kColorMaskAll);
    return m;
}

Material Image::renderMaterial() const {
    Material m = defaultMaterial();
    const Mask* ownMask = gameObject().getComponent<Mask>();
    if (ownMask && ownMask->isActiveAndEnabled()) {
        // A mask's own image takes this branch even when it isn't maskable: the writing material
        // already tests against the outer masks.
        m = ownMask->writingMaterial(m);
    } else if (maskable()) {
        int enclosing = 0;
        forEachEnclosingMask(gameObject(), [&](const Mask&) { ++enclosing; });
        if (enclosing > 0) m = Mask::testingMaterial(m, enclosing);
    }
    return materialForRendering(m);
}

int Mask::depth() const {
    int count = 0;
    forEachEnclosingMask(gameObject(), [&](const Mask&) { ++count; });
    return count;
}

void Mask::shapeCorners(Vec3 corners[4]) const {
    const RectTransform* rect = gameObject().getComponent<RectTransform>();
    const Vec2 at[4] = {{0.0f, 0.0f}, {1.0f, 0.0f}, {1.0f, 1.0f}, {0.0f, 1.0f}};
    // Without a RectTransform all four corners fall on the object's position.
    for (int i = 0; i < 4; ++i) corners[i] = rect ? rect->worldPointAt(at[i]) : transform().position();
}

bool Mask::containsScreenPoint(const Vec2& screenPoint) const {
    const RectTransform* rect = gameObject().getComponent<RectTransform>();
    return rect && rect->containsScreenPoint(screenPoint);
}

Material Mask::writingMaterial(const Material& base) const {
    Material m = base;
    const int d = depth();
    // For a mask inside two others, d is 2 and bit is 4, so the reference is 4 | 3 = 7. The read
    // mask is 3 and the write mask 7: where the outer masks have left 3, the test passes and 7 is
    // stored.
    const std::int32_t bit = 1 << d;
    m.setInt(stencil::kRef, bit | (bit - 1));
    m.setInt(stencil::kOp, stencil::kReplace);
    // The outermost mask writes wherever it draws; an inner one only where the
    // outer masks already let it.
    m.setInt(stencil::kComp, d == 0 ? stencil::kAlways : stencil::kEqual);
    // An inner mask must leave its own bit out of the comparison, since that bit isn't set yet:
    // comparing all of 7 with the 3 already there would fail.
    m.setInt(stencil::kReadMask, d == 0 ? 255 : bit - 1);
    m.setInt(stencil::kWriteMask, d == 0 ? 255 : bit | (bit - 1));
    // With a colour mask of 0 the image is invisible but still writes its shape to the stencil.
    m.setInt(stencil::kColorMask, showMaskGraphic_ ? stencil::kColorMaskAll : 0);
    return m;
}

Material Mask::testingMaterial(const Material& base, int enclosingMasks) {
    Material m = base;
    const std::int32_t reference = (1 << enclosingMasks) - 1;
    m.setInt(stencil::kRef, reference);
    m.setInt(stencil::kComp, stencil::kEqual);
    m.setInt(stencil::kOp, stencil::kKeep);
    // Reading only the low bits lets deeper masks coexist: inside two masks the reference is 3,
    // and a pixel that a third mask raised to 7 still passes, as 7 & 3 is 3.
    m.setInt(stencil::kReadMask, reference);
    m.setInt(stencil::kWriteMask, 0);
    return m;
}

}  // namespace engine

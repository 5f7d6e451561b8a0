// Canvas.cpp: the canvas's placement over the screen, and anchored layout.
#include "engine/ui/Canvas.h"

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace engine {

// Fits a canvas to the screen and places the rectangles below it from their parents' sizes.
// refreshLayout writes the canvas's own transform, then walks down the tree calling applyLayout,
// which reads the parent's size and pivot through parentRect. It ends by recording the inputs it
// used, and keepLayoutCurrent skips the work while layoutCurrent finds them unchanged. Rectangle
// setters that alter shape flag the canvas, so descendants follow at its next layout.
float Canvas::scaleFactor() const {
    const Vec2 screen = world().input().screenSize();
    if (referenceResolution_.x <= 0.0f || referenceResolution_.y <= 0.0f) return 1.0f;
    const float byWidth = std::log2(screen.x / referenceResolution_.x);
    const float byHeight = std::log2(screen.y / referenceResolution_.y);
    const float t = std::clamp(matchWidthOrHeight_, 0.0f, 1.0f);
    // With a screen twice the reference width, the same height and t 0.5, the logs are 1 and 0,
    // the blend 0.5 and the factor about 1.41.
    return std::exp2(byWidth + (byHeight - byWidth) * t);
}

Vec2 Canvas::size() const { return world().input().screenSize() / scaleFactor(); }

void Canvas::refreshLayout() {
    Transform& t = transform();
    const Vec2 screen = world().input().screenSize();
    const Vec3 centre(screen * 0.5f, 0.0f);
    const Vec3 scale(scaleFactor());
    // Only real changes are written: each write marks the whole UI tree moved.
    if (t.position() != centre) t.setPosition(centre);
    if (t.rotation() != Quat(1.0f, 0.0f, 0.0f, 0.0f)) t.setRotation(Quat(1.0f, 0.0f, 0.0f, 0.0f));
    if (t.lossyScale() != scale) t.setLossyScale(scale);

    // Parents first, so each rectangle sees its parent's new size.
    std::vector<GameObject*> stack;
    // Pushed last to first, so the stack hands the children back in their own order.
    for (int i = gameObject().childCount() - 1; i >= 0; --i) stack.push_back(gameObject().child(i));
    while (!stack.empty()) {
        GameObject* o = stack.back();
        stack.pop_back();
        // Skips the whole subtree, not just this object.
        if (!o->activeInHierarchy()) continue;
        if (o->getComponent<Canvas>()) continue;  // a nested canvas lays itself out
        if (RectTransform* rect = o->getComponent<RectTransform>()) rect->applyLayout();
        for (int i = o->childCount() - 1; i >= 0; --i) stack.push_back(o->child(i));
    }

    laidOut_ = true;
    rectsChanged_ = false;
    laidOutHierarchy_ = world().subtreeVersion(gameObject());
    // Read after the transform writes above, so that this layout's own moves don't count as a
    // change.
    laidOutPlacement_ = t.changeStamp();
    laidOutScreen_ = screen;
    laidOutReferenceResolution_ = referenceResolution_;
    laidOutMatch_ = matchWidthOrHeight_;
}

bool Canvas::layoutCurrent() const {
    return laidOut_ && !rectsChanged_ && laidOutHierarchy_ == world().subtreeVersion(gameObject()) &&
           laidOutPlacement_ == transform().changeStamp() && laidOutScreen_ == world().input().screenSize() &&
           laidOutReferenceResolution_ == referenceResolution_ && laidOutMatch_ == matchWidthOrHeight_;
}

// Its layout depends on its own subtree's shape, not the whole scene's.
void Canvas::awake() { world().watchSubtree(gameObject()); }

void Canvas::onDestroy() { world().unwatchSubtree(gameObject()); }

void Canvas::keepLayoutCurrent() {
    if (!layoutCurrent()) refreshLayout();
}

void RectTransform::shapeChanged() {
    if (Canvas* canvas = gameObject().findInSelfOrAncestors<Canvas>()) canvas->markLayoutStale();
}

// The rectangle's own anchor reference doesn't use sizeDelta, so its position stays and only the
// rectangles below need a new layout.
void RectTransform::setSizeDelta(const Vec2& sizeDelta) {
    sizeDelta_ = sizeDelta;
    shapeChanged();
}

void RectTransform::setAnchors(const Vec2& min, const Vec2& max) {
    anchorMin_ = min;
    anchorMax_ = max;
    applyLayout();
    shapeChanged();
}

void RectTransform::setPivot(const Vec2& pivot) {
    pivot_ = pivot;
    applyLayout();
    shapeChanged();
}

// Without a parent that has a canvas or rectangle the size is zero, so anchors add nothing and
// sizeDelta alone gives the size.
void RectTransform::parentRect(Vec2& size, Vec2& pivot) const {
    size = Vec2(0.0f);
    pivot = Vec2(0.5f);
    GameObject* parent = gameObject().parent();
    if (!parent) return;
    if (const Canvas* canvas = parent->getComponent<Canvas>()) {
        size = canvas->size();
    } else if (const RectTransform* rect = parent->getComponent<RectTransform>()) {
        size = rect->size();
        pivot = rect->pivot();
    }
}

Vec2 RectTransform::size() const {
    if (const Canvas* canvas = gameObject().getComponent<Canvas>()) return canvas->size();
    Vec2 parentSize, parentPivot;
    parentRect(parentSize, parentPivot);
    // In a 400 by 800 parent, anchors (0,0) to (1,0) with sizeDelta (-20,100) give 380 by 100.
    return parentSize * (anchorMax_ - anchorMin_) + sizeDelta_;
}

// Where the pivot stands, in the parent's coordinates, when anchoredPosition is 0.
Vec2 RectTransform::anchorReference() const {
    Vec2 parentSize, parentPivot;
    parentRect(parentSize, parentPivot);
    const Vec2 anchor = anchorMin_ + (anchorMax_ - anchorMin_) * pivot_;
    // For a 400 by 800 parent with a centred pivot, both anchors at (0,1) give (-200,400), its top
    // left corner.
    return (anchor - parentPivot) * parentSize;
}

void RectTransform::applyLayout() {
    if (gameObject().getComponent<Canvas>()) return;  // the canvas places itself
    const Vec2 reference = anchorReference();
    Transform& t = transform();
    const Vec3 local = t.localPosition();
    Vec2 target;
    if (!laidOut_) {
        target = reference + anchoredPosition_;
        laidOut_ = true;
    } else {
        // Shifting by the reference's change keeps moves made directly on the transform: if the
        // reference goes from -200 to -300, an object at -180 goes to -280, still 20 away.
        target = Vec2(local) + (reference - laidOutReference_);
    }
    laidOutReference_ = reference;
    if (target != Vec2(local)) t.setLocalPosition({target, local.z});
}

Vec2 RectTransform::anchoredPosition() const {
    if (!laidOut_) return anchoredPosition_;
    return Vec2(transform().localPosition()) - laidOutReference_;
}

void RectTransform::setAnchoredPosition(const Vec2& position) {
    anchoredPosition_ = position;
    if (!laidOut_) return;
    // The parent may have changed size since the last layout; storing the fresh reference also
    // keeps the next applyLayout from shifting the object again.
    laidOutReference_ = anchorReference();
    const Vec3 local = transform().localPosition();
    transform().setLocalPosition({laidOutReference_ + position, local.z});
}

Vec3 RectTransform::worldPointAt(const Vec2& normalized) const {
    const Vec2 local = localMin() + normalized * size();
    return transform().transformPoint({local, 0.0f});
}

bool RectTransform::containsScreenPoint(const Vec2& screenPoint) const {
    const Transform& t = transform();
    const Vec3 origin = t.position();
    const Vec3 normal = t.forward();
    // The depth below comes from solving the plane's equation for z, which divides by normal.z.
    if (std::abs(normal.z) < 1e-6f) return false;  // seen edge on
    // The point of the rectangle's plane under the screen point.
    const float z = origin.z - (normal.x * (screenPoint.x - origin.x) + normal.y * (screenPoint.y - origin.y)) / normal.z;
    const Vec3 local = t.inverseTransformPoint({screenPoint, z});
    const Vec2 lo = localMin(), hi = localMax();
    // Edges count as inside, so a point on the border shared by two rectangles falls on both.
    return local.x >= lo.x && local.x <= hi.x && local.y >= lo.y && local.y <= hi.y;
}

}  // namespace engine

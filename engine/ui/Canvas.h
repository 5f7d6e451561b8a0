// Canvas.h: the screen-overlay canvas and the anchored rectangles laid out on it.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/LandmarkComponent.h"
#include "engine/core/Math.h"

#include <cstdint>

namespace engine {

class ComponentRegistry;
void registerUiComponents(ComponentRegistry& registry);

// A screen overlay: the canvas places its object over the screen so that world
// positions below it are screen pixels (origin at the bottom left). Its own
// units are screen pixels divided by the scale factor. With a reference
// resolution, the scale factor fits that resolution to the screen, matching the
// width (matchWidthOrHeight 0), the height (1) or between (a blend in log
// space, so a screen twice as wide and half as high keeps the scale at 0.5);
// without one it is 1. Rectangles anchored to the canvas's edges then follow
// every portrait aspect ratio.
class Canvas final : public LandmarkComponent {
public:
    float scaleFactor() const;
    // The canvas's size in its own units.
    Vec2 size() const;
    std::int32_t sortingOrder() const { return sortingOrder_; }
    void setSortingOrder(std::int32_t order) { sortingOrder_ = order; }
    const Vec2& referenceResolution() const { return referenceResolution_; }
    void setReferenceResolution(const Vec2& resolution) { referenceResolution_ = resolution; }

    // Places the canvas over the screen, and keeps every rectangle below it at
    // its anchors when the screen (or a parent rectangle) changed size. Runs
    // when the canvas is enabled, and whenever it is called.
    void refreshLayout();
    // Runs refreshLayout when something the layout depends on may have changed
    // since the last one: the screen's size, the canvas's scaling or placement,
    // the scene's hierarchy (objects added, moved, activated, components added
    // or removed), or a rectangle's anchors, pivot or size below the canvas.
    // Once laid out, another layout over the same inputs moves nothing, so
    // skipping it changes no result. Runs in the canvas's update and before
    // pointer queries.
    void keepLayoutCurrent();
    // A rectangle below the canvas changed shape.
    void markLayoutStale() { rectsChanged_ = true; }

protected:
    void awake() override;
    void onEnable() override { refreshLayout(); }
    void update() override { keepLayoutCurrent(); }
    void onDestroy() override;

private:
    friend void registerUiComponents(ComponentRegistry& registry);

    bool layoutCurrent() const;

    Vec2 referenceResolution_{0.0f};
    float matchWidthOrHeight_ = 0.0f;
    std::int32_t sortingOrder_ = 0;

    // What the last layout was made for.
    bool laidOut_ = false;
    bool rectsChanged_ = false;
    std::uint64_t laidOutHierarchy_ = 0;
    std::uint64_t laidOutPlacement_ = 0;
    Vec2 laidOutScreen_{0.0f};
    Vec2 laidOutReferenceResolution_{0.0f};
    float laidOutMatch_ = 0.0f;
};

// A rectangle relative to its parent's: the parent's rectangle is the canvas,
// or the parent's RectTransform. Anchors (0..1 of the parent's size) give the
// region the rectangle stretches with; sizeDelta is added to that region's
// size; the pivot (0..1 of the rectangle) is the point that the object's
// transform position stands on; anchoredPosition is the pivot's offset from
// the anchors' reference point.
//
// The transform stays the one source of placement: the layout writes the local
// position, and code may move the object directly (as a hand that follows the
// finger does) — the anchored position then follows. At its first layout the
// rectangle takes its place from anchoredPosition: the x and y of a local
// position given in scene data give way to it (z stays). When the parent's size
// changes, the layout shifts the object by the change of its anchors'
// reference point, so its anchored position stays.
class RectTransform final : public Component {
public:
    const Vec2& anchorMin() const { return anchorMin_; }
    const Vec2& anchorMax() const { return anchorMax_; }
    void setAnchors(const Vec2& min, const Vec2& max);
    const Vec2& pivot() const { return pivot_; }
    void setPivot(const Vec2& pivot);
    const Vec2& sizeDelta() const { return sizeDelta_; }
    void setSizeDelta(const Vec2& sizeDelta);
    Vec2 anchoredPosition() const;
    void setAnchoredPosition(const Vec2& position);

    // The rectangle's size in its own units.
    Vec2 size() const;
    // The rectangle in its own coordinates (the pivot at the origin).
    Vec2 localMin() const { return -pivot_ * size(); }
    Vec2 localMax() const { return (Vec2(1.0f) - pivot_) * size(); }
    // The world position of a point given in 0..1 of the rectangle.
    Vec3 worldPointAt(const Vec2& normalized) const;
    // Whether a screen point, seen straight down the screen's depth, falls on the rectangle.
    bool containsScreenPoint(const Vec2& screenPoint) const;

    void applyLayout();

protected:
    void onEnable() override { applyLayout(); }

private:
    friend void registerUiComponents(ComponentRegistry& registry);

    void parentRect(Vec2& size, Vec2& pivot) const;
    // Rectangles below this one follow its size and pivot at the next layout.
    void shapeChanged();
    Vec2 anchorReference() const;

    Vec2 anchorMin_{0.5f};
    Vec2 anchorMax_{0.5f};
    Vec2 pivot_{0.5f};
    Vec2 anchoredPosition_{0.0f};  // scene data, and the value until first laid out
    Vec2 sizeDelta_{100.0f};
    Vec2 laidOutReference_{0.0f};
    bool laidOut_ = false;
};

}  // namespace engine

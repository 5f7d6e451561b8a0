// Camera.cpp: screen points to rays and back.
#include "engine/render/Camera.h"

#include "engine/core/World.h"
#include "engine/core/GameObject.h"
#include "engine/input/Input.h"

#include <cmath>

namespace engine {

// Maps between screen pixels and world points by way of an offset along the camera's right and up.
// Going out, toNormalized and viewHalfExtents turn pixels into that offset; worldToScreenPoint
// runs the same steps backwards. Perspective offsets are per unit of forward distance and
// orthographic ones in world units, so each mapping branches on the projection.
Vec2 Camera::pixelSize() const { return world().input().screenSize(); }

float Camera::aspect() const {
    const Vec2 size = pixelSize();
    // A screen of no height counts as square, which avoids dividing by zero.
    return size.y > 0.0f ? size.x / size.y : 1.0f;
}

Vec2 Camera::viewHalfExtents() const {
    // A 60 degree field of view gives tan(30°), about 0.577; on a 200 by 100 screen the half width
    // is then about 1.155.
    const float halfHeight = orthographic_ ? orthographicSize_ : std::tan(fieldOfView_ * 0.5f * kDegToRad);
    return {halfHeight * aspect(), halfHeight};
}

// -1..1 across the screen.
Vec2 Camera::toNormalized(const Vec2& screenPoint) const {
    const Vec2 size = pixelSize();
    return {screenPoint.x / size.x * 2.0f - 1.0f, screenPoint.y / size.y * 2.0f - 1.0f};
}

Ray Camera::screenPointToRay(const Vec2& screenPoint) const {
    const Transform& t = transform();
    const Vec3 position = t.position();
    const Vec3 right = t.right(), up = t.up(), forward = t.forward();
    const Vec2 offset = toNormalized(screenPoint) * viewHalfExtents();
    if (orthographic_) {
        return {position + right * offset.x + up * offset.y + forward * near_, forward};
    }
    // Its forward part is 1, so scaling by near_ lands on the near plane even off centre;
    // normalized first, it would fall short.
    const Vec3 through = forward + right * offset.x + up * offset.y;
    return {position + through * near_, glm::normalize(through)};
}

Vec3 Camera::screenToWorldPoint(const Vec3& screenPoint) const {
    const Transform& t = transform();
    const Vec2 offset = toNormalized(Vec2(screenPoint)) * viewHalfExtents();
    const float depth = screenPoint.z;
    const Vec3 position = t.position();
    if (orthographic_) return position + t.right() * offset.x + t.up() * offset.y + t.forward() * depth;
    return position + (t.forward() + t.right() * offset.x + t.up() * offset.y) * depth;
}

Vec3 Camera::worldToScreenPoint(const Vec3& worldPoint) const {
    const Transform& t = transform();
    const Vec3 v = worldPoint - t.position();
    const float depth = glm::dot(v, t.forward());
    Vec2 offset(glm::dot(v, t.right()), glm::dot(v, t.up()));
    // Two units to the right at depth 4 become 0.5 per unit of distance, the scale viewHalfExtents
    // uses.
    if (!orthographic_) offset /= depth;
    const Vec2 normalized = offset / viewHalfExtents();
    const Vec2 size = pixelSize();
    return {(normalized.x + 1.0f) * 0.5f * size.x, (normalized.y + 1.0f) * 0.5f * size.y, depth};
}

Camera* Camera::main(const World& world) {
    GameObject* object = world.mainCameraObject();
    return object ? object->getComponent<Camera>() : nullptr;
}

}  // namespace engine

// Camera.h: a camera's projection, and the mapping between screen pixels and the world.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Ray.h"

namespace engine {

class ComponentRegistry;
class World;
void registerRenderComponents(ComponentRegistry& registry);

// Looks along its object's forward (+Z) with its up (+Y); screen x runs along
// the camera's right (+X). Screen points are pixels with the origin at the
// bottom left, on the screen whose size the front end gives the input
// (Input::screenSize). A perspective camera has a vertical field of view in
// degrees; an orthographic one a size: half the height of the view in world
// units. The view's width follows the screen's aspect ratio.
class Camera final : public Component {
public:
    bool orthographic() const { return orthographic_; }
    void setOrthographic(bool orthographic) { orthographic_ = orthographic; }
    float fieldOfView() const { return fieldOfView_; }
    void setFieldOfView(float degrees) { fieldOfView_ = degrees; }
    float orthographicSize() const { return orthographicSize_; }
    void setOrthographicSize(float size) { orthographicSize_ = size; }
    float nearClipPlane() const { return near_; }
    void setNearClipPlane(float distance) { near_ = distance; }
    float farClipPlane() const { return far_; }
    void setFarClipPlane(float distance) { far_ = distance; }

    Vec2 pixelSize() const;
    float aspect() const;

    // The ray from the near plane through a screen point, unit direction.
    Ray screenPointToRay(const Vec2& screenPoint) const;
    // x and y in pixels; z is the distance in front of the camera, along its
    // forward (negative behind it, where x and y mean nothing).
    Vec3 worldToScreenPoint(const Vec3& worldPoint) const;
    // The inverse: the point at distance z in front of the camera under (x, y).
    Vec3 screenToWorldPoint(const Vec3& screenPoint) const;

    // The camera on the object tagged "MainCamera", or nullptr.
    static Camera* main(const World& world);

private:
    friend void registerRenderComponents(ComponentRegistry& registry);

    // The offset from the camera, per unit of forward distance, of the point under
    // a screen position (perspective), or per world unit (orthographic, in-plane).
    Vec2 viewHalfExtents() const;
    Vec2 toNormalized(const Vec2& screenPoint) const;

    bool orthographic_ = false;
    float fieldOfView_ = 60.0f;
    float orthographicSize_ = 5.0f;
    float near_ = 0.3f;
    float far_ = 1000.0f;
};

}  // namespace engine

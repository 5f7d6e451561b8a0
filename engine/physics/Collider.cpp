// Collider.cpp: joining and leaving the query world, and each shape's world placement.
#include "engine/physics/Collider.h"

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/MeshFilter.h"

namespace engine {

// Keeps the physics world's record of a collider in step with its component: enabling adds it and
// disabling removes it. The setters store the new shape first and call shapeChanged last, so that
// the repose reads the new values.
void Collider::onEnable() { world().physics().add(*this); }

void Collider::onDisable() { world().physics().remove(*this); }

void Collider::shapeChanged() { world().physics().repose(*this); }

Bounds Collider::bounds() const {
    // Without a body there is no index into bodies_, so the answer is a zero-size box at the
    // transform's position.
    if (body_ < 0) return {transform().position(), Vec3(0.0f)};
    const Aabb& box = world().physics().bodies_[body_].bounds;
    return Bounds::fromMinMax(box.min, box.max);
}

void BoxCollider::setCenter(const Vec3& center) {
    center_ = center;
    shapeChanged();
}

void BoxCollider::setSize(const Vec3& size) {
    size_ = size;
    shapeChanged();
}

Obb BoxCollider::placedBox() const {
    const Transform& t = transform();
    const Quat rotation = t.rotation();
    Obb box;
    box.center = t.transformPoint(center_);
    box.axis[0] = rotation * Vec3(1.0f, 0.0f, 0.0f);
    box.axis[1] = rotation * Vec3(0.0f, 1.0f, 0.0f);
    box.axis[2] = rotation * Vec3(0.0f, 0.0f, 1.0f);
    // A mirroring scale must not give negative extents: size 2 at scale -3 gives 3.
    box.halfExtents = glm::abs(size_ * t.lossyScale()) * 0.5f;
    return box;
}

void MeshCollider::setMesh(std::shared_ptr<const Mesh> mesh) {
    mesh_ = std::move(mesh);
    shape_.setShape(TriangleMeshShape::of(mesh_));
    shapeChanged();
}

void MeshCollider::setMeshFrom(const MeshFilter& filter) { setMesh(filter.mesh()); }

void MeshCollider::awake() {
    // A mesh set before waking wins over the filter's.
    if (mesh_ || !meshFromFilter_) return;
    if (const MeshFilter* filter = gameObject().getComponent<MeshFilter>()) setMeshFrom(*filter);
}

}  // namespace engine

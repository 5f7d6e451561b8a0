// Transform.cpp: lazy world placement and the local/world conversions.
#include "engine/core/Transform.h"

#include "engine/core/PlacementInverse.h"

#include "engine/core/GameObject.h"
#include "engine/core/World.h"

#include <glm/gtc/matrix_transform.hpp>

#include <cmath>

namespace engine {

Transform* Transform::parent() const {
    GameObject* p = owner_.parent();
    return p ? &p->transform() : nullptr;
}

void Transform::markDirty() {
    const bool wasDirty = dirty();
    stampAndDirty_ = (owner_.world().nextPlacementStamp() << 1) | kDirty;
    if (wasDirty) return;
    // The built children only: a subtree still to be built places itself when it is.
    for (GameObject* child : owner_.children_) child->transform().markDirty();
}

void Transform::refresh() const {
    if (!dirty()) return;
    // The local placement T * R * S written out: the rotation's columns scaled,
    // the position last. It is the product of the three 4x4 matrices term for
    // term, less the terms that multiply by the zeros and ones of T and S and
    // the row 0 0 0 1 (which add only zeros); then the parent's three rows
    // times it, the same way.
    const glm::mat3 r = glm::mat3_cast(localRotation_);
    const glm::mat4x3 local(r[0] * localScale_.x, r[1] * localScale_.y, r[2] * localScale_.z, localPosition_);
    if (const Transform* p = parent()) {
        p->refresh();
        const glm::mat4x3& above = p->localToWorld_;
        for (int c = 0; c < 3; ++c) {
            localToWorld_[c] = above[0] * local[c].x + above[1] * local[c].y + above[2] * local[c].z;
        }
        localToWorld_[3] = above[0] * local[3].x + above[1] * local[3].y + above[2] * local[3].z + above[3];
        worldRotation_ = p->worldRotation_ * localRotation_;
    } else {
        localToWorld_ = local;
        worldRotation_ = localRotation_;
    }
    setClean();
}

void Transform::setLocalPosition(const Vec3& position) {
    localPosition_ = position;
    markDirty();
}

void Transform::setLocalRotation(const Quat& rotation) {
    localRotation_ = glm::normalize(rotation);
    markDirty();
}

void Transform::setLocalScale(const Vec3& scale) {
    localScale_ = scale;
    markDirty();
}

Mat4 Transform::localToWorldMatrix() const {
    refresh();
    return Mat4(localToWorld_);
}

Vec3 Transform::position() const {
    refresh();
    return Vec3(localToWorld_[3]);
}

Quat Transform::rotation() const {
    refresh();
    return worldRotation_;
}

Vec3 Transform::lossyScale() const {
    refresh();
    const glm::mat3 rotationAndScale = glm::mat3_cast(glm::inverse(worldRotation_)) * glm::mat3(localToWorld_);
    return {rotationAndScale[0][0], rotationAndScale[1][1], rotationAndScale[2][2]};
}

void Transform::setPosition(const Vec3& position) {
    if (const Transform* p = parent()) {
        // Under a parent scaled to nothing there is no local position that reaches
        // the target; keep the current one rather than store NaNs.
        const PlacementInverse& parentInverse = owner_.world().placementInverse(*p);
        if (!parentInverse.invertible) return;
        localPosition_ = Vec3(parentInverse.matrix * Vec4(position, 1.0f));
    } else {
        localPosition_ = position;
    }
    markDirty();
}

void Transform::setRotation(const Quat& rotation) {
    if (const Transform* p = parent()) {
        localRotation_ = glm::normalize(glm::inverse(p->rotation()) * rotation);
    } else {
        localRotation_ = glm::normalize(rotation);
    }
    markDirty();
}

void Transform::setPositionAndRotation(const Vec3& position, const Quat& rotation) {
    setPosition(position);
    setRotation(rotation);
}

void Transform::setLossyScale(const Vec3& scale) {
    const Transform* p = parent();
    if (!p) {
        localScale_ = scale;
    } else if (std::fabs(glm::determinant(p->localToWorldMatrix())) < 1e-12f) {
        return;  // as in setPosition
    } else {
        // The local rotation-and-scale that gives this world rotation and scale,
        // read back along the local axes; exact whenever no shear is needed.
        const glm::mat3 wanted = glm::mat3_cast(rotation()) * glm::mat3(glm::scale(Mat4(1.0f), scale));
        const glm::mat3 local = glm::inverse(glm::mat3(p->localToWorldMatrix())) * wanted;
        const glm::mat3 unrotated = glm::mat3_cast(glm::inverse(localRotation_)) * local;
        localScale_ = {unrotated[0][0], unrotated[1][1], unrotated[2][2]};
    }
    markDirty();
}

Vec3 Transform::transformPoint(const Vec3& local) const { return Vec3(localToWorldMatrix() * Vec4(local, 1.0f)); }

Vec3 Transform::inverseTransformPoint(const Vec3& world) const {
    return Vec3(glm::inverse(localToWorldMatrix()) * Vec4(world, 1.0f));
}

}  // namespace engine

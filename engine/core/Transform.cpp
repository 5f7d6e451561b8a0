// Transform.cpp: lazy world placement and the local/world conversions.
#include "engine/core/Transform.h"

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
    Mat4 local = glm::translate(Mat4(1.0f), localPosition_) * glm::mat4_cast(localRotation_) *
                 glm::scale(Mat4(1.0f), localScale_);
    if (const Transform* p = parent()) {
        localToWorld_ = glm::mat4x3(p->localToWorldMatrix() * local);
        worldRotation_ = p->rotation() * localRotation_;
    } else {
        localToWorld_ = glm::mat4x3(local);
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
        const Mat4 parentMatrix = p->localToWorldMatrix();
        if (std::fabs(glm::determinant(parentMatrix)) < 1e-12f) return;
        localPosition_ = Vec3(glm::inverse(parentMatrix) * Vec4(position, 1.0f));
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

Vec3 Transform::transformPoint(const Vec3& local) const {
    return Vec3(localToWorldMatrix() * Vec4(local, 1.0f));
}

Vec3 Transform::inverseTransformPoint(const Vec3& world) const {
    return Vec3(glm::inverse(localToWorldMatrix()) * Vec4(world, 1.0f));
}

}  // namespace engine

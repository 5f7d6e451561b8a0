// Transform.h: an object's placement, local and world, with a cached world matrix.
#pragma once

#include "engine/core/Math.h"

#include <cstdint>

namespace engine {

class GameObject;

// Local position, rotation and scale relative to the parent object. World values
// are derived on demand and cached; changing a transform marks it and its whole
// subtree dirty (a dirty transform always has dirty descendants, so marking stops
// early at a subtree that is already dirty).
//
// World rotation is the parent's world rotation times the local rotation; world
// position goes through the parent's full matrix. Under a non-uniformly scaled,
// rotated parent the matrix has shear that no rotation and scale can express;
// lossyScale() then reports the diagonal, as mainstream engines do.
class Transform {
public:
    explicit Transform(GameObject& owner) : owner_(owner) {}
    Transform(const Transform&) = delete;
    Transform& operator=(const Transform&) = delete;

    GameObject& gameObject() const { return owner_; }
    Transform* parent() const;

    const Vec3& localPosition() const { return localPosition_; }
    const Quat& localRotation() const { return localRotation_; }
    const Vec3& localScale() const { return localScale_; }
    Vec3 localEulerAngles() const { return eulerFromQuat(localRotation_); }
    void setLocalPosition(const Vec3& position);
    void setLocalRotation(const Quat& rotation);
    void setLocalEulerAngles(const Vec3& degrees) { setLocalRotation(quatFromEuler(degrees)); }
    void setLocalScale(const Vec3& scale);

    Vec3 position() const;
    Quat rotation() const;
    Vec3 eulerAngles() const { return eulerFromQuat(rotation()); }
    Vec3 lossyScale() const;
    void setPosition(const Vec3& position);
    void setRotation(const Quat& rotation);
    void setEulerAngles(const Vec3& degrees) { setRotation(quatFromEuler(degrees)); }
    void setPositionAndRotation(const Vec3& position, const Quat& rotation);
    // Sets the local scale so that lossyScale() becomes the given scale (exact
    // when the parent chain has no shear).
    void setLossyScale(const Vec3& scale);

    Mat4 localToWorldMatrix() const;
    Mat4 worldToLocalMatrix() const { return glm::inverse(localToWorldMatrix()); }

    Vec3 right() const { return rotation() * Vec3(1.0f, 0.0f, 0.0f); }
    Vec3 up() const { return rotation() * Vec3(0.0f, 1.0f, 0.0f); }
    Vec3 forward() const { return rotation() * Vec3(0.0f, 0.0f, 1.0f); }

    Vec3 transformPoint(const Vec3& local) const;
    Vec3 inverseTransformPoint(const Vec3& world) const;
    Vec3 transformDirection(const Vec3& local) const { return rotation() * local; }

    // Bumped whenever this transform's world placement may have changed; the
    // physics world compares it to decide which colliders to move at a flush.
    std::uint64_t changeStamp() const { return stampAndDirty_ >> 1; }

private:
    friend class GameObject;
    void markDirty();
    void refresh() const;
    bool dirty() const { return (stampAndDirty_ & kDirty) != 0; }
    void setClean() const { stampAndDirty_ &= ~kDirty; }

    static constexpr std::uint64_t kDirty = 1;

    GameObject& owner_;
    Vec3 localPosition_{0.0f};
    Quat localRotation_{1.0f, 0.0f, 0.0f, 0.0f};
    Vec3 localScale_{1.0f};

    // A placement built from position, rotation and scale always ends in the
    // row 0 0 0 1, exactly, so only the three rows above it are kept: a large
    // stage holds hundreds of thousands of transforms.
    mutable glm::mat4x3 localToWorld_{1.0f};
    mutable Quat worldRotation_{1.0f, 0.0f, 0.0f, 0.0f};
    // The change stamp above the lowest bit, whether the cached values are
    // stale in it: one word, as both change together whenever the transform moves.
    mutable std::uint64_t stampAndDirty_ = kDirty;
};

}  // namespace engine

// Collider.h: box and triangle-mesh colliders, the shapes that physics queries meet.
#pragma once

#include "engine/core/Component.h"
#include "engine/physics/Geometry.h"
#include "engine/physics/TriangleMesh.h"
#include "engine/render/Mesh.h"

#include <memory>

namespace engine {

class ComponentRegistry;
class MeshFilter;
class PhysicsWorld;
void registerPhysicsComponents(ComponentRegistry& registry);

// A collider counts in queries while it is enabled on an object that is active
// in the hierarchy; it enters and leaves the query world at once, with its pose
// of that moment. Later moves of its transform reach the query world at the
// next flush (PhysicsWorld::syncTransforms, also run at the start of every
// frame). A change of shape (size, centre, mesh) takes effect at once.
class Collider : public Component {
public:
    bool isTrigger() const { return isTrigger_; }
    void setIsTrigger(bool isTrigger) { isTrigger_ = isTrigger; }
    bool inQueryWorld() const { return body_ >= 0; }
    // The world box that queries see: the pose of the last flush.
    Bounds bounds() const;

protected:
    void onEnable() override;
    void onDisable() override;
    void shapeChanged();

private:
    friend class PhysicsWorld;
    friend void registerPhysicsComponents(ComponentRegistry& registry);

    int body_ = -1;
    bool isTrigger_ = false;
};

// A box: centre and size in the object's own coordinates, placed by its
// transform (scale included; a sheared placement counts by its diagonal scale).
class BoxCollider final : public Collider {
public:
    const Vec3& center() const { return center_; }
    void setCenter(const Vec3& center);
    const Vec3& size() const { return size_; }
    void setSize(const Vec3& size);

private:
    friend class PhysicsWorld;
    friend void registerPhysicsComponents(ComponentRegistry& registry);

    Obb placedBox() const;

    Vec3 center_{0.0f};
    Vec3 size_{1.0f};
};

// A triangle mesh, placed by the object's full transform (see TriangleMesh for
// how casts meet it). Unless told otherwise it takes the mesh of the object's
// MeshFilter when it awakes without one. Colliders of one mesh share its
// triangle tree, so each costs only its placement, and a flush costs the same
// for any mesh however many triangles it has.
class MeshCollider final : public Collider {
public:
    const std::shared_ptr<const Mesh>& mesh() const { return mesh_; }
    void setMesh(std::shared_ptr<const Mesh> mesh);
    // Takes the mesh component's mesh (shared with every filter of that shape).
    void setMeshFrom(const MeshFilter& filter);
    int triangleCount() const { return shape_.triangleCount(); }
    // The triangle tree, shared with every collider of the same mesh.
    const std::shared_ptr<const TriangleMeshShape>& triangles() const { return shape_.shape(); }

protected:
    void awake() override;

private:
    friend class PhysicsWorld;
    friend void registerPhysicsComponents(ComponentRegistry& registry);

    std::shared_ptr<const Mesh> mesh_;
    TriangleMesh shape_;
    bool meshFromFilter_ = true;
};

}  // namespace engine

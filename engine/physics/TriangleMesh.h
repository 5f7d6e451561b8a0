// TriangleMesh.h: a shared triangle shape placed in the world, for mesh colliders.
#pragma once

#include "engine/physics/Geometry.h"
#include "engine/physics/TriangleMeshShape.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace engine {

// The triangles of a mesh collider: a shared TriangleMeshShape and where it is
// placed. Placing costs the same for any mesh (a matrix and a box), because
// nothing about the triangles moves: a cast walks the shape's tree where it is,
// keeping a node when both the node's box carried out to the world and the
// cast carried into the mesh's coordinates say it may be met (each test keeps
// every such node, whatever the placement), and carries out to the world only
// the triangles of the leaves it reaches, for the exact test there. Distances,
// points and normals are therefore those of the placed triangles, whether the
// placement turns, scales unevenly, shears, mirrors or flattens the mesh.
//
// Triangles are one-sided surfaces: a cast meets a triangle only from the front
// (the side its vertices run anticlockwise around) unless the caller asks for
// both sides; a mirroring placement keeps them facing outward. A ray or box that
// starts inside a closed mesh sees only back faces and so passes out of it. A
// cast that touches any triangle where it starts ignores the whole mesh, like
// any other collider it starts in.
class TriangleMesh {
public:
    // A shape of its own, from these positions and triangles.
    void build(std::vector<Vec3> positions, const std::vector<std::uint32_t>& indices);
    // A shape that others may share; nullptr for none.
    void setShape(std::shared_ptr<const TriangleMeshShape> shape);
    void place(const Mat4& localToWorld);

    const std::shared_ptr<const TriangleMeshShape>& shape() const { return shape_; }
    bool empty() const { return !shape_ || shape_->empty(); }
    int triangleCount() const { return shape_ ? shape_->triangleCount() : 0; }
    // The world box around the shape's own box as placed: it holds every triangle
    // (what the broad phase keeps; a turned mesh's is a little larger than the
    // box of its placed vertices).
    const Aabb& bounds() const { return bounds_; }

    CastOutcome rayCast(const RaySegment& ray, float maxDistance, bool twoSided, CastContact& out) const;
    CastOutcome sweepBox(const SweptBox& sweep, float maxDistance, bool twoSided, CastContact& out) const;

private:
    Aabb placedBox(const TriangleMeshShape::Node& node) const;
    void triangle(int t, Vec3& a, Vec3& b, Vec3& c) const;
    template <class Test>
    CastOutcome cast(const RaySegment& ray, const Vec3& halfExtents, float maxDistance, Test test, CastContact& out,
                     int& bestTriangle) const;

    std::shared_ptr<const TriangleMeshShape> shape_;
    Mat4 localToWorld_{1.0f};
    Aabb bounds_{};
    bool mirrored_ = false;  // a mirroring placement turns the winding around
};

}  // namespace engine

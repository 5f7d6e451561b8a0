// TriangleMesh.h: a triangle mesh placed in the world, with its own box tree, for mesh colliders.
#pragma once

#include "engine/physics/Geometry.h"

#include <cstdint>
#include <vector>

namespace engine {

// The triangles of a mesh collider. The tree over the triangles is built once,
// from the mesh's own coordinates; placing the mesh in the world transforms the
// vertices and refits the tree's boxes bottom up, which keeps its shape under
// any rigid motion and costs one pass over the vertices.
//
// Triangles are one-sided surfaces: a cast meets a triangle only from the front
// (the side its vertices run anticlockwise around) unless the caller asks for
// both sides; a ray or box that starts inside a closed mesh sees only back faces
// and so passes out of it. A cast that touches any triangle where it starts
// ignores the whole mesh, like any other collider it starts in.
class TriangleMesh {
public:
    void build(std::vector<Vec3> positions, const std::vector<std::uint32_t>& indices);
    void place(const Mat4& localToWorld);

    bool empty() const { return triangles_.empty(); }
    int triangleCount() const { return static_cast<int>(triangles_.size() / 3); }
    const Aabb& bounds() const { return nodes_.empty() ? emptyBounds_ : nodes_.front().box; }

    CastOutcome rayCast(const RaySegment& ray, float maxDistance, bool twoSided, CastContact& out) const;
    CastOutcome sweepBox(const SweptBox& sweep, float maxDistance, bool twoSided, CastContact& out) const;

private:
    struct Node {
        Aabb box;
        std::int32_t first = 0;  // first triangle of a leaf
        std::int32_t count = 0;  // triangles of a leaf; 0 for an inner node
        std::int32_t right = 0;  // second child of an inner node (the first is the next node)
    };

    int buildNode(std::vector<int>& order, const std::vector<Vec3>& centroids, int first, int count);
    void triangle(int t, Vec3& a, Vec3& b, Vec3& c) const;
    template <class Test>
    CastOutcome cast(const RaySegment& ray, const Vec3& grow, float maxDistance, Test test, CastContact& out,
                     int& bestTriangle) const;

    std::vector<Vec3> local_;
    std::vector<Vec3> world_;
    std::vector<std::uint32_t> triangles_;  // three vertex indices per triangle, in tree order
    std::vector<Node> nodes_;
    bool mirrored_ = false;  // a mirroring placement turns the winding around
    Aabb emptyBounds_{};
};

}  // namespace engine

// TriangleMeshShape.h: the triangles of a mesh and their box tree, in the mesh's own coordinates, shared by mesh.
#pragma once

#include "engine/physics/Geometry.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace engine {

class Mesh;

// Built once and never changed: every collider of one mesh shares one, and
// placing a collider in the world leaves it alone (see TriangleMesh).
class TriangleMeshShape {
public:
    // A node's box by centre and half size: what carrying it to the world needs.
    struct Node {
        Vec3 centre{0.0f};
        Vec3 extents{0.0f};
        std::int32_t first = 0;  // first triangle of a leaf
        std::int32_t count = 0;  // triangles of a leaf; 0 for an inner node
        std::int32_t right = 0;  // second child of an inner node (the first is the next node)
    };

    // Triangles whose indices fall outside the positions are left out.
    TriangleMeshShape(const std::vector<Vec3>& positions, const std::vector<std::uint32_t>& indices);

    // The shape of a mesh, built at the first call and kept while the mesh
    // lives (the cache holds the mesh only weakly), so colliders that come and
    // go on one mesh build it once. nullptr for no mesh.
    static std::shared_ptr<const TriangleMeshShape> of(const std::shared_ptr<const Mesh>& mesh);

    bool empty() const { return nodes_.empty(); }
    int triangleCount() const { return static_cast<int>(corners_.size() / 3); }
    // Children follow their parent; the root is node 0.
    const std::vector<Node>& nodes() const { return nodes_; }
    // The three corners of triangle t, in tree order, as the mesh winds them.
    const Vec3* corners(int t) const { return &corners_[3 * static_cast<std::size_t>(t)]; }

private:
    int buildNode(std::vector<int>& order, const std::vector<Vec3>& centroids, const std::vector<Vec3>& source, int first,
                  int count);

    std::vector<Vec3> corners_;  // three per triangle, in tree order: a leaf reads one run
    std::vector<Node> nodes_;
};

}  // namespace engine

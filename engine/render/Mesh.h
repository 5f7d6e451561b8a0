// Mesh.h: triangle meshes as data, their bounds, and the procedural shapes the game draws.
#pragma once

#include "engine/core/Math.h"

#include <cstdint>
#include <vector>

namespace engine {

// A box by its centre and half sizes, as renderers and colliders report it.
struct Bounds {
    Vec3 center{0.0f};
    Vec3 extents{0.0f};

    static Bounds fromMinMax(const Vec3& min, const Vec3& max) { return {(min + max) * 0.5f, (max - min) * 0.5f}; }
    Vec3 min() const { return center - extents; }
    Vec3 max() const { return center + extents; }
    Vec3 size() const { return extents * 2.0f; }
    bool contains(const Vec3& p) const {
        const Vec3 d = glm::abs(p - center);
        return d.x <= extents.x && d.y <= extents.y && d.z <= extents.z;
    }
    // The world box around this local box carried by a matrix (every corner inside).
    Bounds transformed(const Mat4& localToWorld) const;

    friend bool operator==(const Bounds&, const Bounds&) = default;
};

// Positions, normals (one per position) and triangles (three indices each,
// anticlockwise seen from the front). Meshes are values; components share one
// through a shared pointer to const, so nobody edits a mesh another uses.
class Mesh {
public:
    Mesh() = default;
    Mesh(std::vector<Vec3> positions, std::vector<Vec3> normals, std::vector<std::uint32_t> indices);

    const std::vector<Vec3>& positions() const { return positions_; }
    const std::vector<Vec3>& normals() const { return normals_; }
    const std::vector<std::uint32_t>& indices() const { return indices_; }
    int vertexCount() const { return static_cast<int>(positions_.size()); }
    int triangleCount() const { return static_cast<int>(indices_.size() / 3); }
    // The box around the positions, in the mesh's own coordinates.
    const Bounds& bounds() const { return bounds_; }

private:
    std::vector<Vec3> positions_;
    std::vector<Vec3> normals_;
    std::vector<std::uint32_t> indices_;
    Bounds bounds_;
};

// Procedural shapes, centred on the origin. Rounded boxes are made by pushing a
// subdivided box outward onto the rounded surface, so one generator also gives
// the plain box (radius 0), the sphere (radius = half size) and the capsule
// (radius = half width); `segments` is the number of facets per quarter turn
// of a rounded edge (at least 2).
Mesh makeBox(const Vec3& size);
Mesh makeRoundedBox(const Vec3& size, float radius, int segments);
// A board with bevelled edges: a rounded box with two facets per edge.
Mesh makePlank(const Vec3& size, float bevel);
Mesh makeSphere(float radius, int segments);
// Along Y; height is the whole height, caps included (at least 2 × radius).
Mesh makeCapsule(float radius, float height, int segments);
// Along Y, `segments` around (at least 3).
Mesh makeCylinder(float radius, float height, int segments);

}  // namespace engine

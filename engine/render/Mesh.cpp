// Mesh.cpp: bounds, and the procedural shape generators.
#include "engine/render/Mesh.h"

#include <algorithm>
#include <cmath>

namespace engine {

// Builds triangle meshes from code and computes their bounds. Boxes, planks, spheres and capsules
// all go through makeRoundedBox, which lays a grid from gridLines on six faces and pushes it onto
// the rounded surface; makeCylinder builds its own rings and caps. Both hand their arrays to the
// Mesh constructor, which measures the bounds once.
Bounds Bounds::transformed(const Mat4& m) const {
    const Vec3 c(m * Vec4(center, 1.0f));
    const glm::mat3 linear(m);
    Vec3 e(0.0f);
    // Each matrix column adds its absolute reach, so no corner falls outside. A box of half size 1
    // turned 45 degrees about Y reaches 0.707 + 0.707 = 1.414 along x.
    for (int i = 0; i < 3; ++i) e += glm::abs(linear[i]) * extents[i];
    return {c, e};
}

Mesh::Mesh(std::vector<Vec3> positions, std::vector<Vec3> normals, std::vector<std::uint32_t> indices)
    : positions_(std::move(positions)), normals_(std::move(normals)), indices_(std::move(indices)) {
    // Without positions the bounds stay a zero box at the origin, and front() is not called on an
    // empty vector.
    if (positions_.empty()) return;
    Vec3 lo = positions_.front();
    Vec3 hi = lo;
    for (const Vec3& p : positions_) {
        lo = glm::min(lo, p);
        hi = glm::max(hi, p);
    }
    bounds_ = Bounds::fromMinMax(lo, hi);
}

namespace {

constexpr float kPi = 3.14159265358979f;

// Grid lines along one face axis: the flat middle is one span, each rounded band
// is split so that its facets turn by equal angles once pushed onto the surface.
std::vector<float> gridLines(float half, float radius, int bandSteps) {
    const float inner = half - radius;
    std::vector<float> lines;
    auto add = [&](float x) {
        // Drops lines that coincide with the last one. Radius 0 leaves just the two outer edges,
        // and a sphere's two inner lines merge at 0.
        if (lines.empty() || x - lines.back() > 1e-6f) lines.push_back(x);
    };
    // The tangent turns equal angles into offsets on the flat face. With two steps the lines lie
    // 0.414 and 1 times the radius beyond the inner edge, for 22.5 and 45 degrees.
    for (int i = bandSteps; i >= 1; --i) add(-(inner + radius * std::tan(kPi / 4.0f * float(i) / float(bandSteps))));
    add(-inner);
    add(inner);
    for (int i = 1; i <= bandSteps; ++i) add(inner + radius * std::tan(kPi / 4.0f * float(i) / float(bandSteps)));
    return lines;
}

}  // namespace

Mesh makeRoundedBox(const Vec3& size, float radius, int segments) {
    const Vec3 half = glm::abs(size) * 0.5f;
    // A radius above the smallest half size would make the inner box negative and its clamp range
    // invalid.
    const float r = std::clamp(radius, 0.0f, std::min({half.x, half.y, half.z}));
    const Vec3 inner = half - Vec3(r);
    // Each face covers 45 degrees of the rounding on either side of it.
    const int bandSteps = std::max(1, (segments + 1) / 2);
    std::vector<Vec3> positions, normals;
    std::vector<std::uint32_t> indices;
    for (int axis = 0; axis < 3; ++axis) {
        for (float sign : {1.0f, -1.0f}) {
            Vec3 n(0.0f);
            n[axis] = sign;
            // u x v = n, so quads laid out along u then v face outward.
            int ua = (axis + 1) % 3, va = (axis + 2) % 3;
            // Swapping the axes reverses their cross product: y × z gives +x, z × y gives -x.
            // Without it the negative faces would wind inward.
            if (sign < 0.0f) std::swap(ua, va);
            const std::vector<float> us = gridLines(half[ua], r, bandSteps);
            const std::vector<float> vs = gridLines(half[va], r, bandSteps);
            // Faces share no vertices, so a plain box can keep a separate normal for each face at
            // its edges.
            const auto base = static_cast<std::uint32_t>(positions.size());
            for (float v : vs) {
                for (float u : us) {
                    Vec3 q = n * half[axis];
                    q[ua] = u;
                    q[va] = v;
                    // The nearest point of the inner box is the centre of the rounding. With half
                    // size 1 and radius 0.5, (1, 1, 0.5) has core (0.5, 0.5, 0.5) and moves to
                    // about (0.854, 0.854, 0.5).
                    const Vec3 core = glm::clamp(q, -inner, inner);
                    const Vec3 out = q - core;
                    const Vec3 normal = r > 0.0f && glm::dot(out, out) > 0.0f ? glm::normalize(out) : n;
                    positions.push_back(r > 0.0f ? core + normal * r : q);
                    normals.push_back(normal);
                }
            }
            const auto row = static_cast<std::uint32_t>(us.size());
            for (std::uint32_t j = 0; j + 1 < vs.size(); ++j) {
                for (std::uint32_t i = 0; i + 1 < row; ++i) {
                    const std::uint32_t a = base + j * row + i;
                    const std::uint32_t b = a + 1, c = a + row + 1, d = a + row;
                    indices.insert(indices.end(), {a, b, c, a, c, d});
                }
            }
        }
    }
    return Mesh(std::move(positions), std::move(normals), std::move(indices));
}

// With radius 0 each face is a single quad, giving 24 vertices and 12 triangles.
Mesh makeBox(const Vec3& size) { return makeRoundedBox(size, 0.0f, 2); }

Mesh makePlank(const Vec3& size, float bevel) { return makeRoundedBox(size, bevel, 2); }

// The radius equals the half size, so the inner box shrinks to the origin and every vertex is
// pushed out from there.
Mesh makeSphere(float radius, int segments) { return makeRoundedBox(Vec3(2.0f * radius), radius, segments); }

Mesh makeCapsule(float radius, float height, int segments) {
    // A height below the diameter is raised to it, which yields a sphere.
    return makeRoundedBox({2.0f * radius, std::max(height, 2.0f * radius), 2.0f * radius}, radius, segments);
}

Mesh makeCylinder(float radius, float height, int segments) {
    const int n = std::max(3, segments);
    const float h = height * 0.5f;
    std::vector<Vec3> positions, normals;
    std::vector<std::uint32_t> indices;
    auto ring = [&](float y, bool side, const Vec3& capNormal) {
        const auto first = static_cast<std::uint32_t>(positions.size());
        // The ring repeats its first point at the end, so quads can use i + 1 without wrapping; i
        // % n makes the two positions identical.
        for (int i = 0; i <= n; ++i) {
            const float a = 2.0f * kPi * float(i % n) / float(n);
            const Vec3 radial(std::cos(a), 0.0f, std::sin(a));
            positions.push_back(radial * radius + Vec3(0.0f, y, 0.0f));
            normals.push_back(side ? radial : capNormal);
        }
        return first;
    };
    const std::uint32_t bottom = ring(-h, true, {});
    const std::uint32_t top = ring(h, true, {});
    for (std::uint32_t i = 0; i < std::uint32_t(n); ++i) {
        const std::uint32_t a = bottom + i, b = bottom + i + 1, c = top + i + 1, d = top + i;
        indices.insert(indices.end(), {a, c, b, a, d, c});
    }
    for (float sign : {1.0f, -1.0f}) {
        const Vec3 up(0.0f, sign, 0.0f);
        // The caps need their own rims because their normals point along Y, while the side's point
        // outward.
        const std::uint32_t rim = ring(sign * h, false, up);
        const auto centre = static_cast<std::uint32_t>(positions.size());
        positions.push_back(up * h);
        normals.push_back(up);
        for (std::uint32_t i = 0; i < std::uint32_t(n); ++i) {
            // The angle runs from +x to +z, which is clockwise seen from above, so the top cap
            // takes its rim points in reverse to face up.
            if (sign > 0.0f) {
                indices.insert(indices.end(), {centre, rim + i + 1, rim + i});
            } else {
                indices.insert(indices.end(), {centre, rim + i, rim + i + 1});
            }
        }
    }
    return Mesh(std::move(positions), std::move(normals), std::move(indices));
}

}  // namespace engine

// Geometry.cpp: slab tests for rays, separating-axis sweeps for boxes.
#include "engine/physics/Geometry.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

// Contacts closer than this to the start of a cast count as touching at the start
// (10 micrometres at raft scale: far below anything the game can place).
constexpr float kContactSlop = 1e-5f;

// Accumulates, axis by axis, the travel interval over which a swept box and a
// convex shape overlap. Axes need not be unit length: every term of one axis
// scales with its length, so the interval does not.
class SweepIntervals {
public:
    // Projections on axis L: the swept box covers [v*t - boxRadius, v*t + boxRadius]
    // and the shape [lo, hi], both relative to the box's start centre. Returns
    // false once the shapes are separated for every travel distance.
    bool add(const Vec3& axis, float boxRadius, float lo, float hi, float velocity, float axisLength) {
        const float reachLo = lo - boxRadius;
        const float reachHi = hi + boxRadius;
        if (std::abs(velocity) <= 1e-7f * axisLength) {
            // No motion along this axis: it separates always or never.
            const float slop = kContactSlop * axisLength;
            return reachLo <= slop && reachHi >= -slop;
        }
        float t0 = reachLo / velocity;
        float t1 = reachHi / velocity;
        if (t0 > t1) std::swap(t0, t1);
        if (t0 > enter_) {
            enter_ = t0;
            enterAxis_ = velocity > 0.0f ? -axis : axis;
        }
        exit_ = std::min(exit_, t1);
        return enter_ <= exit_;
    }

    CastOutcome outcome(float maxDistance) const {
        if (enter_ > exit_) return CastOutcome::Miss;
        if (exit_ < -kContactSlop) return CastOutcome::Miss;  // left behind the start
        if (enter_ <= kContactSlop) return CastOutcome::StartsInside;
        if (enter_ > maxDistance) return CastOutcome::Miss;
        return CastOutcome::Hit;
    }

    float enter() const { return enter_; }
    Vec3 normal() const { return glm::normalize(enterAxis_); }

private:
    float enter_ = -kInfinity;
    float exit_ = kInfinity;
    Vec3 enterAxis_{0.0f, 1.0f, 0.0f};
};

float boxRadiusOn(const Vec3& halfExtents, const Vec3& axis) { return glm::dot(halfExtents, glm::abs(axis)); }

// The part of a shape that faces a direction: a vertex, an edge or a face
// (faces of a box come out as a loop of four corners).
struct Feature {
    Vec3 v[4];
    int count = 0;
};

// Below this (the cosine between a box axis and the direction) a face or
// edge counts as facing the direction squarely.
constexpr float kSquare = 1e-3f;

Feature boxFeature(const Vec3& center, const Vec3 axes[3], const Vec3& half, const Vec3& d) {
    Vec3 base = center;
    int spanning[3];
    int spans = 0;
    for (int i = 0; i < 3; ++i) {
        const float c = glm::dot(axes[i], d);
        if (std::abs(c) < kSquare) {
            spanning[spans++] = i;
        } else {
            base += axes[i] * (c > 0.0f ? half[i] : -half[i]);
        }
    }
    Feature f;
    if (spans == 0) {
        f.v[0] = base;
        f.count = 1;
    } else if (spans == 1) {
        const Vec3 e = axes[spanning[0]] * half[spanning[0]];
        f.v[0] = base + e;
        f.v[1] = base - e;
        f.count = 2;
    } else {
        const Vec3 e0 = axes[spanning[0]] * half[spanning[0]];
        const Vec3 e1 = axes[spanning[1]] * half[spanning[1]];
        f.v[0] = base + e0 + e1;
        f.v[1] = base - e0 + e1;
        f.v[2] = base - e0 - e1;
        f.v[3] = base + e0 - e1;
        f.count = 4;
    }
    return f;
}

Feature triangleFeature(const Vec3& a, const Vec3& b, const Vec3& c, const Vec3& d) {
    const Vec3 v[3] = {a, b, c};
    const float size = std::max({glm::length(b - a), glm::length(c - b), glm::length(a - c)});
    const float top = std::max({glm::dot(a, d), glm::dot(b, d), glm::dot(c, d)});
    Feature f;
    for (const Vec3& p : v) {
        if (glm::dot(p, d) >= top - kSquare * size) f.v[f.count++] = p;
    }
    return f;
}

// Clips the subject (any feature) to the convex loop `clip` (three or four
// corners), both lying in one plane; Sutherland-Hodgman, which also serves a
// point or a segment taken as a flat loop.
int clipToLoop(const Feature& subject, const Feature& clip, Vec3* out, int capacity) {
    Vec3 bufferA[16], bufferB[16];
    Vec3* in = bufferA;
    Vec3* next = bufferB;
    int n = subject.count;
    for (int i = 0; i < n; ++i) in[i] = subject.v[i];
    const Vec3 loopNormal = glm::cross(clip.v[1] - clip.v[0], clip.v[2] - clip.v[0]);
    for (int e = 0; e < clip.count && n > 0; ++e) {
        const Vec3 p = clip.v[e];
        const Vec3 edge = clip.v[(e + 1) % clip.count] - p;
        const float tolerance = 1e-5f * glm::length(edge) * glm::length(loopNormal);
        auto side = [&](const Vec3& x) { return glm::dot(glm::cross(edge, x - p), loopNormal) + tolerance; };
        int m = 0;
        for (int i = 0; i < n && m + 2 <= 16; ++i) {
            const Vec3& cur = in[i];
            const Vec3& prev = in[(i + n - 1) % n];
            const float sc = side(cur), sp = side(prev);
            if (sc >= 0.0f) {
                if (sp < 0.0f) next[m++] = prev + (cur - prev) * (sp / (sp - sc));
                next[m++] = cur;
            } else if (sp >= 0.0f) {
                next[m++] = prev + (cur - prev) * (sp / (sp - sc));
            }
        }
        std::swap(in, next);
        n = m;
    }
    n = std::min(n, capacity);
    for (int i = 0; i < n; ++i) out[i] = in[i];
    return n;
}

// The closest points of two segments; returns their midpoint (Ericson 5.1.9).
Vec3 segmentsMidpoint(const Vec3& p1, const Vec3& q1, const Vec3& p2, const Vec3& q2) {
    const Vec3 d1 = q1 - p1, d2 = q2 - p2, r = p1 - p2;
    const float a = glm::dot(d1, d1), e = glm::dot(d2, d2), f = glm::dot(d2, r);
    float s = 0.0f, t = 0.0f;
    if (a > 1e-12f && e > 1e-12f) {
        const float c = glm::dot(d1, r), b = glm::dot(d1, d2);
        const float denom = a * e - b * b;
        s = denom > 1e-12f ? std::clamp((b * f - c * e) / denom, 0.0f, 1.0f) : 0.0f;
        t = (b * s + f) / e;
        if (t < 0.0f) {
            t = 0.0f;
            s = std::clamp(-c / a, 0.0f, 1.0f);
        } else if (t > 1.0f) {
            t = 1.0f;
            s = std::clamp((b - c) / a, 0.0f, 1.0f);
        }
    }
    return (p1 + d1 * s + p2 + d2 * t) * 0.5f;
}

// Where two shapes that just touch meet: the middle of the overlap of their
// facing features (a face clipped by a face, or the point where an edge meets
// an edge or a vertex meets a face).
Vec3 contactPoint(Feature a, Feature b) {
    if (a.count < b.count) std::swap(a, b);
    if (a.count >= 3) {
        Vec3 clipped[16];
        const int n = clipToLoop(b, a, clipped, 16);
        if (n > 0) {
            Vec3 sum(0.0f);
            for (int i = 0; i < n; ++i) sum += clipped[i];
            return sum / float(n);
        }
        // Rounding left nothing: the middle of the smaller feature.
        Vec3 sum(0.0f);
        for (int i = 0; i < b.count; ++i) sum += b.v[i];
        return sum / float(b.count);
    }
    if (b.count == 1) return a.count == 1 ? (a.v[0] + b.v[0]) * 0.5f : b.v[0];
    return segmentsMidpoint(a.v[0], a.v[1], b.v[0], b.v[1]);
}

const Vec3 kWorldAxes[3] = {{1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 1.0f}};

}  // namespace

Aabb Obb::bounds() const {
    Vec3 reach(0.0f);
    for (int i = 0; i < 3; ++i) reach += glm::abs(axis[i]) * halfExtents[i];
    return {center - reach, center + reach};
}

RaySegment::RaySegment(const Vec3& o, const Vec3& unitDirection) : origin(o), direction(unitDirection) {
    for (int i = 0; i < 3; ++i) {
        const float d = direction[i];
        inverse[i] = std::abs(d) < 1e-30f ? std::copysign(1e30f, d) : 1.0f / d;
    }
}

float RaySegment::enter(const Aabb& box, float maxT) const {
    const Vec3 t1 = (box.min - origin) * inverse;
    const Vec3 t2 = (box.max - origin) * inverse;
    const Vec3 lo = glm::min(t1, t2);
    const Vec3 hi = glm::max(t1, t2);
    const float tEnter = std::max(std::max(lo.x, lo.y), std::max(lo.z, 0.0f));
    const float tExit = std::min(std::min(hi.x, hi.y), std::min(hi.z, maxT));
    return tEnter <= tExit ? tEnter : kInfinity;
}

CastOutcome rayCastBox(const RaySegment& ray, float maxDistance, const Obb& box, CastContact& out) {
    const Vec3 rel = ray.origin - box.center;
    float enter = -kInfinity;
    float exit = kInfinity;
    Vec3 normal(0.0f);
    for (int i = 0; i < 3; ++i) {
        const float o = glm::dot(rel, box.axis[i]);
        const float d = glm::dot(ray.direction, box.axis[i]);
        const float h = box.halfExtents[i];
        if (std::abs(d) < 1e-12f) {
            if (std::abs(o) > h) return CastOutcome::Miss;
            continue;
        }
        float t0 = (-h - o) / d;
        float t1 = (h - o) / d;
        if (t0 > t1) std::swap(t0, t1);
        if (t0 > enter) {
            enter = t0;
            normal = d > 0.0f ? -box.axis[i] : box.axis[i];
        }
        exit = std::min(exit, t1);
        if (enter > exit) return CastOutcome::Miss;
    }
    if (exit < -kContactSlop) return CastOutcome::Miss;
    if (enter <= kContactSlop) return CastOutcome::StartsInside;
    if (enter > maxDistance) return CastOutcome::Miss;
    out.distance = enter;
    out.point = ray.origin + ray.direction * enter;
    out.normal = normal;
    return CastOutcome::Hit;
}

CastOutcome rayCastTriangle(const RaySegment& ray, float maxDistance, const Vec3& a, const Vec3& b, const Vec3& c,
                            bool twoSided, CastContact& out) {
    const Vec3 e1 = b - a;
    const Vec3 e2 = c - a;
    const Vec3 p = glm::cross(ray.direction, e2);
    const float det = glm::dot(e1, p);
    // det is minus the facing (direction . normal): positive for a front-face hit.
    const float parallel = 1e-7f * glm::length(e1) * glm::length(e2);
    if (twoSided ? std::abs(det) <= parallel : det <= parallel) return CastOutcome::Miss;
    const float invDet = 1.0f / det;
    const Vec3 s = ray.origin - a;
    const float u = glm::dot(s, p) * invDet;
    if (u < 0.0f || u > 1.0f) return CastOutcome::Miss;
    const Vec3 q = glm::cross(s, e1);
    const float v = glm::dot(ray.direction, q) * invDet;
    if (v < 0.0f || u + v > 1.0f) return CastOutcome::Miss;
    const float t = glm::dot(e2, q) * invDet;
    if (t < -kContactSlop) return CastOutcome::Miss;
    if (t <= kContactSlop) return CastOutcome::StartsInside;
    if (t > maxDistance) return CastOutcome::Miss;
    Vec3 n = glm::normalize(glm::cross(e1, e2));
    if (glm::dot(n, ray.direction) > 0.0f) n = -n;
    out.distance = t;
    out.point = ray.origin + ray.direction * t;
    out.normal = n;
    return CastOutcome::Hit;
}

CastOutcome sweepBoxAgainstBox(const SweptBox& sweep, float maxDistance, const Obb& box, CastContact& out) {
    const Vec3 rel = box.center - sweep.center;
    SweepIntervals intervals;
    auto test = [&](const Vec3& axis, float length) {
        const float s = glm::dot(axis, rel);
        const float r = boxRadiusOn(sweep.halfExtents, axis) + box.halfExtents.x * std::abs(glm::dot(axis, box.axis[0])) +
                        box.halfExtents.y * std::abs(glm::dot(axis, box.axis[1])) +
                        box.halfExtents.z * std::abs(glm::dot(axis, box.axis[2]));
        return intervals.add(axis, 0.0f, s - r, s + r, glm::dot(axis, sweep.direction), length);
    };
    for (const Vec3& axis : kWorldAxes) {
        if (!test(axis, 1.0f)) return CastOutcome::Miss;
    }
    for (const Vec3& axis : box.axis) {
        if (!test(axis, 1.0f)) return CastOutcome::Miss;
    }
    for (const Vec3& a : kWorldAxes) {
        for (const Vec3& b : box.axis) {
            const Vec3 axis = glm::cross(a, b);
            const float length2 = glm::dot(axis, axis);
            if (length2 < 1e-10f) continue;  // parallel edges: covered by the face axes
            if (!test(axis, std::sqrt(length2))) return CastOutcome::Miss;
        }
    }
    const CastOutcome result = intervals.outcome(maxDistance);
    if (result != CastOutcome::Hit) return result;
    out.distance = intervals.enter();
    out.normal = intervals.normal();
    const Vec3 stopped = sweep.center + sweep.direction * out.distance;
    out.point = contactPoint(boxFeature(stopped, kWorldAxes, sweep.halfExtents, -out.normal),
                             boxFeature(box.center, box.axis, box.halfExtents, out.normal));
    return CastOutcome::Hit;
}

CastOutcome sweepBoxAgainstTriangle(const SweptBox& sweep, float maxDistance, const Vec3& a, const Vec3& b,
                                    const Vec3& c, bool twoSided, CastContact& out) {
    const Vec3 pa = a - sweep.center;
    const Vec3 pb = b - sweep.center;
    const Vec3 pc = c - sweep.center;
    const Vec3 edges[3] = {b - a, c - b, a - c};
    const Vec3 normal = glm::cross(edges[0], -edges[2]);
    const float normalLength = glm::length(normal);
    if (normalLength < 1e-12f) return CastOutcome::Miss;  // degenerate: no area to touch

    SweepIntervals intervals;
    auto test = [&](const Vec3& axis, float length) {
        const float da = glm::dot(axis, pa);
        const float db = glm::dot(axis, pb);
        const float dc = glm::dot(axis, pc);
        return intervals.add(axis, boxRadiusOn(sweep.halfExtents, axis), std::min({da, db, dc}),
                             std::max({da, db, dc}), glm::dot(axis, sweep.direction), length);
    };
    if (!test(normal, normalLength)) return CastOutcome::Miss;
    for (const Vec3& axis : kWorldAxes) {
        if (!test(axis, 1.0f)) return CastOutcome::Miss;
    }
    for (const Vec3& a0 : kWorldAxes) {
        for (const Vec3& e : edges) {
            const Vec3 axis = glm::cross(a0, e);
            const float length2 = glm::dot(axis, axis);
            if (length2 < 1e-12f * glm::dot(e, e)) continue;
            if (!test(axis, std::sqrt(length2))) return CastOutcome::Miss;
        }
    }
    const CastOutcome result = intervals.outcome(maxDistance);
    if (result != CastOutcome::Hit) return result;
    if (!twoSided && glm::dot(normal, sweep.direction) >= -1e-6f * normalLength) return CastOutcome::Miss;
    out.distance = intervals.enter();
    out.normal = intervals.normal();
    const Vec3 stopped = sweep.center + sweep.direction * out.distance;
    out.point = contactPoint(boxFeature(stopped, kWorldAxes, sweep.halfExtents, -out.normal),
                             triangleFeature(a, b, c, out.normal));
    return CastOutcome::Hit;
}

}  // namespace engine

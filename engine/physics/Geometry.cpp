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
// scales with its length, so the interval does not. The interval's ends are
// kept as fractions (compared by cross-multiplying), so that an axis costs no
// division; and the test gives up as soon as the contact lies beyond the
// distance the caller still cares about.
class SweepIntervals {
public:
    explicit SweepIntervals(float maxDistance) : max_(maxDistance) {}

    // On an axis (of squared length length2, 1 for a unit axis), the shapes
    // overlap while the swept box's travel v*t lies in [lo, hi]. `id` names
    // the axis for normal(). Returns false once they cannot touch within reach.
    bool add(int id, float lo, float hi, float velocity, float length2 = 1.0f) {
        if (velocity * velocity <= 1e-14f * length2) {
            // No motion along this axis: it separates always or never.
            const float slop = length2 == 1.0f ? kContactSlop : kContactSlop * std::sqrt(length2);
            return lo <= slop && hi >= -slop;
        }
        const float speed = std::abs(velocity);
        const float in = velocity > 0.0f ? lo : -hi;   // enters at in / speed
        const float out = velocity > 0.0f ? hi : -lo;  // leaves at out / speed
        if (!moving_ || in * enterDen_ > enterNum_ * speed) {
            enterNum_ = in;
            enterDen_ = speed;
            enterAxis_ = id;
            enterTowards_ = velocity > 0.0f;
        }
        if (!moving_ || out * exitDen_ < exitNum_ * speed) {
            exitNum_ = out;
            exitDen_ = speed;
        }
        moving_ = true;
        if (enterNum_ * exitDen_ > exitNum_ * enterDen_) return false;  // never together
        if (enterNum_ > max_ * enterDen_) return false;                 // too far
        return exitNum_ >= -kContactSlop * exitDen_;                    // apart for good behind the start
    }

    CastOutcome outcome() const {
        if (!moving_) return CastOutcome::StartsInside;  // overlapping on every axis, for ever
        const float enter = enterNum_ / enterDen_;
        const float exit = exitNum_ / exitDen_;
        if (enter > exit || exit < -kContactSlop || enter > max_) return CastOutcome::Miss;
        return enter <= kContactSlop ? CastOutcome::StartsInside : CastOutcome::Hit;
    }

    float enter() const { return enterNum_ / enterDen_; }
    int enterAxis() const { return enterAxis_; }
    // The contact normal on the entering axis: against the motion along it.
    Vec3 normal(const Vec3& axis) const { return glm::normalize(enterTowards_ ? -axis : axis); }

private:
    float max_;
    bool moving_ = false;
    bool enterTowards_ = false;
    int enterAxis_ = 0;
    float enterNum_ = 0.0f, enterDen_ = 1.0f;
    float exitNum_ = 0.0f, exitDen_ = 1.0f;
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
    float sides[16];
    Vec3* in = bufferA;
    Vec3* next = bufferB;
    int n = subject.count;
    for (int i = 0; i < n; ++i) in[i] = subject.v[i];
    const Vec3 loopNormal = glm::cross(clip.v[1] - clip.v[0], clip.v[2] - clip.v[0]);
    for (int e = 0; e < clip.count && n > 0; ++e) {
        const Vec3 p = clip.v[e];
        // Towards the loop's inside, in its plane: which side of this edge a point is on.
        const Vec3 inward = glm::cross(loopNormal, clip.v[(e + 1) % clip.count] - p);
        const float offset = glm::dot(inward, p) - 1e-5f * glm::length(inward);
        for (int i = 0; i < n; ++i) sides[i] = glm::dot(inward, in[i]) - offset;
        int m = 0;
        for (int i = 0; i < n && m + 2 <= 16; ++i) {
            const int previous = i == 0 ? n - 1 : i - 1;
            const float sc = sides[i], sp = sides[previous];
            if (sc >= 0.0f) {
                if (sp < 0.0f) next[m++] = in[previous] + (in[i] - in[previous]) * (sp / (sp - sc));
                next[m++] = in[i];
            } else if (sp >= 0.0f) {
                next[m++] = in[previous] + (in[i] - in[previous]) * (sp / (sp - sc));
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

CastOutcome rayCastTriangle(const RaySegment& ray, float maxDistance, const Vec3& a, const Vec3& b, const Vec3& c, bool twoSided,
                            CastContact& out) {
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

BoxAxes boxAxes(const Obb& box) {
    Vec3 axes[16];
    bool valid[16] = {};
    for (int i = 0; i < 3; ++i) {
        axes[i] = kWorldAxes[i];
        axes[3 + i] = box.axis[i];
        valid[i] = valid[3 + i] = true;
    }
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            const Vec3 l = glm::cross(kWorldAxes[i], box.axis[j]);
            const float length2 = glm::dot(l, l);
            const int k = 6 + 3 * i + j;
            // Parallel pairs add nothing the face axes have not tested.
            valid[k] = length2 >= 1e-6f;
            axes[k] = valid[k] ? l / std::sqrt(length2) : Vec3(0.0f);
        }
    }
    axes[15] = Vec3(0.0f);
    BoxAxes out;
    for (int k = 0; k < 16; ++k) {
        const int g = k / 4, lane = k % 4;
        const Vec3& l = axes[k];
        out.x[g][lane] = l.x;
        out.y[g][lane] = l.y;
        out.z[g][lane] = l.z;
        out.centre[g][lane] = valid[k] ? glm::dot(l, box.center) : 0.0f;
        // A lane that is no axis overlaps everything, always.
        out.radius[g][lane] = valid[k] ? box.halfExtents.x * std::abs(glm::dot(l, box.axis[0])) +
                                             box.halfExtents.y * std::abs(glm::dot(l, box.axis[1])) +
                                             box.halfExtents.z * std::abs(glm::dot(l, box.axis[2]))
                                       : 1e30f;
    }
    return out;
}

CastOutcome sweepBoxAgainstBox(const SweptBox& sweep, float maxDistance, const Obb& box, const BoxAxes& axes, CastContact& out) {
    const Vec3 rel = box.center - sweep.center;
    // The commonest case of a start inside, a cast from within the collider's
    // own object, settled without the axes.
    if (std::abs(glm::dot(rel, box.axis[0])) <= box.halfExtents.x && std::abs(glm::dot(rel, box.axis[1])) <= box.halfExtents.y &&
        std::abs(glm::dot(rel, box.axis[2])) <= box.halfExtents.z) {
        return CastOutcome::StartsInside;
    }
    // Four axes at a time: on each, the centres' separation s, the motion v,
    // and the two half widths summed r give the travel interval [in, out] over
    // which the projections overlap; the boxes touch over the intersection of
    // all of them. An axis the box does not move along has a motion so small
    // that its interval covers all travel when the projections overlap and
    // lies out of reach when they do not: no case of its own.
    auto splat = [](float x) { return Lanes4{x, x, x, x}; };
    auto absLanes = [](Lanes4 x) { return x < Lanes4{} ? -x : x; };
    const Lanes4 cx = splat(sweep.center.x), cy = splat(sweep.center.y), cz = splat(sweep.center.z);
    const Lanes4 dx = splat(sweep.direction.x), dy = splat(sweep.direction.y), dz = splat(sweep.direction.z);
    const Lanes4 hx = splat(sweep.halfExtents.x), hy = splat(sweep.halfExtents.y), hz = splat(sweep.halfExtents.z);
    const Lanes4 tiny = splat(1e-20f), far = splat(maxDistance), slop = splat(kContactSlop);
    Lanes4 enter = splat(-kInfinity), exit = splat(kInfinity), ins[4], vs[4];
    for (int g = 0; g < 4; ++g) {
        const Lanes4 s = axes.centre[g] - (axes.x[g] * cx + axes.y[g] * cy + axes.z[g] * cz);
        const Lanes4 v = axes.x[g] * dx + axes.y[g] * dy + axes.z[g] * dz;
        const Lanes4 r = axes.radius[g] + absLanes(axes.x[g]) * hx + absLanes(axes.y[g]) * hy + absLanes(axes.z[g]) * hz;
        const Lanes4 inverse = Lanes4{1.0f, 1.0f, 1.0f, 1.0f} / (absLanes(v) < tiny ? tiny : v);
        const Lanes4 t0 = (s - r) * inverse, t1 = (s + r) * inverse;
        ins[g] = t0 < t1 ? t0 : t1;
        vs[g] = v;
        const Lanes4 out = t0 < t1 ? t1 : t0;
        enter = enter > ins[g] ? enter : ins[g];
        exit = exit < out ? exit : out;
        // The first group holds the world's axes: most boxes that only the broad
        // phase's padding let through part there.
        if (g == 0) {
            const auto parted = (enter > exit) | (enter > far) | (exit < -slop);
            if (parted[0] || parted[1] || parted[2] || parted[3]) return CastOutcome::Miss;
        }
    }
    const float enterT = std::max(std::max(enter[0], enter[1]), std::max(enter[2], enter[3]));
    const float exitT = std::min(std::min(exit[0], exit[1]), std::min(exit[2], exit[3]));
    if (enterT > exitT || exitT < -kContactSlop || enterT > maxDistance) return CastOutcome::Miss;
    if (enterT <= kContactSlop) return CastOutcome::StartsInside;

    // The axis the contact came through gives the normal, against the motion.
    int g = 0, lane = 0;
    for (int k = 0; k < 15; ++k) {
        if (ins[k / 4][k % 4] == enterT) {
            g = k / 4;
            lane = k % 4;
            break;
        }
    }
    const Vec3 axis(axes.x[g][lane], axes.y[g][lane], axes.z[g][lane]);
    out.distance = enterT;
    out.normal = vs[g][lane] > 0.0f ? -axis : axis;
    out.point = sweep.center + sweep.direction * enterT;
    return CastOutcome::Hit;
}

Vec3 sweptBoxContactPoint(const SweptBox& sweep, const CastContact& contact, const Obb& box) {
    const Vec3 stopped = sweep.center + sweep.direction * contact.distance;
    return contactPoint(boxFeature(stopped, kWorldAxes, sweep.halfExtents, -contact.normal),
                        boxFeature(box.center, box.axis, box.halfExtents, contact.normal));
}

Vec3 sweptBoxContactPoint(const SweptBox& sweep, const CastContact& contact, const Vec3& a, const Vec3& b, const Vec3& c) {
    const Vec3 stopped = sweep.center + sweep.direction * contact.distance;
    return contactPoint(boxFeature(stopped, kWorldAxes, sweep.halfExtents, -contact.normal),
                        triangleFeature(a, b, c, contact.normal));
}

CastOutcome sweepBoxAgainstTriangle(const SweptBox& sweep, float maxDistance, const Vec3& a, const Vec3& b, const Vec3& c,
                                    bool twoSided, CastContact& out) {
    const Vec3 pa = a - sweep.center;
    const Vec3 pb = b - sweep.center;
    const Vec3 pc = c - sweep.center;
    const Vec3 edges[3] = {b - a, c - b, a - c};
    const Vec3 normal = glm::cross(edges[0], -edges[2]);
    const float normalLength2 = glm::dot(normal, normal);
    if (normalLength2 < 1e-24f) return CastOutcome::Miss;  // degenerate: no area to touch

    SweepIntervals in(maxDistance);
    Vec3 axes[13];
    int count = 0;
    auto test = [&](const Vec3& axis, float length2) {
        const float da = glm::dot(axis, pa);
        const float db = glm::dot(axis, pb);
        const float dc = glm::dot(axis, pc);
        const float radius = boxRadiusOn(sweep.halfExtents, axis);
        axes[count] = axis;
        return in.add(count++, std::min({da, db, dc}) - radius, std::max({da, db, dc}) + radius, glm::dot(axis, sweep.direction),
                      length2);
    };
    // The world axes first: the cheapest, and the ones that part most pairs.
    for (const Vec3& axis : kWorldAxes) {
        if (!test(axis, 1.0f)) return CastOutcome::Miss;
    }
    if (!test(normal, normalLength2)) return CastOutcome::Miss;
    for (const Vec3& a0 : kWorldAxes) {
        for (const Vec3& e : edges) {
            const Vec3 axis = glm::cross(a0, e);
            const float length2 = glm::dot(axis, axis);
            if (length2 < 1e-12f * glm::dot(e, e)) continue;
            if (!test(axis, length2)) return CastOutcome::Miss;
        }
    }
    const CastOutcome result = in.outcome();
    if (result != CastOutcome::Hit) return result;
    if (!twoSided && glm::dot(normal, sweep.direction) >= -1e-6f * std::sqrt(normalLength2)) return CastOutcome::Miss;
    out.distance = in.enter();
    out.normal = in.normal(axes[in.enterAxis()]);
    out.point = sweep.center + sweep.direction * out.distance;
    return CastOutcome::Hit;
}

}  // namespace engine

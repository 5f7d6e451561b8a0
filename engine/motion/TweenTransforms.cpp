// TweenTransforms.cpp: the start, step, end and rewind of each transform kind, and the jump and punch curves.
#include "engine/motion/TweenTransforms.h"

#include "engine/core/Transform.h"

#include <algorithm>
#include <cmath>

namespace engine::tween {

namespace {

// Only an e within 0 to 1 keeps the result between the two points; an easing that overshoots
// passes through unclamped and carries the value beyond the end.
Vec3 lerp3(const Vec3& from, const Vec3& to, float e) { return from + (to - from) * e; }

float outQuad(float t) { return t * (2.0f - t); }

Vec3 readPosition(const Transform& t, Space space) { return space == Space::World ? t.position() : t.localPosition(); }

void writePosition(Transform& t, Space space, const Vec3& p) {
    if (space == Space::World) {
        t.setPosition(p);
    } else {
        t.setLocalPosition(p);
    }
}

// Only the tween's own axis; the others keep what they have now.
void writePositionAxis(Transform& t, Space space, Axis axis, float value) {
    // The position is read afresh at each write, so when an X tween and a Z tween run on one
    // transform, the second to write keeps what the first has just set.
    Vec3 p = readPosition(t, space);
    // The enumerators X, Y, Z count from 0 in the order of the vector's components, so reordering
    // Axis would move the wrong coordinate.
    p[static_cast<int>(axis)] = value;
    writePosition(t, space, p);
}

Quat readRotation(const Transform& t, Space space) { return space == Space::World ? t.rotation() : t.localRotation(); }

void writeRotation(Transform& t, Space space, const Quat& q) {
    if (space == Space::World) {
        t.setRotation(q);
    } else {
        t.setLocalRotation(q);
    }
}

// The height of the hops at eased jump time u: each hop is the out-quadratic
// rise and its mirror fall, which together make one parabola per hop.
float hopHeight(float u, int jumps) {
    // The clamp keeps an overshooting easing from starting an extra hop. With 2 jumps, u = 0.25
    // gives phase 0.5, the top of the first hop.
    const float phase = std::clamp(u, 0.0f, 1.0f) * static_cast<float>(jumps);
    // At u = 1 the phase is a whole number, so f is 0 and the last hop ends on the ground.
    const float f = phase - std::floor(phase);
    if (f < 0.5f) return outQuad(2.0f * f);
    const float q = 2.0f * f - 1.0f;
    return 1.0f - q * q;
}

// The offset that a punch leg ends at. Leg 0 reaches the full amplitude; the
// strength then falls by |a| / N per leg, odd legs swing to the far side
// (scaled by elasticity), even legs back towards the amplitude, and the last
// leg comes home.
Vec3 punchLegTarget(const Vec3& amplitude, int leg, int legs, float elasticity) {
    // Tested before the first-leg case, so a chain of a single leg would also end at zero.
    if (leg >= legs - 1) return Vec3(0.0f);
    if (leg == 0) return amplitude;
    const float size = glm::length(amplitude);
    // A zero amplitude has no direction; without this return the division below would give NaN
    // components.
    if (size <= 0.0f) return Vec3(0.0f);
    const Vec3 direction = amplitude / size;
    // With size 1 and 4 legs, the legs end at 1, -0.75, 0.5 and 0 for elasticity 1; elasticity 0.5
    // changes only the second, to -0.375.
    const float strength = size - static_cast<float>(leg) * (size / static_cast<float>(legs));
    return (leg % 2 == 1) ? -direction * (strength * elasticity) : direction * strength;
}

// The punch offset at time fraction t in [0, 1): legs last 1, 2, ..., N units.
Vec3 punchOffset(const Vec3& amplitude, int legs, float elasticity, float t) {
    // The sum 1 + 2 + ... + N, so 4 legs share 10 units and last 1, 2, 3 and 4 of them.
    const float units = static_cast<float>(legs * (legs + 1) / 2);
    const float at = t * units;
    int leg = 0;
    float legStart = 0.0f;
    // Stopping at the last leg keeps t = 1 from running past the chain. With 4 legs and t = 0.45,
    // at is 4.5: legs 0 and 1 use up 3 units, so leg 2 is half done. For size 1 and elasticity 1
    // it is then at -0.75 + 1.25 * 0.75 = 0.1875.
    while (leg < legs - 1 && at >= legStart + static_cast<float>(leg + 1)) {
        legStart += static_cast<float>(leg + 1);
        ++leg;
    }
    const float f = std::clamp((at - legStart) / static_cast<float>(leg + 1), 0.0f, 1.0f);
    const Vec3 from = leg == 0 ? Vec3(0.0f) : punchLegTarget(amplitude, leg - 1, legs, elasticity);
    const Vec3 to = punchLegTarget(amplitude, leg, legs, elasticity);
    return lerp3(from, to, outQuad(f));
}

// A punch's value goes to the scale, the position, or (as Euler angles) the rotation, all local.
void writePunch(Kind kind, Transform& t, const Vec3& value) {
    if (kind == Kind::PunchScale) {
        t.setLocalScale(value);
    } else if (kind == Kind::PunchPosition) {
        t.setLocalPosition(value);
    } else {
        t.setLocalRotation(quatFromEuler(value));
    }
}

}  // namespace

// Must run once per tween, before any progress, end or rewind call, because those read the start
// values stored here. The transform is dereferenced before the kind is looked at, so it must not
// be null.
void captureTransformStart(Kind kind, Detail& d) {
    Transform& t = *d.transform;
    switch (kind) {
        case Kind::Move:
        case Kind::MoveAxis:
        case Kind::Jump: d.values.vector.from = readPosition(t, d.space); break;
        case Kind::Scale: d.values.vector.from = t.localScale(); break;
        case Kind::Rotate: {
            RotateValues& r = d.values.rotate;
            // Kept as a quaternion beside the Euler angles so that a rewind restores this rotation
            // without converting it there and back.
            r.startRotation = readRotation(t, d.space);
            r.from = eulerFromQuat(r.startRotation);
            const Vec3 end = r.endOrDelta;
            for (int i = 0; i < 3; ++i) {
                // Replaces the end angles with the turn to make, so a second capture would take
                // the turn for an end angle. From 350 to 10, Shortest wraps -340 to +20, while
                // FullTurns keeps -340.
                r.endOrDelta[i] = d.mode == RotateMode::FullTurns ? end[i] - r.from[i]
                                                                  : wrapDegrees180(wrapDegrees360(end[i]) - r.from[i]);
            }
            break;
        }
        case Kind::PunchScale: d.values.punch.from = t.localScale(); break;
        case Kind::PunchPosition: d.values.punch.from = t.localPosition(); break;
        case Kind::PunchRotation:
            d.values.punch.startRotation = t.localRotation();
            d.values.punch.from = eulerFromQuat(d.values.punch.startRotation);
            break;
        default: break;
    }
}

// Expects the start to have been captured. Each value is computed from the stored start, not from
// the previous step, so rounding does not build up over the frames.
void applyTransformProgress(Kind kind, Ease ease, const Detail& d, float t) {
    Transform& tr = *d.transform;
    switch (kind) {
        case Kind::Move: {
            const VectorValues& v = d.values.vector;
            writePosition(tr, d.space, lerp3(v.from, v.to, evaluateEase(ease, t)));
            break;
        }
        case Kind::MoveAxis: {
            const VectorValues& v = d.values.vector;
            const int a = static_cast<int>(d.axis);
            writePositionAxis(tr, d.space, d.axis, v.from[a] + (v.to[a] - v.from[a]) * evaluateEase(ease, t));
            break;
        }
        case Kind::Jump: {
            const VectorValues& v = d.values.vector;
            const float u = evaluateEase(ease, t);
            Vec3 p = lerp3(v.from, v.to, u);
            // Replaces the height that lerp3 gave. Going from 0 to 2 with height 3 and one jump, u
            // = 0.5 gives 2 * 0.75 + 3 * 1 = 4.5.
            p.y = v.from.y + (v.to.y - v.from.y) * evaluateEase(Ease::OutQuad, u) + v.height * hopHeight(u, v.jumps);
            writePosition(tr, d.space, p);
            break;
        }
        case Kind::Rotate: {
            const RotateValues& r = d.values.rotate;
            // Scaling the turn rather than blending two quaternions is what lets 0 to 360 pass
            // through 180 halfway; as rotations, its two ends are the same.
            writeRotation(tr, d.space, quatFromEuler(r.from + r.endOrDelta * evaluateEase(ease, t)));
            break;
        }
        case Kind::Scale: {
            const VectorValues& v = d.values.vector;
            tr.setLocalScale(lerp3(v.from, v.to, evaluateEase(ease, t)));
            break;
        }
        case Kind::PunchScale:
        case Kind::PunchPosition:
        case Kind::PunchRotation: {
            const PunchValues& p = d.values.punch;
            // The easing is left out, since each leg already has its own out-quadratic curve.
            writePunch(kind, tr, p.from + punchOffset(p.amplitude, p.legs, p.elasticity, t));
            break;
        }
        default: break;
    }
}

// Writes the end value directly instead of evaluating the curve at 1, so neither rounding nor the
// shape of the easing affects where the tween lands.
void applyTransformEnd(Kind kind, const Detail& d) {
    Transform& tr = *d.transform;
    switch (kind) {
        case Kind::Move:
        case Kind::Jump: writePosition(tr, d.space, d.values.vector.to); break;
        case Kind::MoveAxis: writePositionAxis(tr, d.space, d.axis, d.values.vector.to[static_cast<int>(d.axis)]); break;
        // The end angles were overwritten at capture, so the end is start plus turn: 350 + 20 =
        // 370, the same orientation as 10.
        case Kind::Rotate: writeRotation(tr, d.space, quatFromEuler(d.values.rotate.from + d.values.rotate.endOrDelta)); break;
        case Kind::Scale: tr.setLocalScale(d.values.vector.to); break;
        // A punch ends where it started.
        case Kind::PunchScale:
        case Kind::PunchPosition:
        case Kind::PunchRotation: applyTransformStart(kind, d); break;
        default: break;
    }
}

// Serves both the rewind and the end of a punch. It needs captured values, so a tween still in its
// delay has nothing valid to write.
void applyTransformStart(Kind kind, const Detail& d) {
    Transform& tr = *d.transform;
    switch (kind) {
        case Kind::Move:
        case Kind::Jump: writePosition(tr, d.space, d.values.vector.from); break;
        // Puts back only the tween's own axis, although the capture stored all three, so movement
        // made meanwhile on the other axes survives.
        case Kind::MoveAxis: writePositionAxis(tr, d.space, d.axis, d.values.vector.from[static_cast<int>(d.axis)]); break;
        case Kind::Rotate: writeRotation(tr, d.space, d.values.rotate.startRotation); break;
        case Kind::Scale: tr.setLocalScale(d.values.vector.from); break;
        case Kind::PunchScale: tr.setLocalScale(d.values.punch.from); break;
        case Kind::PunchPosition: tr.setLocalPosition(d.values.punch.from); break;
        case Kind::PunchRotation: tr.setLocalRotation(d.values.punch.startRotation); break;
        default: break;
    }
}

}  // namespace engine::tween

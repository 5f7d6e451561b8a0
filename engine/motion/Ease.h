// Ease.h: Penner's easing curves by name, as the tweens use them.
#pragma once

#include <cstdint>

namespace engine {

// Robert Penner's easing equations, normalised to time and value 0..1. Back uses
// the customary overshoot 1.70158 (InOutBack scales it by 1.525); Elastic uses
// amplitude 1 and period 0.3 (0.45 for InOutElastic). Back and Elastic leave
// 0..1 on the way; every curve starts at 0 and ends at 1 exactly.
enum class Ease : std::uint8_t {
    Linear,
    InSine,
    OutSine,
    InOutSine,
    InQuad,
    OutQuad,
    InOutQuad,
    InCubic,
    OutCubic,
    InOutCubic,
    InQuart,
    OutQuart,
    InOutQuart,
    InQuint,
    OutQuint,
    InOutQuint,
    InExpo,
    OutExpo,
    InOutExpo,
    InCirc,
    OutCirc,
    InOutCirc,
    InBack,
    OutBack,
    InOutBack,
    InElastic,
    OutElastic,
    InOutElastic,
    InBounce,
    OutBounce,
    InOutBounce,
};

// The easing a tween takes when none is named.
constexpr Ease kDefaultEase = Ease::OutQuad;

constexpr float kBackOvershoot = 1.70158f;

// The name as written above ("OutBack"), for messages and tests.
const char* easeName(Ease ease);

// The curves other than the ones inlined below, for t strictly inside 0..1.
float evaluateEaseCurve(Ease ease, float t);

// The eased value of t in 0..1 (t outside 0..1 is clamped). The default curve
// and Linear are inlined: a value tween calls this in every frame, and for
// them a call costs more than the curve.
inline float evaluateEase(Ease ease, float t) {
    if (!(t > 0.0f)) return 0.0f;  // also catches NaN
    if (t >= 1.0f) return 1.0f;
    if (ease == Ease::OutQuad) return t * (2.0f - t);
    if (ease == Ease::Linear) return t;
    return evaluateEaseCurve(ease, t);
}

}  // namespace engine

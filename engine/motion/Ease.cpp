// Ease.cpp: the easing curves and their names.
#include "engine/motion/Ease.h"

#include <cmath>

namespace engine {

namespace {

// Turns progress t into an eased value, with one closed formula per curve chosen by a switch, and
// gives each curve a printable name. The bounce and elastic curves share helpers, and the InOut
// curves join two half-size pieces at t = 0.5, where both give 0.5. Nothing here clamps t:
// evaluateEase in the header settles the ends first, and some formulas rely on that because they
// only come close to 0 or 1 there.
constexpr float kPi = 3.14159265358979f;

// Four parabolas of the same steepness, each shifted to its own lowest point. Since k is d
// squared, the pieces meet at height 1 when t is 1/d, 2/d and 2.5/d; changing one constant alone
// would open a jump. For t = 0.5 the second piece applies: 7.5625 * 0.04545 squared + 0.75 =
// 0.7656.
float outBounce(float t) {
    constexpr float k = 7.5625f;
    constexpr float d = 2.75f;
    if (t < 1.0f / d) return k * t * t;
    if (t < 2.0f / d) {
        t -= 1.5f / d;
        return k * t * t + 0.75f;
    }
    if (t < 2.5f / d) {
        t -= 2.25f / d;
        return k * t * t + 0.9375f;
    }
    t -= 2.625f / d;
    return k * t * t + 0.984375f;
}

// Penner's elastic with amplitude 1: the phase shift s = p / 4 makes the wave
// pass through the end value exactly where it must.
float inElastic(float t, float period) {
    // A quarter period puts the sine at -1 when the shifted t is 0, so the result at the end is
    // -(1 * -1) = 1.
    const float s = period / 4.0f;
    t -= 1.0f;
    return -(std::exp2(10.0f * t) * std::sin((t - s) * (2.0f * kPi) / period));
}

float outElastic(float t, float period) {
    const float s = period / 4.0f;
    // At t = 0 this is 1 * -1 + 1 = 0. At t = 1 with period 0.3 a trace of the wave remains, about
    // 1.0005, which evaluateEase hides by returning 1 itself.
    return std::exp2(-10.0f * t) * std::sin((t - s) * (2.0f * kPi) / period) + 1.0f;
}

}  // namespace

float evaluateEaseCurve(Ease ease, float t) {
    switch (ease) {
        case Ease::Linear: return t;

        case Ease::InSine: return 1.0f - std::cos(t * (kPi / 2.0f));
        case Ease::OutSine: return std::sin(t * (kPi / 2.0f));
        case Ease::InOutSine: return -0.5f * (std::cos(kPi * t) - 1.0f);

        case Ease::InQuad: return t * t;
        case Ease::OutQuad: return t * (2.0f - t);
        case Ease::InOutQuad: return t < 0.5f ? 2.0f * t * t : -1.0f + (4.0f - 2.0f * t) * t;

        case Ease::InCubic: return t * t * t;
        case Ease::OutCubic: {
            const float u = t - 1.0f;
            return u * u * u + 1.0f;
        }
        case Ease::InOutCubic: {
            if (t < 0.5f) return 4.0f * t * t * t;
            // u runs from -1 to 0 over the second half: t = 0.75 gives u = -0.5 and 0.5 * -0.125 +
            // 1 = 0.9375.
            const float u = 2.0f * t - 2.0f;
            return 0.5f * u * u * u + 1.0f;
        }

        case Ease::InQuart: return t * t * t * t;
        case Ease::OutQuart: {
            const float u = t - 1.0f;
            // An even power loses the sign of u, so it is subtracted from 1; the cubic and quintic
            // forms keep the sign and add.
            return 1.0f - u * u * u * u;
        }
        case Ease::InOutQuart: {
            if (t < 0.5f) return 8.0f * t * t * t * t;
            // Here u is t - 1 rather than 2t - 2, and the factor 8 = 16 / 2 makes up for it.
            const float u = t - 1.0f;
            return 1.0f - 8.0f * u * u * u * u;
        }

        case Ease::InQuint: return t * t * t * t * t;
        case Ease::OutQuint: {
            const float u = t - 1.0f;
            return 1.0f + u * u * u * u * u;
        }
        case Ease::InOutQuint: {
            if (t < 0.5f) return 16.0f * t * t * t * t * t;
            const float u = t - 1.0f;
            return 1.0f + 16.0f * u * u * u * u * u;
        }

        // At t = 0 this would give 2 to the power -10, about 0.001, rather than 0.
        case Ease::InExpo: return std::exp2(10.0f * (t - 1.0f));
        case Ease::OutExpo: return 1.0f - std::exp2(-10.0f * t);
        case Ease::InOutExpo:
            if (t < 0.5f) return 0.5f * std::exp2(20.0f * t - 10.0f);
            return 0.5f * (2.0f - std::exp2(-20.0f * t + 10.0f));

        // A t above 1 would take the root of a negative number and yield NaN.
        case Ease::InCirc: return 1.0f - std::sqrt(1.0f - t * t);
        case Ease::OutCirc: {
            const float u = t - 1.0f;
            return std::sqrt(1.0f - u * u);
        }
        case Ease::InOutCirc: {
            if (t < 0.5f) return 0.5f * (1.0f - std::sqrt(1.0f - 4.0f * t * t));
            const float u = 2.0f * t - 2.0f;
            return 0.5f * (std::sqrt(1.0f - u * u) + 1.0f);
        }

        // The value dips below 0 before it rises: t = 0.5 gives 0.25 * (1.35079 - 1.70158), about
        // -0.088.
        case Ease::InBack: return t * t * ((kBackOvershoot + 1.0f) * t - kBackOvershoot);
        case Ease::OutBack: {
            const float u = t - 1.0f;
            return u * u * ((kBackOvershoot + 1.0f) * u + kBackOvershoot) + 1.0f;
        }
        case Ease::InOutBack: {
            // The halves meet at 0.5 whatever s is, because s cancels out at u = 1 and again at u
            // = -1.
            constexpr float s = kBackOvershoot * 1.525f;
            float u = 2.0f * t;
            if (u < 1.0f) return 0.5f * (u * u * ((s + 1.0f) * u - s));
            u -= 2.0f;
            return 0.5f * (u * u * ((s + 1.0f) * u + s) + 2.0f);
        }

        case Ease::InElastic: return inElastic(t, 0.3f);
        case Ease::OutElastic: return outElastic(t, 0.3f);
        case Ease::InOutElastic: {
            constexpr float period = 0.45f;
            const float u = 2.0f * t;
            if (u < 1.0f) return 0.5f * inElastic(u, period);
            const float s = period / 4.0f;
            const float v = u - 1.0f;
            return 0.5f * std::exp2(-10.0f * v) * std::sin((v - s) * (2.0f * kPi) / period) + 1.0f;
        }

        // The Out curve turned around in both time and value, so the small bounces come first.
        case Ease::InBounce: return 1.0f - outBounce(1.0f - t);
        case Ease::OutBounce: return outBounce(t);
        case Ease::InOutBounce:
            if (t < 0.5f) return 0.5f * (1.0f - outBounce(1.0f - 2.0f * t));
            return 0.5f * outBounce(2.0f * t - 1.0f) + 0.5f;
    }
    // Reached only by a value that is not one of the enumerators, which then behaves as Linear.
    return t;
}


const char* easeName(Ease ease) {
    // Indexed by the enumerator's value, so the order must match Ease exactly; a curve added to
    // the enum needs its name at the same place.
    static const char* const names[] = {
        "Linear",    "InSine",     "OutSine",    "InOutSine",    "InQuad",     "OutQuad",   "InOutQuad",   "InCubic",
        "OutCubic",  "InOutCubic", "InQuart",    "OutQuart",     "InOutQuart", "InQuint",   "OutQuint",    "InOutQuint",
        "InExpo",    "OutExpo",    "InOutExpo",  "InCirc",       "OutCirc",    "InOutCirc", "InBack",      "OutBack",
        "InOutBack", "InElastic",  "OutElastic", "InOutElastic", "InBounce",   "OutBounce", "InOutBounce",
    };
    const auto i = static_cast<unsigned>(ease);
    return i < sizeof(names) / sizeof(names[0]) ? names[i] : "?";
}

}  // namespace engine

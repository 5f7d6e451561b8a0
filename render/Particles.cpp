// Particles.cpp: effect styles by look, and particle ages with their stagger and looping.
#include "render/Particles.h"

#include "engine/render/ParticleEffect.h"

#include <cmath>

namespace render {

namespace {

// Expands a playing effect into particle instances without keeping state per particle: each call
// works out ages afresh from the effect's elapsed time. A style's table row gives the count, size
// and birth stagger, and emitParticles() spreads the births by index, wrapping ages for loops and
// delaying them for one-shot effects.
struct StyleInfo {
    int count = 0;
    float size = 0.0f;     // world units
    float stagger = 0.0f;  // the last particle is born this fraction of the duration after the first
};

StyleInfo info(ParticleStyle style) {
    switch (style) {
        case ParticleStyle::Splash: return {14, 0.16f, 0.15f};
        case ParticleStyle::Ring: return {2, 1.0f, 0.3f};
        case ParticleStyle::Sparkle: return {10, 0.22f, 0.35f};
        case ParticleStyle::Confetti: return {26, 0.16f, 0.1f};
        case ParticleStyle::Foam: return {6, 0.2f, 1.0f};
        case ParticleStyle::Puff: return {8, 0.2f, 0.05f};
        case ParticleStyle::Shadow: return {1, 1.0f, 0.0f};
    }
    return {1, 0.2f, 0.0f};
}

}  // namespace

ParticleStyle particleStyleFor(engine::ParticleLook look) {
    switch (look) {
        case engine::ParticleLook::Splash: return ParticleStyle::Splash;
        case engine::ParticleLook::Ring: return ParticleStyle::Ring;
        case engine::ParticleLook::Sparkle: return ParticleStyle::Sparkle;
        case engine::ParticleLook::Confetti: return ParticleStyle::Confetti;
        case engine::ParticleLook::Foam: return ParticleStyle::Foam;
        case engine::ParticleLook::Puff: return ParticleStyle::Puff;
    }
    return ParticleStyle::Sparkle;
}

int particlesPerEffect(ParticleStyle style) { return info(style).count; }

void emitParticles(const engine::ParticleEffect& effect, ParticleStyle style, const engine::Vec3& origin,
                   std::vector<ParticleInstance>& out) {
    if (!effect.isPlaying()) return;
    const StyleInfo s = info(style);
    // A duration of zero or less becomes one second; std::fmod() below would give NaN for a zero
    // divisor.
    const float duration = effect.duration() > 0.0f ? effect.duration() : 1.0f;
    const engine::Color& c = effect.startColor();
    for (int i = 0; i < s.count; ++i) {
        // Runs from 0 for the first particle to 1 for the last; a lone particle takes 0, which
        // avoids dividing by zero.
        const float fraction = s.count > 1 ? static_cast<float>(i) / static_cast<float>(s.count - 1) : 0.0f;
        float age = 0.0f;
        float lifetime = duration;
        if (effect.loops()) {
            // Born one after another round the loop, so the effect never pulses as a whole.
            age = std::fmod(effect.elapsed() + fraction * duration, duration);
        } else {
            // For a one-second splash the last of 14 particles waits 0.15 s: at elapsed 0 its age
            // is -0.15, meaning not yet born.
            const float delay = fraction * s.stagger * duration;
            age = effect.elapsed() - delay;
            // Shortened by the delay, so late particles end together with the first, when the
            // effect's duration is up.
            lifetime = duration - delay;
        }
        ParticleInstance p{};
        p.origin[0] = origin.x;
        p.origin[1] = origin.y;
        p.origin[2] = origin.z;
        p.age = age;
        p.color[0] = c.r;
        p.color[1] = c.g;
        p.color[2] = c.b;
        p.color[3] = c.a;
        p.style[0] = static_cast<float>(style);
        // The seed comes from the index alone, so a particle keeps it from frame to frame.
        p.style[1] = static_cast<float>(i) + 0.5f;
        p.style[2] = lifetime;
        p.style[3] = s.size;
        out.push_back(p);
    }
}

}  // namespace render

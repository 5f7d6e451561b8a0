// Particles.h: how each kind of effect looks, and the particles an effect shows at its present age.
#pragma once

#include "render/FrameData.h"

#include <string_view>
#include <vector>

namespace engine {
class ParticleEffect;
}

namespace render {

// The look of an effect, chosen by the name of its object (the effect data
// carries only a colour and a duration): splashes throw droplets, rings spread
// on the water, sparkles twinkle upward, confetti tumbles down, foam drifts on
// the surface, a puff bursts at a customer's feet. The numbers are the
// particle shader's.
enum class ParticleStyle : int { Splash = 0, Ring = 1, Sparkle = 2, Confetti = 3, Foam = 4, Puff = 5, Shadow = 6 };

ParticleStyle particleStyleFor(std::string_view objectName);
int particlesPerEffect(ParticleStyle style);

// Appends the particles of a playing effect at `origin`; nothing when it is not playing.
void emitParticles(const engine::ParticleEffect& effect, ParticleStyle style, const engine::Vec3& origin,
                   std::vector<ParticleInstance>& out);

}  // namespace render

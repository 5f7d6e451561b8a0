// Particles.h: how each kind of effect looks, and the particles an effect shows at its present age.
#pragma once

#include "engine/render/ParticleLook.h"
#include "render/FrameData.h"

#include <vector>

namespace engine {
class ParticleEffect;
}

namespace render {

// How the particle shader draws an effect: each effect's look, and the soft
// shadow under a raft. The numbers are the shader's.
enum class ParticleStyle : int { Splash = 0, Ring = 1, Sparkle = 2, Confetti = 3, Foam = 4, Puff = 5, Shadow = 6 };

ParticleStyle particleStyleFor(engine::ParticleLook look);
int particlesPerEffect(ParticleStyle style);

// Appends the particles of a playing effect at `origin`; nothing when it is not playing.
void emitParticles(const engine::ParticleEffect& effect, ParticleStyle style, const engine::Vec3& origin,
                   std::vector<ParticleInstance>& out);

}  // namespace render

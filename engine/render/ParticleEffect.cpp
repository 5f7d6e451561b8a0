// ParticleEffect.cpp: play state on the game clock.
#include "engine/render/ParticleEffect.h"

#include "engine/core/World.h"

namespace engine {

ParticleEffect::ParticleEffect() {
    // Nothing to do each frame until it plays: most effects of a level never do.
    setUpdating(false);
}

void ParticleEffect::play() {
    playing_ = true;
    setUpdating(true);
    elapsed_ = 0.0f;
    ++playCount_;
}

void ParticleEffect::onEnable() {
    if (playOnAwake_) play();
}

void ParticleEffect::update() {
    if (!playing_) return;
    elapsed_ += world().deltaTime();
    if (!loop_ && elapsed_ >= duration_) stop();
}

}  // namespace engine

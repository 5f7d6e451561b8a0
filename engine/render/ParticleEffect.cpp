// ParticleEffect.cpp: play state on the game clock.
#include "engine/render/ParticleEffect.h"

#include "engine/core/World.h"

namespace engine {

void ParticleEffect::play() {
    playing_ = true;
    elapsed_ = 0.0f;
    ++playCount_;
}

void ParticleEffect::onEnable() {
    if (playOnAwake_) play();
}

void ParticleEffect::update() {
    if (!playing_) return;
    elapsed_ += world().deltaTime();
    if (!loop_ && elapsed_ >= duration_) playing_ = false;
}

}  // namespace engine

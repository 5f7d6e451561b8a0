// SpinEffect.cpp: the sway's curve.
#include "engine/motion/SpinEffect.h"

#include "engine/core/GameObject.h"
#include "engine/core/World.h"

#include <cmath>

namespace engine {

// Each update computes the pose afresh from the rotation and time saved at start, so no error
// builds up across frames.
void SpinEffect::start() {
    rest_ = transform().localRotation();
    startTime_ = world().time();
}

void SpinEffect::update() {
    if (period <= 0.0f) return;
    const double t = world().time() - startTime_ + phase;
    const float wave = static_cast<float>(std::sin(t * 6.283185307179586 / period));
    // Roll's cycle is 1.3 times as long: at period 3 it takes 3.9 seconds, so both realign only
    // every 39.
    const float roll = static_cast<float>(std::sin(t * 6.283185307179586 / (period * 1.3)));
    transform().setLocalRotation(rest_ * quatFromEuler({0.0f, wave * degrees, roll * degrees / 3.0f}));
}

}  // namespace engine

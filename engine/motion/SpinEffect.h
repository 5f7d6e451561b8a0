// SpinEffect.h: a gentle idle sway for floating pieces: a slow rock about the vertical and a small roll.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace engine {

// Rocks its object about its rest rotation (the local rotation it had when it
// started): `degrees` of yaw and a third of that in roll, one cycle every
// `period` seconds. Disabling it leaves the object where it is.
class SpinEffect : public Component {
public:
    float degrees = 4.0f;
    float period = 3.0f;
    float phase = 0.0f;  // seconds, so neighbouring pieces do not rock in step

protected:
    void start() override;
    void update() override;

private:
    Quat rest_{1.0f, 0.0f, 0.0f, 0.0f};
    double startTime_ = 0.0;
};

}  // namespace engine

// TweenScheduler.cpp: placeholder until the motion module lands.
#include "engine/motion/TweenScheduler.h"

namespace engine {
void TweenScheduler::advance(float) {}
void TweenScheduler::stopScene(const Scene&) {}
}  // namespace engine

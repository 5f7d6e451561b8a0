// RoutineScheduler.cpp: placeholder until the motion module lands.
#include "engine/motion/RoutineScheduler.h"

namespace engine {
void RoutineScheduler::resume(double) {}
void RoutineScheduler::stopScene(const Scene&) {}
}  // namespace engine

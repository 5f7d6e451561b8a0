// RoutineScheduler.h: time-sliced routines (placeholder until the motion module lands).
#pragma once

namespace engine {

class Scene;

class RoutineScheduler {
public:
    void resume(double now);
    void stopScene(const Scene& scene);
};

}  // namespace engine

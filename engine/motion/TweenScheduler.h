// TweenScheduler.h: tweens and delayed calls (placeholder until the motion module lands).
#pragma once

namespace engine {

class Scene;

class TweenScheduler {
public:
    void advance(float deltaSeconds);
    // Drops every tween and delayed call that belongs to the scene, running no completion.
    void stopScene(const Scene& scene);
};

}  // namespace engine

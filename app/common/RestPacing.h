// RestPacing.h: which frames a front end draws: every one while something moves, a few a second at rest.
#pragma once

#include <cstdint>

namespace engine {
class World;
}

namespace raftline {

// While a puzzle waits for a tap, all that moves is the water and the rafts'
// slow rocking; drawing that sixty times a second only warms the player's
// hands. So once nothing else has moved for a moment the front end draws a
// few frames a second, and at the first sign of anything else (a finger or
// the mouse, a tween or timed call, a routine, a scene or object coming or
// going) it draws every frame again, from that very frame. The game itself
// still steps every frame, so a tap is handled and shown without delay.
class RestPacing {
public:
    // What the world is doing, as far as drawing cares.
    struct Motion {
        int tweens = 0;    // tweens and timed calls waiting or running
        int routines = 0;  // routines running
        std::int64_t sceneLoads = 0;
        std::uint64_t hierarchyVersion = 0;
    };
    static Motion motionOf(engine::World& world);

    // How long nothing but ambient motion must last before drawing slows.
    static constexpr double kSettleSeconds = 0.5;
    // Frames a second at rest: each step of the rocking stays under a pixel.
    static constexpr double kRestFramesPerSecond = 12.0;

    // Called once per game frame, after its step, at `now` seconds (any
    // clock that never goes back): true when this frame should be drawn.
    // `input` says whether the player touched, clicked or moved the pointer
    // since the last call.
    bool shouldDraw(double now, bool input, const Motion& motion);
    // The next frame is drawn whatever happens (a resize, the window shown again).
    void drawNext() { forced_ = true; }
    bool resting() const { return resting_; }

private:
    Motion last_{};
    bool seen_ = false;
    bool forced_ = true;
    bool resting_ = false;
    double lastActivity_ = 0.0;
    double lastDrawn_ = 0.0;
};

}  // namespace raftline

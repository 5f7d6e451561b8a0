// PacedFrame.h: one frame of a front end with a screen: the game steps, then the frame is drawn or, at rest, only observed.
#pragma once

#include "app/common/RestPacing.h"

namespace engine {
class World;
}

namespace raftline {

class GameApp;

// The sequence every front end with a screen runs each frame, written once:
// the game's step, the pacing's verdict (RestPacing), and then the picture
// drawn, or, on a frame at rest that is not due, the renderer told of the
// world without drawing so that animation timing still follows it.
class PacedFrame {
public:
    // What the front end does with a frame.
    class Screen {
    public:
        // Draws and shows the frame; true when it showed the scene (not only
        // a clear: the scenes before the level have no camera).
        virtual bool draw(engine::World& world) = 0;
        // A frame not drawn: the renderer follows the world's clock all the same.
        virtual void observe(engine::World& world) = 0;

    protected:
        ~Screen() = default;
    };

    // Steps the game by `deltaSeconds`, then at `now` seconds (any clock that
    // never goes back) draws or observes. True when the frame was drawn.
    bool run(GameApp& app, float deltaSeconds, double now, Screen& screen);

    // Until a frame has shown the scene, a frame whose world has no camera
    // (the start-up and boot scenes) is followed by up to `steps` more fixed
    // steps within the same frame, so the level is on screen frames sooner
    // where each frame costs a wait for the display (a page's animation frames).
    void setStepsBeforeTheScene(int steps) { stepsBeforeTheScene_ = steps; }

    // The player touched, clicked, moved the pointer or typed since the last frame.
    void noteInput() { input_ = true; }
    // The next frame is drawn whatever happens (a resize, the screen shown again).
    void drawNext() { pacing_.drawNext(); }
    const RestPacing& pacing() const { return pacing_; }

private:
    RestPacing pacing_;
    int stepsBeforeTheScene_ = 0;
    bool sceneShown_ = false;
    bool input_ = false;
};

}  // namespace raftline

// PacedFrame.cpp: the step, the pacing's verdict, and drawing or observing, in that order.
#include "app/common/PacedFrame.h"

#include "app/common/GameApp.h"
#include "engine/render/Camera.h"
#include "engine/world/RunningWorld.h"

namespace raftline {

bool PacedFrame::run(GameApp& app, float deltaSeconds, double now, Screen& screen) {
    app.frame(deltaSeconds);
    for (int step = 0; !sceneShown_ && step < stepsBeforeTheScene_ && !engine::Camera::main(app.world()); ++step) {
        app.frame(GameApp::kFixedStep);
    }
    const bool draw = pacing_.shouldDraw(now, input_, RestPacing::motionOf(app.world()));
    input_ = false;
    if (!draw) {
        screen.observe(app.world());
        return false;
    }
    if (screen.draw(app.world())) sceneShown_ = true;
    return true;
}

}  // namespace raftline

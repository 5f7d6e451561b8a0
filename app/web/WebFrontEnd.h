// WebFrontEnd.h: one animation frame of the game in a page: canvas fit, pointer and touch, a game step, the picture.
#pragma once

#include "app/common/GameApp.h"
#include "app/common/PacedFrame.h"
#include "app/common/ScreenPointer.h"
#include "render/gles/GlesRenderer.h"

#include <string>

namespace raftline::web {

// The browser owns the loop: frame() runs from each animation frame, so the
// game steps at the display's rate (the game's 300 fps target is a ceiling a
// page never reaches). Each frame first fits the canvas's backing store to its
// CSS size times the device pixel ratio, which covers rotation, resizing and
// moving between screens. Mouse and touch on the canvas drive the one pointer
// (ScreenPointer: the first finger down until it lifts). While the page is
// hidden the game stands still, and it resumes without a leap. At rest only a
// few of the animation frames are drawn (RestPacing); the page keeps showing
// the last one drawn in between.
//
// When the browser takes the WebGL context away (a GPU reset), nobody can see
// the level, so it stands still too and takes no taps; the front end asks for
// the context back, and once restored the renderer makes its GL objects
// again and play goes on where it stood. Should the context stay away, the
// page says so.
class WebFrontEnd final : private PacedFrame::Screen {
public:
    // `canvasSelector` names the canvas whose WebGL2 context is current.
    WebFrontEnd(GameApp& app, render::GlesRenderer& renderer, std::string canvasSelector);
    ~WebFrontEnd();
    WebFrontEnd(const WebFrontEnd&) = delete;
    WebFrontEnd& operator=(const WebFrontEnd&) = delete;

    // `nowMilliseconds`: the animation frame's time stamp. The page hears of
    // the first frame that draws the level (Module.onFirstFrame), once.
    void frame(double nowMilliseconds);

    // The read-only report of the level, with every point in page (CSS) pixels.
    std::string stateJson();

    ScreenPointer& pointer() { return pointer_; }
    // The player touched, clicked, moved the pointer or typed.
    void noteInput() { frame_.noteInput(); }
    void setHidden(bool hidden);
    void contextLost();
    void contextRestored();
    // Hidden, or without a picture: the level stands still and takes no taps.
    bool standingStill() const { return hidden_ || contextLost_; }
    GameApp& app() { return app_; }
    // Frames drawn so far (at rest most animation frames draw nothing): what
    // the page's cost per drawn frame is measured against.
    long framesDrawn() const { return framesDrawn_; }

private:
    bool draw(engine::World& world) override;
    void observe(engine::World& world) override;
    void fitCanvas();
    void resumeClock();

    GameApp& app_;
    render::GlesRenderer& renderer_;
    std::string canvas_;
    ScreenPointer pointer_;
    PacedFrame frame_;
    double lastFrameMilliseconds_ = -1.0;
    bool hidden_ = false;
    bool contextLost_ = false;
    bool firstFrameShown_ = false;
    long framesDrawn_ = 0;
};

}  // namespace raftline::web

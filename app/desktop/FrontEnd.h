// FrontEnd.h: one frame of the game on the desktop: SDL events in, a game step, the picture out.
#pragma once

#include "app/common/GameApp.h"
#include "app/common/PacedFrame.h"
#include "app/common/RestPacing.h"
#include "app/common/ScreenPointer.h"
#include "app/desktop/GlWindow.h"
#include "render/gles/FramePacer.h"
#include "render/gles/GlesRenderer.h"

#include <SDL.h>

#include <cstdint>

namespace raftline::desktop {

// The desktop loop calls frame() as fast as its limiter allows. Only SDL's
// side lives here: its events become ScreenPointer calls (which fit the
// portrait viewport and keep the one-finger rule for every front end), text
// and keys, a resize or a quit.
class FrontEnd final : private PacedFrame::Screen {
public:
    FrontEnd(GameApp& app, GlWindow& window, render::GlesRenderer& renderer);

    // Handles waiting events, steps the game by `deltaSeconds`, and draws and
    // presents unless the game is at rest and a frame is not yet due
    // (RestPacing). False once the window has been closed or the game is finished.
    bool frame(float deltaSeconds);
    // Handles one event (frame() polls them itself).
    void handle(const SDL_Event& event);
    // Re-fits the viewport to the window (after a resize or a move between screens).
    void refreshLayout();

    const render::Viewport& viewport() const { return pointer_.viewport(); }
    bool closed() const { return closed_; }
    std::int64_t framesPresented() const { return presented_; }
    const RestPacing& pacing() const { return frame_.pacing(); }

private:
    bool draw(engine::World& world) override;
    void observe(engine::World& world) override;
    // SDL gives a finger's position as a fraction of the window.
    engine::Vec2 fingerInWindow(const SDL_TouchFingerEvent& finger) const;

    GameApp& app_;
    GlWindow& window_;
    render::GlesRenderer& renderer_;
    render::FramePacer pacer_;
    ScreenPointer pointer_;
    PacedFrame frame_;
    double clock_ = 0.0;  // the frames' own time, for the pacing
    bool closed_ = false;
    std::int64_t presented_ = 0;
};

}  // namespace raftline::desktop

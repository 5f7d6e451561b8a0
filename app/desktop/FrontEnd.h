// FrontEnd.h: one frame of the game on screen: events in, a game step, the picture out.
#pragma once

#include "app/common/GameApp.h"
#include "app/desktop/GlWindow.h"
#include "render/gles/FramePacer.h"
#include "render/gles/Renderer.h"

#include <SDL.h>

#include <cstdint>
#include <optional>

namespace raftline::desktop {

// The part of the front end that every platform loop shares: the desktop
// loop calls frame() as fast as its limiter allows, a browser's animation
// callback would call it once per display frame. The window's shape is
// fitted to the portrait game (render::fitPortrait) and the game's screen is
// set to the fitted viewport; mouse and the first touch both drive the
// pointer, in that viewport's pixels.
class FrontEnd {
public:
    FrontEnd(GameApp& app, GlWindow& window, render::Renderer& renderer);

    // Handles waiting events, steps the game by `deltaSeconds`, draws and
    // presents. False once the window has been closed or the game is finished.
    bool frame(float deltaSeconds);
    // Handles one event (frame() polls them itself).
    void handle(const SDL_Event& event);
    // Re-fits the viewport to the window (after a resize or a move between screens).
    void refreshLayout();

    const render::Viewport& viewport() const { return viewport_; }
    bool closed() const { return closed_; }
    std::int64_t framesPresented() const { return presented_; }

private:
    engine::Vec2 toGame(float windowX, float windowY) const;
    engine::Vec2 fingerToGame(float normalizedX, float normalizedY) const;

    GameApp& app_;
    GlWindow& window_;
    render::Renderer& renderer_;
    render::FramePacer pacer_;
    render::Viewport viewport_;
    engine::Vec2 windowSize_{0.0f};
    engine::Vec2 framebufferSize_{0.0f};
    std::optional<SDL_FingerID> finger_;  // the touch that drives the pointer
    bool closed_ = false;
    std::int64_t presented_ = 0;
};

}  // namespace raftline::desktop

// ScreenPointer.h: mouse and touch events in window units to the game's one pointer, inside the portrait viewport.
#pragma once

#include "engine/core/Math.h"
#include "render/ScreenFit.h"

#include <cstdint>
#include <optional>

namespace engine {
class Input;
}

namespace raftline {

// What every front end does with a pointer once its own events are read:
// the window is fitted to the portrait game (render::fitPortrait), the game's
// screen is set to that viewport, and points in window units (origin top
// left) are pushed into the input as viewport pixels with the origin at the
// bottom left. The mouse drives the pointer directly; of the fingers on the
// screen, the first one down is the pointer until it lifts, and the others
// are ignored, so a second finger never moves or releases a held tap.
class ScreenPointer {
public:
    using FingerId = std::int64_t;

    // The input outlives this object. Until resize() the viewport is empty.
    explicit ScreenPointer(engine::Input& input);

    // The window in its own units and its framebuffer in pixels (they differ
    // on high-density screens); call again after every resize or move between screens.
    void resize(const engine::Vec2& windowSize, const engine::Vec2& framebufferSize);

    void mouseDown(const engine::Vec2& windowPoint);
    void mouseMove(const engine::Vec2& windowPoint);
    void mouseUp(const engine::Vec2& windowPoint);

    void touchDown(FingerId finger, const engine::Vec2& windowPoint);
    void touchMove(FingerId finger, const engine::Vec2& windowPoint);
    void touchUp(FingerId finger, const engine::Vec2& windowPoint);

    const render::Viewport& viewport() const { return viewport_; }
    const engine::Vec2& windowSize() const { return windowSize_; }
    const engine::Vec2& framebufferSize() const { return framebufferSize_; }

private:
    engine::Vec2 toGame(const engine::Vec2& windowPoint) const;

    engine::Input& input_;
    render::Viewport viewport_;
    engine::Vec2 windowSize_{0.0f};
    engine::Vec2 framebufferSize_{0.0f};
    std::optional<FingerId> finger_;  // the touch that drives the pointer
};

}  // namespace raftline

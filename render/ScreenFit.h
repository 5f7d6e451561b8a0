// ScreenFit.h: where the portrait game sits in a window of any shape, and how window points map onto it.
#pragma once

#include "engine/core/Math.h"

namespace render {

// A rectangle of the framebuffer in pixels, origin at the bottom left.
struct Viewport {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

// The game is laid out for portrait phones. A window wider than 9:16 shows
// the game in a centred 9:16 column (bars at the sides); one narrower than
// 9:21 shows a centred 9:21 band (bars above and below), so the docks and the
// queue always stay in view. Between the two the game fills the window.
inline constexpr float kWidestAspect = 9.0f / 16.0f;
inline constexpr float kNarrowestAspect = 9.0f / 21.0f;

Viewport fitPortrait(int framebufferWidth, int framebufferHeight);

// A point in window coordinates (origin top left, in the window's own units,
// which high-density screens scale) to the game's screen pixels (origin bottom
// left of the viewport).
engine::Vec2 windowToGame(const engine::Vec2& windowPoint, const engine::Vec2& windowSize, const engine::Vec2& framebufferSize,
                          const Viewport& viewport);
// The reverse: a point of the game's screen back to window coordinates (where
// a browser test or a tool would put a finger).
engine::Vec2 gameToWindow(const engine::Vec2& gamePoint, const engine::Vec2& windowSize, const engine::Vec2& framebufferSize,
                          const Viewport& viewport);

// A high-density screen's pixels, and what they cost. The canvas's pixels are
// the screen's own up to twice the page's units (a DPR 2 screen is drawn pixel
// for pixel, crisp); past that (phones of DPR 3 and more) the picture is drawn
// at twice the page's units and the browser scales it up, a third of a pixel
// each way that no eye tells at a phone's distance, for less than half the
// pixels. And where there are two or more pixels to a page unit, edges are
// already finer than the eye resolves: no multisampling, which would cost the
// drawing of every pixel several times over.
inline constexpr double kMostBackingPixelRatio = 2.0;
inline double backingPixelRatio(double devicePixelRatio) {
    if (!(devicePixelRatio > 0.0)) return 1.0;  // also not a number
    return devicePixelRatio < kMostBackingPixelRatio ? devicePixelRatio : kMostBackingPixelRatio;
}
inline bool wantsMultisampling(double devicePixelRatio) { return !(devicePixelRatio >= 2.0); }

}  // namespace render

// ScreenFit.cpp: the portrait viewport and the pointer mapping.
#include "render/ScreenFit.h"

#include <algorithm>
#include <cmath>

namespace render {

// Fits the game's viewport into the framebuffer and converts points between window and game
// coordinates. The Viewport made here supplies the offsets both conversions use, so pass them the
// one matching the same framebuffer size. Sizes are raised to at least 1 before the division.
Viewport fitPortrait(int framebufferWidth, int framebufferHeight) {
    Viewport v{0, 0, std::max(framebufferWidth, 1), std::max(framebufferHeight, 1)};
    const float aspect = static_cast<float>(v.width) / static_cast<float>(v.height);
    if (aspect > kWidestAspect) {
        // For 1920 by 1080, 1080 * 9/16 = 607.5 rounds to 608, and x becomes (1920 - 608) / 2 =
        // 656.
        v.width = std::max(1, static_cast<int>(std::lround(static_cast<float>(v.height) * kWidestAspect)));
        v.x = (framebufferWidth - v.width) / 2;
    } else if (aspect < kNarrowestAspect) {
        v.height = std::max(1, static_cast<int>(std::lround(static_cast<float>(v.width) / kNarrowestAspect)));
        v.y = (framebufferHeight - v.height) / 2;
    }
    return v;
}

engine::Vec2 windowToGame(const engine::Vec2& windowPoint, const engine::Vec2& windowSize, const engine::Vec2& framebufferSize,
                          const Viewport& viewport) {
    const engine::Vec2 density(windowSize.x > 0.0f ? framebufferSize.x / windowSize.x : 1.0f,
                               windowSize.y > 0.0f ? framebufferSize.y / windowSize.y : 1.0f);
    const engine::Vec2 pixels = windowPoint * density;
    // Flips y before removing the bar: with height 2800 and viewport y 140, pixel row 140 gives
    // 2520. Nothing is clamped, so points in the left bar get a negative x.
    return {pixels.x - static_cast<float>(viewport.x), framebufferSize.y - pixels.y - static_cast<float>(viewport.y)};
}

engine::Vec2 gameToWindow(const engine::Vec2& gamePoint, const engine::Vec2& windowSize, const engine::Vec2& framebufferSize,
                          const Viewport& viewport) {
    const engine::Vec2 scale(framebufferSize.x > 0.0f ? windowSize.x / framebufferSize.x : 1.0f,
                             framebufferSize.y > 0.0f ? windowSize.y / framebufferSize.y : 1.0f);
    const engine::Vec2 pixels(gamePoint.x + static_cast<float>(viewport.x),
                              framebufferSize.y - gamePoint.y - static_cast<float>(viewport.y));
    return pixels * scale;
}

}  // namespace render

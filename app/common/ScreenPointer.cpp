// ScreenPointer.cpp: fitting the viewport, mapping points into it, and the one-finger rule.
#include "app/common/ScreenPointer.h"

#include "engine/input/Input.h"

namespace raftline {

// Feeds mouse and touch events to the input as one pointer, in viewport pixels. resize must come
// first, as toGame maps points with the sizes and viewport it stores. Mouse calls pass straight
// through, while touch calls go by finger_, set by the first touch down and cleared when that same
// finger lifts.
ScreenPointer::ScreenPointer(engine::Input& input) : input_(input) {}

void ScreenPointer::resize(const engine::Vec2& windowSize, const engine::Vec2& framebufferSize) {
    windowSize_ = windowSize;
    framebufferSize_ = framebufferSize;
    viewport_ = render::fitPortrait(static_cast<int>(framebufferSize.x), static_cast<int>(framebufferSize.y));
    input_.setScreenSize({static_cast<float>(viewport_.width), static_cast<float>(viewport_.height)});
}

engine::Vec2 ScreenPointer::toGame(const engine::Vec2& windowPoint) const {
    return render::windowToGame(windowPoint, windowSize_, framebufferSize_, viewport_);
}

void ScreenPointer::mouseDown(const engine::Vec2& windowPoint) { input_.pushPointerDown(toGame(windowPoint)); }
void ScreenPointer::mouseMove(const engine::Vec2& windowPoint) { input_.pushPointerMove(toGame(windowPoint)); }
void ScreenPointer::mouseUp(const engine::Vec2& windowPoint) { input_.pushPointerUp(toGame(windowPoint)); }

void ScreenPointer::touchDown(FingerId finger, const engine::Vec2& windowPoint) {
    if (finger_) return;
    finger_ = finger;
    input_.pushPointerDown(toGame(windowPoint));
}

void ScreenPointer::touchMove(FingerId finger, const engine::Vec2& windowPoint) {
    if (finger_ == finger) input_.pushPointerMove(toGame(windowPoint));
}

void ScreenPointer::touchUp(FingerId finger, const engine::Vec2& windowPoint) {
    // With no finger held, finger_ is empty and matches no id. Once it is reset, a finger still
    // down does not take over; the next touchDown does.
    if (finger_ != finger) return;
    input_.pushPointerUp(toGame(windowPoint));
    finger_.reset();
}

}  // namespace raftline

// FrontEnd.cpp: events to pointer input, the viewport, and drawing a frame.
#include "app/desktop/FrontEnd.h"

#include "render/ScreenFit.h"

namespace raftline::desktop {

FrontEnd::FrontEnd(GameApp& app, GlWindow& window, render::Renderer& renderer)
    : app_(app), window_(window), renderer_(renderer) {
    refreshLayout();
}

void FrontEnd::refreshLayout() {
    windowSize_ = window_.windowSize();
    framebufferSize_ = window_.framebufferSize();
    viewport_ = render::fitPortrait(static_cast<int>(framebufferSize_.x), static_cast<int>(framebufferSize_.y));
    app_.world().input().setScreenSize({static_cast<float>(viewport_.width), static_cast<float>(viewport_.height)});
}

engine::Vec2 FrontEnd::toGame(float windowX, float windowY) const {
    return render::windowToGame({windowX, windowY}, windowSize_, framebufferSize_, viewport_);
}

engine::Vec2 FrontEnd::fingerToGame(float normalizedX, float normalizedY) const {
    return toGame(normalizedX * windowSize_.x, normalizedY * windowSize_.y);
}

void FrontEnd::handle(const SDL_Event& event) {
    engine::Input& input = app_.world().input();
    switch (event.type) {
        case SDL_QUIT: closed_ = true; break;
        case SDL_WINDOWEVENT:
            if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED || event.window.event == SDL_WINDOWEVENT_RESIZED ||
                event.window.event == SDL_WINDOWEVENT_DISPLAY_CHANGED) {
                refreshLayout();
            }
            break;
        // Touches also arrive as synthesised mouse events; the finger events
        // are the ones used, so a tap is not seen twice.
        case SDL_MOUSEBUTTONDOWN:
            if (event.button.which != SDL_TOUCH_MOUSEID && event.button.button == SDL_BUTTON_LEFT) {
                input.pushPointerDown(toGame(static_cast<float>(event.button.x), static_cast<float>(event.button.y)));
            }
            break;
        case SDL_MOUSEBUTTONUP:
            if (event.button.which != SDL_TOUCH_MOUSEID && event.button.button == SDL_BUTTON_LEFT) {
                input.pushPointerUp(toGame(static_cast<float>(event.button.x), static_cast<float>(event.button.y)));
            }
            break;
        case SDL_MOUSEMOTION:
            if (event.motion.which != SDL_TOUCH_MOUSEID) {
                input.pushPointerMove(toGame(static_cast<float>(event.motion.x), static_cast<float>(event.motion.y)));
            }
            break;
        case SDL_FINGERDOWN:
            if (!finger_) {
                finger_ = event.tfinger.fingerId;
                input.pushPointerDown(fingerToGame(event.tfinger.x, event.tfinger.y));
            }
            break;
        case SDL_FINGERMOTION:
            if (finger_ == event.tfinger.fingerId) input.pushPointerMove(fingerToGame(event.tfinger.x, event.tfinger.y));
            break;
        case SDL_FINGERUP:
            if (finger_ == event.tfinger.fingerId) {
                input.pushPointerUp(fingerToGame(event.tfinger.x, event.tfinger.y));
                finger_.reset();
            }
            break;
        case SDL_TEXTINPUT: input.pushText(event.text.text); break;
        case SDL_KEYDOWN:
            if (event.key.keysym.sym == SDLK_BACKSPACE) input.pushKey(engine::Key::Backspace);
            if (event.key.keysym.sym == SDLK_RETURN || event.key.keysym.sym == SDLK_KP_ENTER) input.pushKey(engine::Key::Enter);
            if (event.key.keysym.sym == SDLK_ESCAPE) input.pushKey(engine::Key::Escape);
            break;
        default: break;
    }
}

bool FrontEnd::frame(float deltaSeconds) {
    SDL_Event event;
    while (SDL_PollEvent(&event)) handle(event);
    if (closed_) return false;
    pacer_.waitForRoom();
    app_.frame(deltaSeconds);
    renderer_.render(app_.world(), viewport_, static_cast<int>(framebufferSize_.x), static_cast<int>(framebufferSize_.y));
    window_.present();
    pacer_.framePresented();
    ++presented_;
    return !app_.finished();
}

}  // namespace raftline::desktop

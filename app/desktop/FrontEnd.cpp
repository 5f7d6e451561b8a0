// FrontEnd.cpp: SDL events to the screen pointer and the input, and drawing a frame.
#include "app/desktop/FrontEnd.h"
#include "app/desktop/SdlLibrary.h"

namespace raftline::desktop {

// Turns SDL events into pointer, text and key input, steps the game and puts its picture in the
// window. frame() drains the event queue through handle() first, so a step sees the input that
// arrived before it; it then steps the game directly while the window is hidden, or hands the step
// to frame_.run with itself as the screen to call back. The pointer holds the window and
// framebuffer sizes that finger mapping and draw() read, so refreshLayout() runs at construction
// and again after a size change, before later events are mapped.
FrontEnd::FrontEnd(GameApp& app, GlWindow& window, render::GlesRenderer& renderer)
    : app_(app), window_(window), renderer_(renderer), pointer_(app.world().input()) {
    refreshLayout();
}

void FrontEnd::refreshLayout() { pointer_.resize(window_.windowSize(), window_.framebufferSize()); }

// A finger at x 0.5 in a window 540 wide gives 270, the same units as mouse positions, so both can
// feed one pointer.
engine::Vec2 FrontEnd::fingerInWindow(const SDL_TouchFingerEvent& finger) const {
    return {finger.x * pointer_.windowSize().x, finger.y * pointer_.windowSize().y};
}

void FrontEnd::handle(const SDL_Event& event) {
    engine::Input& input = app_.world().input();
    // This first switch only tells the pacing that something happened; the second acts on it.
    // Mouse events synthesised from touches count here although they are dropped below.
    switch (event.type) {
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
        case SDL_MOUSEMOTION:
        case SDL_MOUSEWHEEL:
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP:
        case SDL_KEYDOWN:
        case SDL_KEYUP:
        case SDL_TEXTINPUT: frame_.noteInput(); break;
        case SDL_WINDOWEVENT: frame_.drawNext(); break;
        default: break;
    }
    const auto at = [](int x, int y) { return engine::Vec2(static_cast<float>(x), static_cast<float>(y)); };
    switch (event.type) {
        case SDL_QUIT: closed_ = true; break;
        case SDL_WINDOWEVENT:
            // A move to another display can change the pixel density while the window size stays
            // the same. Running twice for one resize does no harm, as the sizes are simply read
            // again.
            if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED || event.window.event == SDL_WINDOWEVENT_RESIZED ||
                event.window.event == SDL_WINDOWEVENT_DISPLAY_CHANGED) {
                refreshLayout();
            }
            break;
        // Touches also arrive as synthesised mouse events; the finger events
        // are the ones used, so a tap is not seen twice.
        case SDL_MOUSEBUTTONDOWN:
            if (event.button.which != SDL_TOUCH_MOUSEID && event.button.button == SDL_BUTTON_LEFT) {
                pointer_.mouseDown(at(event.button.x, event.button.y));
            }
            break;
        case SDL_MOUSEBUTTONUP:
            if (event.button.which != SDL_TOUCH_MOUSEID && event.button.button == SDL_BUTTON_LEFT) {
                pointer_.mouseUp(at(event.button.x, event.button.y));
            }
            break;
        case SDL_MOUSEMOTION:
            if (event.motion.which != SDL_TOUCH_MOUSEID) pointer_.mouseMove(at(event.motion.x, event.motion.y));
            break;
        case SDL_FINGERDOWN: pointer_.touchDown(event.tfinger.fingerId, fingerInWindow(event.tfinger)); break;
        case SDL_FINGERMOTION: pointer_.touchMove(event.tfinger.fingerId, fingerInWindow(event.tfinger)); break;
        case SDL_FINGERUP: pointer_.touchUp(event.tfinger.fingerId, fingerInWindow(event.tfinger)); break;
        case SDL_MOUSEWHEEL: {
            // A touchpad turns it by fractions; a flipped wheel reports the other way round.
            const float notches = event.wheel.preciseY * (event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0f : 1.0f);
            // A purely horizontal scroll has no vertical part and pushes nothing. On a flipped
            // wheel 0.25 becomes -0.25.
            if (notches != 0.0f) input.pushWheel(notches);
            break;
        }
        case SDL_TEXTINPUT: input.pushText(event.text.text); break;
        case SDL_KEYDOWN:
            // Repeats are not filtered out, so a held Backspace keeps deleting. Typed characters
            // come through SDL_TEXTINPUT instead.
            if (event.key.keysym.sym == SDLK_BACKSPACE) input.pushKey(engine::Key::Backspace);
            if (event.key.keysym.sym == SDLK_RETURN || event.key.keysym.sym == SDLK_KP_ENTER) input.pushKey(engine::Key::Enter);
            if (event.key.keysym.sym == SDLK_ESCAPE) input.pushKey(engine::Key::Escape);
            break;
        default: break;
    }
}

bool FrontEnd::frame(float deltaSeconds) {
    SDL_Event event;
    while (sdl().SDL_PollEvent(&event)) handle(event);
    // Tested once the queue is empty, so a quit ends the loop without another game step.
    if (closed_) return false;
    if (!window_.visible()) {
        // The game goes on; drawing what nobody sees would only heat the machine.
        app_.frame(deltaSeconds);
        // This path bypasses frame_.run, so a draw is requested for when the window shows again,
        // even if the game is at rest by then.
        frame_.drawNext();
        return !app_.finished();
    }
    pacer_.waitForRoom();
    // Advanced before the call, so run() gets a time that includes this step; time spent hidden is
    // not added.
    clock_ += deltaSeconds;
    frame_.run(app_, deltaSeconds, clock_, *this);
    return !app_.finished();
}

// Sizes are in framebuffer pixels, not window units. The frame is presented and counted whatever
// the result, which only says whether the renderer drew the scene.
bool FrontEnd::draw(engine::World& world) {
    const engine::Vec2 framebuffer = pointer_.framebufferSize();
    renderer_.render(world, pointer_.viewport(), static_cast<int>(framebuffer.x), static_cast<int>(framebuffer.y));
    window_.present();
    pacer_.framePresented();
    ++presented_;
    return renderer_.stats().drewScene;
}

void FrontEnd::observe(engine::World& world) { renderer_.observe(world); }

}  // namespace raftline::desktop

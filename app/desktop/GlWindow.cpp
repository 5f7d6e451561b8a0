// GlWindow.cpp: context attributes, creation and teardown.
#include "app/desktop/GlWindow.h"
#include "app/desktop/SdlLibrary.h"

#include <SDL.h>

namespace raftline::desktop {

// Opens an SDL window with an OpenGL ES 3.0 context and owns both until destruction. open() goes
// from attributes to window, context, stencil check and swap interval; a failure on the way
// releases what was already made and leaves the reason in `error`, so a GlWindow only exists with
// both handles set. The other methods query or swap through those handles, while
// useOffscreenVideo() touches only SDL's driver choice.
std::unique_ptr<GlWindow> GlWindow::open(const WindowRequest& request, std::string& error) {
    // The attributes are SDL's global state, read when the window and context are created, so they
    // are cleared and set before either.
    sdl().SDL_GL_ResetAttributes();
    sdl().SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    sdl().SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    sdl().SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    sdl().SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    sdl().SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    sdl().SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    sdl().SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    sdl().SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
    sdl().SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
    if (request.resizable) flags |= SDL_WINDOW_RESIZABLE;
    SDL_Window* window = sdl().SDL_CreateWindow(request.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                                request.width, request.height, flags);
    if (!window) {
        error = std::string("cannot open a window: ") + sdl().SDL_GetError();
        return nullptr;
    }
    SDL_GLContext context = sdl().SDL_GL_CreateContext(window);
    if (!context) {
        // The message is copied before the window is destroyed, since a later SDL call could
        // replace it.
        error = std::string("cannot create an OpenGL ES 3.0 context: ") + sdl().SDL_GetError();
        sdl().SDL_DestroyWindow(window);
        return nullptr;
    }
    // The sizes asked for are requests, so the granted one is read back. If the query fails, the 0
    // stays and the check below refuses the context.
    int stencil = 0;
    sdl().SDL_GL_GetAttribute(SDL_GL_STENCIL_SIZE, &stencil);
    if (stencil < 8) {
        error = "the OpenGL ES context has no 8-bit stencil buffer (interface masks need one)";
        sdl().SDL_GL_DeleteContext(context);
        sdl().SDL_DestroyWindow(window);
        return nullptr;
    }
    // With vsync the swap waits for the display; without it (or where the driver
    // refuses it) the front end holds the frame rate by the clock.
    if (!request.vsync || sdl().SDL_GL_SetSwapInterval(1) != 0) sdl().SDL_GL_SetSwapInterval(0);
    // The constructor is private, so std::make_unique could not call it. From here the object owns
    // both handles.
    return std::unique_ptr<GlWindow>(new GlWindow(window, context));
}

GlWindow::~GlWindow() {
    // The context goes first, while the window it was created for still exists.
    if (context_) sdl().SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context_));
    if (window_) sdl().SDL_DestroyWindow(window_);
}

engine::Vec2 GlWindow::windowSize() const {
    int w = 0, h = 0;
    sdl().SDL_GetWindowSize(window_, &w, &h);
    return {static_cast<float>(w), static_cast<float>(h)};
}

engine::Vec2 GlWindow::framebufferSize() const {
    int w = 0, h = 0;
    // On a screen with two pixels per unit, a 540 by 960 window gives 1080 by 1920 here.
    sdl().SDL_GL_GetDrawableSize(window_, &w, &h);
    return {static_cast<float>(w), static_cast<float>(h)};
}

void GlWindow::present() { sdl().SDL_GL_SwapWindow(window_); }

int GlWindow::refreshRate() const {
    SDL_DisplayMode mode{};
    if (sdl().SDL_GetWindowDisplayMode(window_, &mode) != 0) return 0;
    return mode.refresh_rate;
}

// Either flag is enough to count as not visible; a window merely covered by another still counts
// as visible.
bool GlWindow::visible() const { return (sdl().SDL_GetWindowFlags(window_) & (SDL_WINDOW_HIDDEN | SDL_WINDOW_MINIMIZED)) == 0; }

void useOffscreenVideo() {
    // The environment as well as the hint, so that anything SDL starts sees it too.
    sdl().SDL_setenv("SDL_VIDEODRIVER", "offscreen", 1);
    // An environment variable outranks a hint of normal priority, which is why the call above
    // overwrites any driver already set there.
    sdl().SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
}

}  // namespace raftline::desktop

// Screenshot.cpp: the offscreen run, stepped on the fixed clock.
#include "app/desktop/Screenshot.h"
#include "app/desktop/SdlLibrary.h"

#include "app/common/GameApp.h"
#include "app/common/ScreenPointer.h"
#include "app/desktop/GlWindow.h"
#include "app/desktop/Png.h"
#include "render/gles/GlesRenderer.h"

#include <SDL.h>

#include <cmath>
#include <cstdio>

namespace raftline::desktop {

namespace {

int fail(const std::string& message) {
    std::fprintf(stderr, "raftline: screenshot: %s\n", message.c_str());
    return 1;
}

}  // namespace

int runScreenshot(const Options& options, engine::Platform& platform) {
    std::string unavailable;
    if (!sdlAvailable(unavailable)) return fail(unavailable);
    useOffscreenVideo();
    if (sdl().SDL_Init(SDL_INIT_VIDEO) != 0) return fail(std::string("no offscreen video: ") + sdl().SDL_GetError());
    std::string error;
    int status = 0;
    {
        std::unique_ptr<GlWindow> window = GlWindow::open({options.width, options.height, false, "Raftline"}, error);
        if (!window) {
            sdl().SDL_Quit();
            return fail(error);
        }
        render::GlesRenderer renderer;
        if (!renderer.init(error)) {
            window.reset();
            sdl().SDL_Quit();
            return fail(error);
        }
        GameApp app(options, platform);
        const engine::Vec2 framebuffer = window->framebufferSize();
        ScreenPointer screen(app.world().input());
        screen.resize(window->windowSize(), framebuffer);
        const render::Viewport viewport = screen.viewport();
        if (!app.init(error)) {
            status = fail(error);
        } else {
            // The moment asked for is the only stop: a run that would end
            // earlier (autoplay done with its levels) goes on untouched, so the
            // picture is of that moment and not silently of an earlier one.
            const auto steps = static_cast<long long>(std::llround(options.screenshotAt / GameApp::kFixedStep));
            for (long long i = 0; i < steps && !app.refusal(); ++i) {
                app.frame(GameApp::kFixedStep);
                // Frames between are walked, not drawn, so animations know when their states began.
                if (i + 1 < steps) renderer.observe(app.world());
            }
            const render::Viewport all{0, 0, static_cast<int>(framebuffer.x), static_cast<int>(framebuffer.y)};
            if (app.refusal()) {
                status = 1;  // a level refused as it started has said why; it gets no picture
            } else {
                renderer.render(app.world(), viewport, static_cast<int>(framebuffer.x), static_cast<int>(framebuffer.y));
                if (!writePng(options.screenshot, all.width, all.height, render::GlesRenderer::readPixels(all), error)) {
                    status = fail(error);
                }
            }
        }
    }
    sdl().SDL_Quit();
    return status;
}

}  // namespace raftline::desktop

// main.cpp: the browser front end: reads the page's options, makes the WebGL2 context and hands the loop to the browser.
#include "app/common/GameApp.h"
#include "app/common/QueryOptions.h"
#include "app/web/WebFrontEnd.h"
#include "app/web/WebPlatform.h"
#include "render/ScreenFit.h"
#include "render/gles/GlesRenderer.h"

#include <emscripten.h>
#include <emscripten/html5.h>

#include <cstdlib>
#include <memory>
#include <string>

namespace {

constexpr const char* kCanvas = "#canvas";

// Everything lives for the page's lifetime: the browser calls back into it.
std::unique_ptr<raftline::web::WebPlatform> platform;
std::unique_ptr<raftline::GameApp> app;
std::unique_ptr<render::GlesRenderer> renderer;
std::unique_ptr<raftline::web::WebFrontEnd> frontEnd;
std::string lastState;

EM_JS(char*, pageQuery, (), {
    const query = window.location.search || "";
    const size = lengthBytesUTF8(query) + 1;
    const text = _malloc(size);
    stringToUTF8(query, text, size);
    return text;
});

// The page says in one sentence that the game could not start, in place of
// its loading indicator (`kind` picks the sentence: "webgl2" or "fault"); the
// reason goes to the console.
void fail(const char* kind, const std::string& why) {
    platform->log(engine::LogLevel::Error, why);
    EM_ASM({ if (Module.onFailure) Module.onFailure(UTF8ToString($0)); }, kind);
}

EM_BOOL animationFrame(double now, void*) {
    frontEnd->frame(now);
    return EM_TRUE;
}

}  // namespace

// How many frames the game has drawn: raftline.framesDrawn() on the page.
extern "C" EMSCRIPTEN_KEEPALIVE long raftline_frames_drawn() { return frontEnd ? frontEnd->framesDrawn() : 0; }

// The read-only hook behind raftline.state() on the page.
extern "C" EMSCRIPTEN_KEEPALIVE const char* raftline_state() {
    lastState = frontEnd ? frontEnd->stateJson() : std::string(R"({"scene":"","result":"loading"})");
    return lastState.c_str();
}

int main() {
    platform = std::make_unique<raftline::web::WebPlatform>();
    raftline::Options options;
    char* query = pageQuery();
    for (const std::string& warning : raftline::parseQueryOptions(query, options)) {
        platform->log(engine::LogLevel::Warning, warning);
    }
    std::free(query);

    EmscriptenWebGLContextAttributes attributes;
    emscripten_webgl_init_context_attributes(&attributes);
    attributes.majorVersion = 2;
    attributes.minorVersion = 0;
    attributes.alpha = EM_FALSE;
    attributes.depth = EM_TRUE;
    attributes.stencil = EM_TRUE;  // the interface's masks need it
    // Decided once: a context keeps the attributes it was made with.
    attributes.antialias = render::wantsMultisampling(emscripten_get_device_pixel_ratio()) ? EM_TRUE : EM_FALSE;
    attributes.powerPreference = EM_WEBGL_POWER_PREFERENCE_LOW_POWER;
    // page.js has made the context already, with these same attributes, while the module downloaded.
    const EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context = emscripten_webgl_create_context(kCanvas, &attributes);
    if (context <= 0 || emscripten_webgl_make_context_current(context) != EMSCRIPTEN_RESULT_SUCCESS) {
        fail("webgl2", "this browser offers no WebGL2");
        return 1;
    }

    // The shaders compile in the browser's GPU process while the game reads its scenes.
    renderer = std::make_unique<render::GlesRenderer>();
    renderer->startCompiling();
    std::string error;
    app = std::make_unique<raftline::GameApp>(options, *platform);
    if (!app->init(error)) {
        fail("fault", error);
        return 1;
    }
    if (!renderer->init(error)) {
        fail("fault", error);
        return 1;
    }
    frontEnd = std::make_unique<raftline::web::WebFrontEnd>(*app, *renderer, kCanvas);
    // The first frame now, not at the next display refresh: the page shows it one refresh sooner.
    frontEnd->frame(emscripten_get_now());
    emscripten_request_animation_frame_loop(animationFrame, nullptr);
    return 0;
}

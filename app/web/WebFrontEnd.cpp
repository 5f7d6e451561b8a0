// WebFrontEnd.cpp: the page's events to the pointer, the canvas fit, and drawing a frame.
#include "app/web/WebFrontEnd.h"

#include "app/common/StateReport.h"
#include "engine/input/Input.h"
#include "engine/platform/Platform.h"
#include "render/ScreenFit.h"

#include <emscripten.h>
#include <emscripten/html5.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <string_view>

namespace raftline::web {

namespace {

// More than the scenes before the level take, and few enough that a scene
// without a camera of its own never holds up an animation frame.
constexpr int kMostLoadingSteps = 4;

// The canvas fills the page from its top left corner, so a client point is a
// canvas point.
engine::Vec2 clientPoint(long x, long y) { return {static_cast<float>(x), static_cast<float>(y)}; }

EM_BOOL onMouse(int type, const EmscriptenMouseEvent* event, void* user) {
    auto* frontEnd = static_cast<WebFrontEnd*>(user);
    frontEnd->noteInput();
    auto& pointer = frontEnd->pointer();
    const engine::Vec2 point = clientPoint(event->clientX, event->clientY);
    switch (type) {
        case EMSCRIPTEN_EVENT_MOUSEDOWN:
            // A press nobody could aim (no picture) is dropped; releases and moves still count.
            if (event->button == 0 && !frontEnd->standingStill()) pointer.mouseDown(point);
            break;
        case EMSCRIPTEN_EVENT_MOUSEUP:
            if (event->button == 0) pointer.mouseUp(point);
            break;
        case EMSCRIPTEN_EVENT_MOUSEMOVE: pointer.mouseMove(point); break;
        default: return EM_FALSE;
    }
    return EM_TRUE;
}

// Taking the touch (EM_TRUE prevents its default) also stops the browser from
// sending the mouse events it would make of it, so a tap is seen once, and
// keeps the page from scrolling or zooming under a finger.
EM_BOOL onTouch(int type, const EmscriptenTouchEvent* event, void* user) {
    auto* frontEnd = static_cast<WebFrontEnd*>(user);
    frontEnd->noteInput();
    auto& pointer = frontEnd->pointer();
    for (int i = 0; i < event->numTouches; ++i) {
        const EmscriptenTouchPoint& touch = event->touches[i];
        if (!touch.isChanged) continue;
        const engine::Vec2 point = clientPoint(touch.clientX, touch.clientY);
        switch (type) {
            case EMSCRIPTEN_EVENT_TOUCHSTART:
                if (!frontEnd->standingStill()) pointer.touchDown(touch.identifier, point);
                break;
            case EMSCRIPTEN_EVENT_TOUCHMOVE: pointer.touchMove(touch.identifier, point); break;
            case EMSCRIPTEN_EVENT_TOUCHEND:
            case EMSCRIPTEN_EVENT_TOUCHCANCEL: pointer.touchUp(touch.identifier, point); break;
            default: break;
        }
    }
    return EM_TRUE;
}

// A wheel notch scrolls a browser by about 100 pixels (deltaMode 0) or 3 lines
// (1); its deltaY is positive towards the player, the other way from a notch
// turned away. Taking it keeps the page itself from scrolling.
EM_BOOL onWheel(int, const EmscriptenWheelEvent* event, void* user) {
    static_cast<WebFrontEnd*>(user)->noteInput();
    engine::Input& input = static_cast<WebFrontEnd*>(user)->app().world().input();
    const double perNotch = event->deltaMode == DOM_DELTA_PIXEL ? 100.0 : event->deltaMode == DOM_DELTA_LINE ? 3.0 : 1.0;
    const float notches = static_cast<float>(-event->deltaY / perNotch);
    if (notches != 0.0f) input.pushWheel(notches);
    return EM_TRUE;
}

// Typing reaches the developer menu's level field.
EM_BOOL onKey(int type, const EmscriptenKeyboardEvent* event, void* user) {
    static_cast<WebFrontEnd*>(user)->noteInput();
    engine::Input& input = static_cast<WebFrontEnd*>(user)->app().world().input();
    const std::string_view key = event->key;
    if (type == EMSCRIPTEN_EVENT_KEYDOWN) {
        if (key == "Backspace") input.pushKey(engine::Key::Backspace);
        else if (key == "Enter") input.pushKey(engine::Key::Enter);
        else if (key == "Escape") input.pushKey(engine::Key::Escape);
        else if (!key.empty() && key.size() <= 4 && static_cast<unsigned char>(key[0]) >= 0x20 && !event->ctrlKey &&
                 !event->metaKey && !event->altKey) {
            // A printable key names itself in one UTF-8 character; "Shift" and the like are longer.
            input.pushText(key);
        }
    }
    return EM_FALSE;
}

EM_BOOL onVisibility(int, const EmscriptenVisibilityChangeEvent* event, void* user) {
    static_cast<WebFrontEnd*>(user)->setHidden(event->hidden != 0);
    return EM_FALSE;
}

// Returning EM_TRUE prevents the default, which tells the browser the page
// will make its GL objects again: without it a lost context never comes back.
EM_BOOL onContextLost(int, const void*, void* user) {
    static_cast<WebFrontEnd*>(user)->contextLost();
    return EM_TRUE;
}

EM_BOOL onContextRestored(int, const void*, void* user) {
    static_cast<WebFrontEnd*>(user)->contextRestored();
    return EM_TRUE;
}

// A right click is no tap (only the main button is one), and the browser's
// menu would open over the game: the page keeps it shut on the canvas.
EM_JS(void, keepContextMenuShut, (const char* canvas), {
    var target = document.querySelector(UTF8ToString(canvas));
    if (target) target.addEventListener('contextmenu', function(e) { e.preventDefault(); });
});

}  // namespace

WebFrontEnd::WebFrontEnd(GameApp& app, render::GlesRenderer& renderer, std::string canvasSelector)
    : app_(app), renderer_(renderer), canvas_(std::move(canvasSelector)), pointer_(app.world().input()) {
    const char* canvas = canvas_.c_str();
    emscripten_set_mousedown_callback(canvas, this, EM_TRUE, onMouse);
    emscripten_set_mouseup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_TRUE, onMouse);
    emscripten_set_mousemove_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_TRUE, onMouse);
    emscripten_set_touchstart_callback(canvas, this, EM_TRUE, onTouch);
    emscripten_set_touchmove_callback(canvas, this, EM_TRUE, onTouch);
    emscripten_set_touchend_callback(canvas, this, EM_TRUE, onTouch);
    emscripten_set_touchcancel_callback(canvas, this, EM_TRUE, onTouch);
    emscripten_set_wheel_callback(canvas, this, EM_TRUE, onWheel);
    emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_TRUE, onKey);
    emscripten_set_visibilitychange_callback(this, EM_TRUE, onVisibility);
    emscripten_set_webglcontextlost_callback(canvas, this, EM_TRUE, onContextLost);
    emscripten_set_webglcontextrestored_callback(canvas, this, EM_TRUE, onContextRestored);
    // The scenes before the level (start-up, boot) have no camera, so a frame
    // of theirs would show only a clear: until the level is on screen they are
    // stepped back to back within one animation frame, and the level is drawn frames sooner.
    frame_.setStepsBeforeTheScene(kMostLoadingSteps);
    keepContextMenuShut(canvas);
    fitCanvas();
}

WebFrontEnd::~WebFrontEnd() { emscripten_html5_remove_all_event_listeners(); }

void WebFrontEnd::setHidden(bool hidden) {
    hidden_ = hidden;
    resumeClock();
}

void WebFrontEnd::resumeClock() {
    // Coming back, the first frame starts the clock again instead of counting the time away.
    lastFrameMilliseconds_ = -1.0;
    frame_.drawNext();
}

void WebFrontEnd::contextLost() {
    contextLost_ = true;
    renderer_.contextLost();
    app_.platform().log(engine::LogLevel::Warning, "the WebGL context was lost; the level stands still until it is back");
}

void WebFrontEnd::contextRestored() {
    std::string error;
    if (!renderer_.restore(error)) {
        app_.platform().log(engine::LogLevel::Error, "the WebGL context came back, but the renderer could not: " + error);
        EM_ASM({ if (Module.onFailure) Module.onFailure("picture"); });
        return;
    }
    contextLost_ = false;
    resumeClock();
}

void WebFrontEnd::fitCanvas() {
    double cssWidth = 0.0, cssHeight = 0.0;
    emscripten_get_element_css_size(canvas_.c_str(), &cssWidth, &cssHeight);
    const double density = render::backingPixelRatio(emscripten_get_device_pixel_ratio());
    const int width = std::max(1, static_cast<int>(std::lround(cssWidth * density)));
    const int height = std::max(1, static_cast<int>(std::lround(cssHeight * density)));
    const engine::Vec2 window(static_cast<float>(cssWidth), static_cast<float>(cssHeight));
    const engine::Vec2 framebuffer(static_cast<float>(width), static_cast<float>(height));
    if (framebuffer == pointer_.framebufferSize() && window == pointer_.windowSize()) return;
    emscripten_set_canvas_element_size(canvas_.c_str(), width, height);
    pointer_.resize(window, framebuffer);
    // A resized canvas has lost its picture.
    frame_.drawNext();
}

void WebFrontEnd::frame(double nowMilliseconds) {
    if (standingStill()) return;
    fitCanvas();
    // An animation frame's time stamp is when its frame began, which may come
    // before the moment of a frame drawn outside one (the first): no time runs backwards.
    const float delta = lastFrameMilliseconds_ < 0.0
                            ? GameApp::kFixedStep
                            : static_cast<float>(std::max(0.0, nowMilliseconds - lastFrameMilliseconds_) / 1000.0);
    lastFrameMilliseconds_ = nowMilliseconds;
    frame_.run(app_, delta, nowMilliseconds / 1000.0, *this);
}

bool WebFrontEnd::draw(engine::World& world) {
    const engine::Vec2& framebuffer = pointer_.framebufferSize();
    renderer_.render(world, pointer_.viewport(), static_cast<int>(framebuffer.x), static_cast<int>(framebuffer.y));
    const bool drewScene = renderer_.stats().drewScene;
    ++framesDrawn_;
    if (!firstFrameShown_ && drewScene) {
        firstFrameShown_ = true;
        EM_ASM({ if (Module.onFirstFrame) Module.onFirstFrame(); });
    }
    return drewScene;
}

void WebFrontEnd::observe(engine::World& world) { renderer_.observe(world); }

std::string WebFrontEnd::stateJson() {
    const auto toPage = [this](const engine::Vec2& gamePoint) {
        return render::gameToWindow(gamePoint, pointer_.windowSize(), pointer_.framebufferSize(), pointer_.viewport());
    };
    return reportState(app_.world(), toPage).dump();
}

}  // namespace raftline::web

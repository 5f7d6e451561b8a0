// RenderSupport.h: an offscreen GL ES context, framebuffers to draw into, pixel probes and small scenes built in code (tests).
#pragma once

#include "app/common/GameApp.h"
#include "app/desktop/GlWindow.h"
#include "engine/core/World.h"
#include "engine/motion/MotionComponents.h"
#include "engine/physics/PhysicsComponents.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/RenderComponents.h"
#include "engine/render/Renderer.h"
#include "engine/scene/SceneLibrary.h"
#include "engine/services/ServiceComponents.h"
#include "engine/ui/UiComponents.h"
#include "render/gles/Gl.h"
#include "render/gles/GlesRenderer.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace render_testing {

// One context for the whole test binary, on SDL's offscreen driver (a real
// GL ES context through EGL, no display). Tests draw into framebuffer objects
// of their own size, so the window's size never matters.
class GlContext {
public:
    // The context, or nullptr with the reason in `why`.
    static GlContext* get(std::string& why) {
        static GlContext context;
        why = context.why_;
        return context.window_ ? &context : nullptr;
    }
    raftline::desktop::GlWindow& window() { return *window_; }

private:
    GlContext() {
        raftline::desktop::useOffscreenVideo();
        if (SDL_Init(SDL_INIT_VIDEO) != 0) {
            why_ = std::string("no offscreen video driver: ") + SDL_GetError();
            return;
        }
        window_ = raftline::desktop::GlWindow::open({64, 64, false, "raftline tests"}, why_);
    }
    std::unique_ptr<raftline::desktop::GlWindow> window_;
    std::string why_;
};

#define RAFTLINE_REQUIRE_GL()                                                        \
    do {                                                                             \
        std::string whyNoGl;                                                         \
        if (!::render_testing::GlContext::get(whyNoGl)) {                            \
            GTEST_SKIP() << "no OpenGL ES 3.0 context on this machine: " << whyNoGl; \
        }                                                                            \
    } while (false)

struct Rgb {
    int r = 0;
    int g = 0;
    int b = 0;

    float luma() const { return (0.299f * r + 0.587f * g + 0.114f * b) / 255.0f; }
    int distance(const Rgb& o) const { return std::max({std::abs(r - o.r), std::abs(g - o.g), std::abs(b - o.b)}); }
    static Rgb of(const engine::Color& c) {
        return {static_cast<int>(std::lround(c.r * 255.0f)), static_cast<int>(std::lround(c.g * 255.0f)),
                static_cast<int>(std::lround(c.b * 255.0f))};
    }
};

inline std::ostream& operator<<(std::ostream& out, const Rgb& c) {
    return out << "rgb(" << c.r << ", " << c.g << ", " << c.b << ")";
}

// A framebuffer with colour, depth and stencil, bound while alive.
class Target {
public:
    Target(int width, int height) : width_(width), height_(height) {
        glGenFramebuffers(1, &fbo_);
        glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
        glGenRenderbuffers(2, buffers_);
        glBindRenderbuffer(GL_RENDERBUFFER, buffers_[0]);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, buffers_[0]);
        glBindRenderbuffer(GL_RENDERBUFFER, buffers_[1]);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, width, height);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, buffers_[1]);
        complete_ = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    }
    Target(const Target&) = delete;
    Target& operator=(const Target&) = delete;
    ~Target() {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glDeleteRenderbuffers(2, buffers_);
        glDeleteFramebuffers(1, &fbo_);
    }

    bool complete() const { return complete_; }
    int width() const { return width_; }
    int height() const { return height_; }

    // Reads the whole picture back (after drawing).
    void capture() { pixels_ = render::GlesRenderer::readPixels({0, 0, width_, height_}); }
    // A pixel of the captured picture, origin bottom left (the game's screen convention).
    Rgb at(int x, int y) const {
        x = std::clamp(x, 0, width_ - 1);
        y = std::clamp(y, 0, height_ - 1);
        const std::size_t i = (static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) + static_cast<std::size_t>(x)) * 4;
        return {pixels_[i], pixels_[i + 1], pixels_[i + 2]};
    }
    Rgb at(const engine::Vec2& p) const { return at(static_cast<int>(p.x), static_cast<int>(p.y)); }

private:
    int width_;
    int height_;
    GLuint fbo_ = 0;
    GLuint buffers_[2] = {0, 0};
    bool complete_ = false;
    std::vector<std::uint8_t> pixels_;
};

// A world with one empty scene, for scenes built in code.
class FixtureWorld {
public:
    explicit FixtureWorld(engine::Vec2 screen = {540.0f, 960.0f}) {
        world.setSceneList({{"Fixture", [](engine::World&, engine::Scene&, std::string&) { return true; }}});
        world.loadSceneNow(0);
        world.input().setScreenSize(screen);
    }

    // The game's own view: looking down on the water at 54 degrees.
    engine::Camera& addCamera(const engine::Vec3& position = {0.0f, 30.5f, -20.0f}, float pitch = 54.0f, float fov = 32.0f) {
        engine::GameObject& o = world.createObject("Main Camera");
        o.setTag("MainCamera");
        o.transform().setPosition(position);
        o.transform().setEulerAngles({pitch, 0.0f, 0.0f});
        engine::Camera& camera = o.addComponent<engine::Camera>();
        camera.setFieldOfView(fov);
        camera.setFarClipPlane(200.0f);
        return camera;
    }

    engine::MeshRenderer& addBox(const std::string& name, const engine::Vec3& position, const engine::Vec3& size,
                                 const engine::Color& color, float rounding = 0.18f, engine::GameObject* parent = nullptr) {
        engine::GameObject& o = world.createObject(name, parent);
        o.transform().setPosition(position);
        o.addComponent<engine::MeshFilter>().setShape("roundedBox", size, rounding, 2.0f, 8);
        engine::MeshRenderer& r = o.addComponent<engine::MeshRenderer>();
        r.material().setColor(color);
        return r;
    }

    engine::MeshRenderer& addWater(const engine::Color& color = {0.23f, 0.65f, 0.8f, 1.0f}) {
        engine::MeshRenderer& r = addBox("Water", {0.0f, -0.3f, 4.0f}, {60.0f, 0.2f, 60.0f}, color, 0.0f);
        r.material().setFloat("_WaveHeight", 0.0f);
        return r;
    }

    engine::Vec2 screenPoint(const engine::Vec3& world) const {
        return engine::Vec2(engine::Camera::main(this->world)->worldToScreenPoint(world));
    }

    engine::World world;
};

// A world built from scene data, the way the game builds its scenes: for
// settings only scene files can make (a text's alignment).
class DataWorld {
public:
    explicit DataWorld(const std::string& objectsJson, engine::Vec2 screen = {540.0f, 960.0f}) {
        // The engine's components: a fixture is no level, which the game's own rules would refuse.
        engine::registerMotionComponents(registry);
        engine::registerPhysicsComponents(registry);
        engine::registerRenderComponents(registry);
        engine::registerUiComponents(registry);
        engine::registerServiceComponents(registry);
        const std::vector<engine::DataFile> files = {
            {"build.json", R"({"scenes": ["Fixture"]})"},
            {"Fixture.scene.json", R"({"scene": "Fixture", "objects": )" + objectsJson + "}"}};
        std::string error;
        loaded = library.load(files, error);
        EXPECT_TRUE(loaded) << error;
        world.input().setScreenSize(screen);
        world.setSceneList(library.sceneList());
        if (loaded) loaded = world.loadSceneNow(0);
    }

    engine::ComponentRegistry registry;
    engine::SceneLibrary library{registry};
    engine::World world;
    bool loaded = false;
};

}  // namespace render_testing

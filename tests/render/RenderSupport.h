// RenderSupport.h: an offscreen GL ES context, framebuffers to draw into, pixel probes and small scenes built in code (tests).
#pragma once

#include "app/common/GameApp.h"
#include "app/desktop/GlWindow.h"
#include "engine/world/RunningWorld.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/Renderer.h"
#include "engine/scene/SceneLibrary.h"
#include "render/gles/Gl.h"
#include "render/gles/GlesRenderer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace render_testing {

// One context for the whole test binary, on SDL's offscreen driver (a real
// GL ES context through EGL, no display). Tests draw into framebuffer objects
// of their own size, so the window's size never matters.
class GlContext {
public:
    // The context, or nullptr with the reason in `why`.
    static GlContext* get(std::string& why);
    raftline::desktop::GlWindow& window() { return *window_; }

private:
    GlContext();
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
    static Rgb of(const engine::Color& c);
};

std::ostream& operator<<(std::ostream& out, const Rgb& c);

// A framebuffer with colour, depth and stencil, bound while alive.
class Target {
public:
    Target(int width, int height);
    Target(const Target&) = delete;
    Target& operator=(const Target&) = delete;
    ~Target();

    bool complete() const { return complete_; }
    int width() const { return width_; }
    int height() const { return height_; }

    // Reads the whole picture back (after drawing).
    void capture();
    // A pixel of the captured picture, origin bottom left (the game's screen convention).
    Rgb at(int x, int y) const;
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
    explicit FixtureWorld(engine::Vec2 screen = {540.0f, 960.0f});

    // The game's own view: looking down on the water at 54 degrees.
    engine::Camera& addCamera(const engine::Vec3& position = {0.0f, 30.5f, -20.0f}, float pitch = 54.0f, float fov = 32.0f);
    engine::MeshRenderer& addBox(const std::string& name, const engine::Vec3& position, const engine::Vec3& size,
                                 const engine::Color& color, float rounding = 0.18f, engine::GameObject* parent = nullptr);
    engine::MeshRenderer& addWater(const engine::Color& color = {0.23f, 0.65f, 0.8f, 1.0f});
    engine::Vec2 screenPoint(const engine::Vec3& world) const;

    engine::RunningWorld world;
};

// A world built from scene data, the way the game builds its scenes: for
// settings only scene files can make (a text's alignment).
class DataWorld {
public:
    explicit DataWorld(const std::string& objectsJson, engine::Vec2 screen = {540.0f, 960.0f});

    engine::ComponentRegistry registry;
    engine::SceneLibrary library{registry};
    engine::RunningWorld world;
    bool loaded = false;
};

}  // namespace render_testing

// RenderSupport.cpp: the offscreen context, the framebuffer's storage and read-back, and the scenes built in code (tests).
#include "tests/render/RenderSupport.h"

#include "engine/core/GameObject.h"
#include "engine/input/Input.h"
#include "engine/motion/MotionComponents.h"
#include "engine/physics/PhysicsComponents.h"
#include "engine/render/RenderComponents.h"
#include "engine/services/ServiceComponents.h"
#include "engine/ui/UiComponents.h"

#include <SDL.h>

namespace render_testing {

// The static is built on the first call and kept until the program ends. A failed start is
// therefore not tried again: later calls return null with the same reason.
GlContext* GlContext::get(std::string& why) {
    static GlContext context;
    why = context.why_;
    return context.window_ ? &context : nullptr;
}

GlContext::GlContext() {
    // Must come before SDL_Init, which picks the video driver.
    raftline::desktop::useOffscreenVideo();
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        // Returning here leaves the window null, which is how get() recognises the failure.
        why_ = std::string("no offscreen video driver: ") + SDL_GetError();
        return;
    }
    window_ = raftline::desktop::GlWindow::open({64, 64, false, "raftline tests"}, why_);
}

// Rounds to the nearest byte value, so 0.05 gives 12.75 and then 13. Nothing is clamped: a channel
// above 1 gives more than 255.
Rgb Rgb::of(const engine::Color& c) {
    return {static_cast<int>(std::lround(c.r * 255.0f)), static_cast<int>(std::lround(c.g * 255.0f)),
            static_cast<int>(std::lround(c.b * 255.0f))};
}

std::ostream& operator<<(std::ostream& out, const Rgb& c) { return out << "rgb(" << c.r << ", " << c.g << ", " << c.b << ")"; }

// Leaves the new framebuffer bound, which drawing and capture() rely on. A second target takes the
// binding over from the first.
Target::Target(int width, int height) : width_(width), height_(height) {
    glGenFramebuffers(1, &fbo_);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
    glGenRenderbuffers(2, buffers_);
    glBindRenderbuffer(GL_RENDERBUFFER, buffers_[0]);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, buffers_[0]);
    glBindRenderbuffer(GL_RENDERBUFFER, buffers_[1]);
    // Depth and stencil share one buffer, attached to both points at once: depth for boxes that
    // overlap, stencil for interface masks.
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, width, height);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, buffers_[1]);
    // Asked only after both buffers are attached, since the answer covers the framebuffer as a
    // whole.
    complete_ = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
}

Target::~Target() {
    // Goes back to framebuffer 0, not to the one bound before, so an outer target would have to be
    // bound again.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteRenderbuffers(2, buffers_);
    glDeleteFramebuffers(1, &fbo_);
}

void Target::capture() { pixels_ = render::GlesRenderer::readPixels({0, 0, width_, height_}); }

// Needs a capture() first, as the pixels are empty until then. Points outside the picture read the
// nearest edge pixel.
Rgb Target::at(int x, int y) const {
    x = std::clamp(x, 0, width_ - 1);
    y = std::clamp(y, 0, height_ - 1);
    // Four bytes per pixel, row after row. In a 540 wide picture, (270, 480) starts at (480 x 540
    // + 270) x 4 = 1037880. Alpha is skipped.
    const std::size_t i = (static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) + static_cast<std::size_t>(x)) * 4;
    return {pixels_[i], pixels_[i + 1], pixels_[i + 2]};
}

FixtureWorld::FixtureWorld(engine::Vec2 screen) {
    // The scene's builder adds nothing and reports success. The list must be set before scene 0
    // can be loaded from it.
    world.setSceneList({{"Fixture", [](engine::World&, engine::Scene&, std::string&) { return true; }}});
    world.loadSceneNow(0);
    // Projected points serve as pixel positions, so this size has to match the Target's.
    world.input().setScreenSize(screen);
}

engine::Camera& FixtureWorld::addCamera(const engine::Vec3& position, float pitch, float fov) {
    engine::GameObject& o = world.createObject("Main Camera");
    o.setTag("MainCamera");
    o.transform().setPosition(position);
    o.transform().setEulerAngles({pitch, 0.0f, 0.0f});
    engine::Camera& camera = o.addComponent<engine::Camera>();
    camera.setFieldOfView(fov);
    // The water is roughly 38 units away along the view, well within this limit.
    camera.setFarClipPlane(200.0f);
    return camera;
}

// Returns the renderer so that a test can go on to set material properties on the box.
engine::MeshRenderer& FixtureWorld::addBox(const std::string& name, const engine::Vec3& position, const engine::Vec3& size,
                                           const engine::Color& color, float rounding, engine::GameObject* parent) {
    engine::GameObject& o = world.createObject(name, parent);
    o.transform().setPosition(position);
    o.addComponent<engine::MeshFilter>().setShape("roundedBox", size, rounding, 2.0f, 8);
    engine::MeshRenderer& r = o.addComponent<engine::MeshRenderer>();
    r.material().setColor(color);
    return r;
}

engine::MeshRenderer& FixtureWorld::addWater(const engine::Color& color) {
    // The slab's top lies at -0.3 + 0.1 = -0.2, just under a 0.3 high box at y 0, whose bottom is
    // at -0.15.
    engine::MeshRenderer& r = addBox("Water", {0.0f, -0.3f, 4.0f}, {60.0f, 0.2f, 60.0f}, color, 0.0f);
    r.material().setFloat("_WaveHeight", 0.0f);
    return r;
}

// Needs addCamera() first, because the main camera is dereferenced. The parameter hides the member
// of the same name, hence this->world.
engine::Vec2 FixtureWorld::screenPoint(const engine::Vec3& world) const {
    return engine::Vec2(engine::Camera::main(this->world)->worldToScreenPoint(world));
}

DataWorld::DataWorld(const std::string& objectsJson, engine::Vec2 screen) {
    // The engine's components: a fixture is no level, which the game's own rules would refuse.
    engine::registerMotionComponents(registry);
    // The component types have to be registered before the library loads the scene that names
    // them.
    engine::registerPhysicsComponents(registry);
    engine::registerRenderComponents(registry);
    engine::registerUiComponents(registry);
    engine::registerServiceComponents(registry);
    // Two files held in memory: the build list names the scene, and the scene wraps the caller's
    // text, which must be a JSON array.
    const std::vector<engine::DataFile> files = {
        {"build.json", R"({"scenes": ["Fixture"]})"},
        {"Fixture.scene.json", R"({"scene": "Fixture", "objects": )" + objectsJson + "}"}};
    std::string error;
    loaded = library.load(files, error);
    // A constructor cannot use the fatal assertions, so a failure is recorded here and tests check
    // `loaded` before going on.
    EXPECT_TRUE(loaded) << error;
    world.input().setScreenSize(screen);
    world.setSceneList(library.sceneList());
    // Stays true only if both the parsing and the building of the scene succeed.
    if (loaded) loaded = world.loadSceneNow(0);
}

}  // namespace render_testing

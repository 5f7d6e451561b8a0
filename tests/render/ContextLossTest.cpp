// ContextLossTest.cpp: a renderer whose GL context is gone makes every object again in a new one and draws the same frame.
#include "tests/render/RenderSupport.h"

#include "engine/core/FrameStep.h"

#include <SDL.h>

namespace {

using render_testing::DataWorld;
using render_testing::Target;

// What a level draws, in a little of each kind: water, a raft with its outline,
// and text on the interface (the glyph atlas).
const char* const kScene = R"([
  {"name": "Main Camera", "tag": "MainCamera", "position": [0, 30.5, -20], "rotation": [54, 0, 0],
   "components": [{"type": "Camera", "fieldOfView": 32, "nearClipPlane": 0.3, "farClipPlane": 100}]},
  {"name": "Water", "position": [0, -0.3, 4],
   "components": [{"type": "MeshFilter", "shape": "box", "size": [60, 0.2, 60]},
                  {"type": "MeshRenderer", "color": [0.23, 0.65, 0.8, 1], "floats": {"_WaveHeight": 0.08}}]},
  {"name": "Raft", "position": [0, 0, 8],
   "components": [{"type": "MeshFilter", "shape": "roundedBox", "size": [2, 0.3, 1.6], "radius": 0.18},
                  {"type": "MeshRenderer", "color": [0.97, 0.8, 0.02, 1], "floats": {"_OutlineScale": 1.035}}]},
  {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
    {"name": "Label", "components": [{"type": "RectTransform", "sizeDelta": [400, 100]},
                                     {"type": "Text", "text": "HH", "fontSize": 64}]}]}
])";

constexpr int kWidth = 270, kHeight = 480;

std::vector<render_testing::Rgb> draw(engine::World& world, render::GlesRenderer& renderer) {
    Target target(kWidth, kHeight);
    EXPECT_TRUE(target.complete());
    renderer.render(world, {0, 0, kWidth, kHeight}, kWidth, kHeight);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    target.capture();
    std::vector<render_testing::Rgb> pixels;
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) pixels.push_back(target.at(x, y));
    }
    return pixels;
}

// A second window with a context of its own (sharing nothing with the
// first), current while it lives; the first is current again afterwards.
class SecondContext {
public:
    SecondContext() : window_(SDL_GL_GetCurrentWindow()), context_(SDL_GL_GetCurrentContext()) {
        second_ = raftline::desktop::GlWindow::open({64, 64, false, "raftline tests: a second context"}, why_);
    }
    ~SecondContext() {
        second_.reset();
        SDL_GL_MakeCurrent(window_, context_);
    }
    bool open() const { return second_ != nullptr; }
    const std::string& why() const { return why_; }

private:
    SDL_Window* window_;
    SDL_GLContext context_;
    std::unique_ptr<raftline::desktop::GlWindow> second_;
    std::string why_;
};

TEST(RenderContextLoss, ARendererMakesItsObjectsAgainInANewContextAndDrawsTheSameFrame) {
    RAFTLINE_REQUIRE_GL();
    DataWorld fixture(kScene);
    ASSERT_TRUE(fixture.loaded);
    fixture.world.input().setScreenSize({static_cast<float>(kWidth), static_cast<float>(kHeight)});
    fixture.world.frame(engine::kFixedStep);
    std::string error;
    auto renderer = std::make_unique<render::GlesRenderer>();
    ASSERT_TRUE(renderer->init(error)) << error;
    const std::vector<render_testing::Rgb> before = draw(fixture.world, *renderer);
    ASSERT_TRUE(renderer->stats().drewScene);

    SecondContext second;
    ASSERT_TRUE(second.open()) << second.why();
    // The first context's objects mean nothing here, as after a loss.
    renderer->contextLost();
    draw(fixture.world, *renderer);
    EXPECT_EQ(renderer->stats().drawCalls, 0) << "a renderer without its objects drew";
    EXPECT_FALSE(renderer->stats().drewScene);

    ASSERT_TRUE(renderer->restore(error)) << error;
    const std::vector<render_testing::Rgb> after = draw(fixture.world, *renderer);
    EXPECT_TRUE(renderer->stats().drewScene);
    int differing = 0;
    for (std::size_t i = 0; i < before.size(); ++i) differing += before[i].distance(after[i]) > 2 ? 1 : 0;
    EXPECT_EQ(differing, 0) << "pixels differ from the frame before the loss";
    // Its objects are this context's: they go with it.
    renderer.reset();
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST(RenderContextLoss, OnlyAFrameSeenThroughACameraCountsAsDrawingTheScene) {
    RAFTLINE_REQUIRE_GL();
    std::string error;
    render::GlesRenderer renderer;
    ASSERT_TRUE(renderer.init(error)) << error;
    // The scenes before the level hold no camera: their frames only clear.
    DataWorld empty(R"([{"name": "Analytics"}])");
    ASSERT_TRUE(empty.loaded);
    draw(empty.world, renderer);
    EXPECT_FALSE(renderer.stats().drewScene);
    DataWorld level(kScene);
    ASSERT_TRUE(level.loaded);
    draw(level.world, renderer);
    EXPECT_TRUE(renderer.stats().drewScene);
}

}  // namespace

// main.cpp: raftline-icons draws the page's icons and favicon (a raft on water) with the game's own renderer, offscreen.
//   raftline-icons --scene tools/icons/Icon.scene.json --out app/web/page/icons
// The scene is read with the built-in templates beside it (a raft and its
// passengers are the game's own), drawn square at four times each icon's size
// and scaled down, so edges are smooth without a multisampled context. The
// maskable icon is the same picture seen from further off, so the raft keeps
// inside the circle a launcher may cut from it.
#include "app/common/GameApp.h"
#include "app/desktop/GlWindow.h"
#include "app/desktop/Png.h"
#include "engine/core/TextFile.h"
#include "engine/world/RunningWorld.h"
#include "engine/render/Camera.h"
#include "engine/scene/SceneLibrary.h"
#include "render/gles/Gl.h"
#include "render/gles/GlesRenderer.h"

#include <SDL.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr int kSupersample = 4;
// A maskable icon's safe zone is the centred circle of 80% of its width.
constexpr float kMaskableZoomOut = 1.3f;

struct Icon {
    const char* file = nullptr;
    int size = 0;
    bool maskable = false;
};
constexpr Icon kIcons[] = {
    {"icon-192.png", 192, false},
    {"icon-512.png", 512, false},
    {"icon-maskable-512.png", 512, true},
    {"apple-touch-icon.png", 180, false},
    // The tab's icon: a browser fetches it on every first visit, so it is kept small.
    {"favicon-32.png", 32, false},
};

int fail(const std::string& message) {
    std::fprintf(stderr, "raftline-icons: %s\n", message.c_str());
    return 1;
}

// Draws the loaded world into a square framebuffer of `pixels` a side and reads it back, bottom row first.
std::vector<std::uint8_t> drawSquare(engine::World& world, render::GlesRenderer& renderer, int pixels) {
    GLuint framebuffer = 0, buffers[2] = {0, 0};
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glGenRenderbuffers(2, buffers);
    glBindRenderbuffer(GL_RENDERBUFFER, buffers[0]);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, pixels, pixels);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, buffers[0]);
    glBindRenderbuffer(GL_RENDERBUFFER, buffers[1]);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, pixels, pixels);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, buffers[1]);
    std::vector<std::uint8_t> rgba;
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE) {
        world.input().setScreenSize({static_cast<float>(pixels), static_cast<float>(pixels)});
        renderer.render(world, {0, 0, pixels, pixels}, pixels, pixels);
        rgba = render::GlesRenderer::readPixels({0, 0, pixels, pixels});
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteRenderbuffers(2, buffers);
    glDeleteFramebuffers(1, &framebuffer);
    return rgba;
}

// Each pixel the mean of a `factor` x `factor` block, opaque.
std::vector<std::uint8_t> shrink(const std::vector<std::uint8_t>& rgba, int size, int factor) {
    const int source = size * factor;
    std::vector<std::uint8_t> out(static_cast<std::size_t>(size) * static_cast<std::size_t>(size) * 4);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            for (int c = 0; c < 3; ++c) {
                int sum = 0;
                for (int dy = 0; dy < factor; ++dy) {
                    for (int dx = 0; dx < factor; ++dx) {
                        sum += rgba[(static_cast<std::size_t>(y * factor + dy) * static_cast<std::size_t>(source) +
                                     static_cast<std::size_t>(x * factor + dx)) *
                                        4 +
                                    static_cast<std::size_t>(c)];
                    }
                }
                out[(static_cast<std::size_t>(y) * static_cast<std::size_t>(size) + static_cast<std::size_t>(x)) * 4 +
                    static_cast<std::size_t>(c)] = static_cast<std::uint8_t>((sum + factor * factor / 2) / (factor * factor));
            }
            out[(static_cast<std::size_t>(y) * static_cast<std::size_t>(size) + static_cast<std::size_t>(x)) * 4 + 3] = 255;
        }
    }
    return out;
}

int drawIcons(const std::string& scenePath, const std::string& outDir) {
    std::string error;
    std::string sceneText;
    if (!engine::readTextFile(scenePath, sceneText)) return fail("cannot read " + scenePath);
    std::vector<engine::DataFile> files;
    for (engine::DataFile& file : raftline::embeddedSceneFiles()) {
        if (file.path != "build.json") files.push_back(std::move(file));
    }
    files.push_back({"build.json", R"({"scenes": ["Icon"]})"});
    files.push_back({"Icon.scene.json", sceneText});

    engine::ComponentRegistry registry;
    raftline::registerAllComponents(registry, raftline::ReadFor::Pictures);  // a picture, not a level to play
    engine::SceneLibrary library(registry);
    if (!library.load(files, error)) return fail(error);
    engine::RunningWorld world;
    world.input().setScreenSize({512.0f, 512.0f});
    world.setSceneList(library.sceneList());
    if (!world.loadSceneNow(0)) return fail("the icon scene does not build");
    engine::Camera* camera = engine::Camera::main(world);
    if (!camera) return fail(scenePath + " has no camera tagged MainCamera");
    const float fieldOfView = camera->fieldOfView();

    render::GlesRenderer renderer;
    if (!renderer.init(error)) return fail(error);
    for (const Icon& icon : kIcons) {
        camera->setFieldOfView(icon.maskable ? fieldOfView * kMaskableZoomOut : fieldOfView);
        const std::vector<std::uint8_t> big = drawSquare(world, renderer, icon.size * kSupersample);
        if (big.empty()) return fail("no framebuffer of " + std::to_string(icon.size * kSupersample) + " pixels");
        const std::string path = outDir + "/" + icon.file;
        if (!raftline::desktop::writePng(path, icon.size, icon.size, shrink(big, icon.size, kSupersample), error)) {
            return fail(error);
        }
        std::printf("%s: %d x %d\n", path.c_str(), icon.size, icon.size);
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::string scene, out;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--scene") == 0) scene = argv[i + 1];
        else if (std::strcmp(argv[i], "--out") == 0) out = argv[i + 1];
    }
    if (scene.empty() || out.empty()) {
        std::fprintf(stderr, "usage: raftline-icons --scene FILE --out DIR\n");
        return 2;
    }
    raftline::desktop::useOffscreenVideo();
    if (SDL_Init(SDL_INIT_VIDEO) != 0) return fail(std::string("no offscreen video: ") + SDL_GetError());
    int status = 0;
    {
        std::string error;
        std::unique_ptr<raftline::desktop::GlWindow> window = raftline::desktop::GlWindow::open({64, 64, false, "raftline-icons"},
                                                                                                error);
        status = window ? drawIcons(scene, out) : fail(error);
    }
    SDL_Quit();
    return status;
}

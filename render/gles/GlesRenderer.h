// GlesRenderer.h: draws a world with OpenGL ES 3.0 (WebGL2-compatible): meshes, outlines, water, effects, text, interface.
#pragma once

#include "render/FrameData.h"
#include "render/gles/GlProgram.h"
#include "render/MeshLibrary.h"
#include "render/SceneCollector.h"
#include "render/ScreenFit.h"
#include "render/gles/StreamBuffer.h"

#include <cstdint>
#include <string>
#include <vector>

namespace engine {
class World;
}

namespace render {

struct FrameStats {
    // The frame drew a scene through a camera, not only the clear of an empty screen.
    bool drewScene = false;
    int drawCalls = 0;
    int meshInstances = 0;
    int particles = 0;
    int interfaceQuads = 0;
};

// One renderer per GL context. The game's screen (Input::screenSize) is taken
// to be the viewport: the front end keeps the two equal.
//
// A frame draws, in order: the water sheet, soft shadows on it, opaque meshes
// (one instanced draw per distinct mesh shape), their outlines (the same
// instances again, hulls pushed out), see-through meshes, world sprites,
// particles, world text (always on top, for legibility), then the interface
// with its stencil masks. Everything outside the viewport is cleared to the
// letterbox colour.
class GlesRenderer {
public:
    GlesRenderer();
    GlesRenderer(const GlesRenderer&) = delete;
    GlesRenderer& operator=(const GlesRenderer&) = delete;
    ~GlesRenderer();

    // Needs a current GL ES 3.0 context (with depth and stencil buffers).
    bool init(std::string& error);
    // The first part of init(), which may come well before it: hands the
    // shaders to the driver, to compile while the caller does other work
    // (a browser compiles in another process). init() waits for them.
    void startCompiling();
    // The GL context was lost, and every object in it (a browser's GPU reset):
    // the renderer lets go of them without deleting them and draws nothing,
    // though render() still walks the world, until restore().
    void contextLost();
    // Makes every GL object again in the current context, from what the
    // renderer holds (its shaders, each mesh shape it has seen, the glyph
    // atlas), as init() did; the next render() draws as before the loss.
    bool restore(std::string& error);
    // Draws into the current framebuffer, of `framebufferWidth` by `framebufferHeight` pixels.
    void render(engine::World& world, const Viewport& viewport, int framebufferWidth, int framebufferHeight);
    // Walks the world as a frame would, drawing nothing: keeps animation timing
    // in step on frames that are not shown (screenshots skip to one moment).
    void observe(engine::World& world);

    const FrameStats& stats() const { return stats_; }
    const FrameData& lastFrame() const { return frame_; }

    // RGBA bytes of a rectangle of the current framebuffer, bottom row first.
    static std::vector<std::uint8_t> readPixels(const Viewport& area);

private:
    struct GpuMesh {
        GLuint vao = 0;
        GLuint vertices = 0;
        GLuint indices = 0;
        GLsizei indexCount = 0;
    };
    // One mesh's instances, in one run of the instance buffer: those with an
    // outline first (the outline pass draws only them), each part nearest first.
    struct Batch {
        int mesh = 0;
        int first = 0;
        int count = 0;
        int outlined = 0;
        float nearest = 0.0f;  // depth along the view of its nearest instance
    };
    struct SortedInstance {
        bool outlined;
        float depth;
        const MeshInstance* instance;
    };

    void uploadNewMeshes();
    void uploadInstances();
    void drawMeshBatches(const std::vector<Batch>& batches, bool outline);
    void drawWater(const engine::Mat4& viewProj);
    void drawParticles(const engine::Mat4& viewProj, int first, int count);
    // Draws the staged quads in order, each run of solid ones with the solid
    // program and the rest with the full one; leaves the full one in use.
    void drawQuads(const engine::Mat4& matrix, int firstQuad, int quadCount);
    bool isSolidQuad(int quad) const;
    void ensureQuadIndices(int quads);
    void pointQuadAttributes();
    void applyStencil(const StencilState& s);
    void countDraw() { ++stats_.drawCalls; }

    MeshLibrary meshes_;
    SceneCollector collector_;
    FrameData frame_;
    FrameStats stats_;
    bool ready_ = false;
    bool compiling_ = false;  // startCompiling() ran, init() has not yet

    GlProgram meshProgram_;
    GlProgram waterProgram_;
    GlProgram particleProgram_;
    GlProgram quadProgram_;
    GlProgram solidQuadProgram_;
    struct {
        GLint viewProj = -1, viewport = -1, pixelScale = -1, outline = -1, lightDir = -1, cameraPos = -1, outlineFragment = -1;
    } meshU_{};
    struct {
        GLint viewProj = -1, model = -1, time = -1, waveHeight = -1, color = -1, lightDir = -1, cameraPos = -1, timeFragment = -1;
    } waterU_{};
    struct {
        GLint viewProj = -1, cameraRight = -1, cameraUp = -1;
    } particleU_{};
    struct {
        GLint matrix = -1, atlas = -1;
    } quadU_{};
    GLint solidQuadMatrix_ = -1;

    std::vector<GpuMesh> gpuMeshes_;
    StreamBuffer instanceStream_;
    std::vector<MeshInstance> instanceStaging_;
    std::vector<SortedInstance> instanceOrder_;
    std::vector<Batch> opaqueBatches_;
    std::vector<Batch> transparentBatches_;

    GLuint waterVao_ = 0, waterVertices_ = 0, waterIndices_ = 0;
    GLsizei waterIndexCount_ = 0;

    GLuint particleVao_ = 0, particleCorners_ = 0, particleIndices_ = 0;
    StreamBuffer particleStream_;
    std::vector<ParticleInstance> particleStaging_;

    GLuint quadVao_ = 0, quadIndices_ = 0;
    StreamBuffer quadStream_;
    int quadIndexCapacity_ = 0;
    std::vector<QuadVertex> quadStaging_;
    GLuint atlasTexture_ = 0;
};

}  // namespace render

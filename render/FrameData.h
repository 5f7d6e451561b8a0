// FrameData.h: one frame as the renderer will submit it: instance lists, particles, text and interface quads (no GL).
#pragma once

#include "engine/core/Math.h"

#include <cstdint>
#include <vector>

namespace render {

// One object drawn with one mesh; the layout is the vertex shader's per-instance input.
struct MeshInstance {
    float model[16];
    float color[4];
    // x: outline width in reference pixels (0: none); y, z, w: unused.
    float params[4];
};

// One particle; its motion is worked out on the GPU from its age and seed.
struct ParticleInstance {
    float origin[3];
    float age = 0.0f;  // seconds since the particle was born (may be negative: not yet)
    float color[4];
    // x: style (ParticleStyle), y: seed, z: lifetime in seconds, w: size in world units.
    float style[4];
};

// A stretch of water: a tessellated sheet over the top of a water body.
struct WaterSheet {
    engine::Mat4 model{1.0f};  // the unit sheet (-0.5..0.5 in x and z) onto the water's top face
    engine::Color color;
    float waveHeight = 0.0f;
};

// A vertex of an interface or world-text quad.
struct QuadVertex {
    float position[3];
    float uv[2];
    std::uint8_t color[4];
    // x: mode (QuadMode); for shapes y, z: half size and w: corner radius, in
    // the quad's own units; for text y: outline width in distance-field units;
    // for symbols y: the engine::SymbolShape, with uv running -1..1 across the quad.
    float shape[4];
};

enum class QuadMode : int { Solid = 0, Text = 1, Shape = 2, Ring = 3, Symbol = 4 };

// The stencil state a run of interface quads is drawn with, from the material
// the graphic asks for.
struct StencilState {
    bool test = false;         // false: stencil test off (comparison "disabled")
    std::int32_t compare = 8;  // the materials' numbering: 1 never .. 8 always
    std::int32_t reference = 0;
    std::int32_t readMask = 255;
    std::int32_t writeMask = 255;
    std::int32_t passOp = 0;  // 0 keep, 1 zero, 2 replace
    bool writeColor = true;

    friend bool operator==(const StencilState&, const StencilState&) = default;
};

// Consecutive quads with one stencil state.
struct QuadRun {
    int firstQuad = 0;
    int quadCount = 0;
    StencilState stencil;
};

struct CameraSetup {
    bool valid = false;
    engine::Mat4 view{1.0f};
    engine::Mat4 projection{1.0f};
    engine::Vec3 position{0.0f};
    engine::Vec3 right{1.0f, 0.0f, 0.0f};
    engine::Vec3 up{0.0f, 1.0f, 0.0f};
};

struct FrameData {
    CameraSetup camera;
    engine::Vec2 screenSize{0.0f};
    float time = 0.0f;

    // Instances by mesh id (see MeshLibrary); opaque and see-through apart.
    std::vector<std::vector<MeshInstance>> opaque;
    std::vector<std::vector<MeshInstance>> transparent;
    std::vector<WaterSheet> water;
    std::vector<ParticleInstance> shadows;    // soft contact shadows on the water
    std::vector<ParticleInstance> particles;  // effects
    std::vector<QuadVertex> worldSprites;     // four vertices a quad, depth-tested
    std::vector<QuadVertex> worldText;        // four vertices a quad, always on top
    std::vector<QuadVertex> interfaceQuads;   // four vertices a quad
    std::vector<QuadRun> interfaceRuns;

    // Empties every list but keeps the capacity, so a steady frame allocates nothing.
    void clear();
    void ensureMeshSlots(std::size_t count);
};

}  // namespace render

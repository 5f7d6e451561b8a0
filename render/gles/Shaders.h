// Shaders.h: the renderer's GLSL ES 3.00 programs (also valid WebGL2).
#pragma once

namespace render::shaders {

// Lit meshes, instanced; with uOutline set, the same vertices pushed out along
// their screen-space normals draw the inverted-hull outline.
extern const char* const kMeshVertex;
extern const char* const kMeshFragment;

// The water sheet: waves in the vertex stage, ripples and glints in the fragment stage.
extern const char* const kWaterVertex;
extern const char* const kWaterFragment;

// Particles and soft shadows: instanced quads whose motion follows from age and seed.
extern const char* const kParticleVertex;
extern const char* const kParticleFragment;

// Interface and world-text quads: solid colour, rounded shapes, distance-field text.
extern const char* const kQuadVertex;
extern const char* const kQuadFragment;
// Solid quads alone: what kQuadFragment gives them, without its other paths,
// which a software rasteriser pays for at every pixel whether taken or not.
extern const char* const kSolidQuadFragment;

}  // namespace render::shaders

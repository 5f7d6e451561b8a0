// RenderComponents.h: the renderer-side components that scene data may name.
#pragma once

namespace engine {

class ComponentRegistry;

// MeshFilter {"shape", "size", "radius", "height", "segments"};
// MeshRenderer, SkinnedMeshRenderer {"color", "floats", "ints"} (the material);
// SpriteRenderer {"sprite", "shape" (plain, rounded, circle, ring), "color" (the sprite's tint), "size",
//                 "materialColor", "floats", "ints"};
// ParticleEffect {"startColor", "look" (splash, ring, sparkle, confetti, foam, puff), "duration", "loop",
//                 "playOnAwake"};
// SymbolMark {"offset", "size", "standOff"} (shape and visibility are the game's);
// Animator {"bools" (names), "ints" (name to value)};
// Camera {"orthographic", "fieldOfView", "orthographicSize", "nearClipPlane", "farClipPlane"}.
void registerRenderComponents(ComponentRegistry& registry);

}  // namespace engine

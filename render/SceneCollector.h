// SceneCollector.h: walks the world's objects once a frame and describes what to draw (no GL).
#pragma once

#include "render/FrameData.h"
#include "render/MeshLibrary.h"
#include "render/Poses.h"
#include "render/Walkway.h"

#include <cstdint>
#include <typeinfo>
#include <utility>
#include <vector>

namespace engine {
class Canvas;
class Component;
class GameObject;
class MeshFilter;
class Renderer;
class SymbolMark;
class World;
}  // namespace engine

namespace render {

// The numbers that turn material properties into pixels.
struct CollectorLook {
    // Outline width, in pixels of a 960-pixel-high screen, per unit of
    // "_OutlineScale" above 1 (rafts: 1.035 is a selectable raft).
    float outlinePixelsPerScale = 110.0f;
    // Outline width per unit of "_OutlineWidth" (customers: 1, the head of the queue 2.6).
    float outlinePixelsPerWidth = 1.4f;
    // World text: world units of line height per point of font size and unit of character size.
    float worldTextUnitsPerPoint = 1.0f / 24.0f;
    // Text outlines, in atlas pixels (the atlas is 44 pixels a line).
    float interfaceTextOutline = 2.2f;
    float worldTextOutline = 3.0f;
    float shadowAlpha = 0.32f;
};

// Scene order is drawing order for the interface: canvases by sorting order
// (ties in scene order), and within a canvas depth first, parents before
// children. The 3D lists are batched by mesh, so their order does not matter.
//
// Materials choose how a mesh is drawn: "_WaveHeight" marks water (the
// renderer draws a moving sheet over the body's top instead of the body),
// "_OutlineScale" and "_OutlineWidth" give the inverted-hull outline, and a
// main colour with alpha below 1 draws see-through.
class SceneCollector {
public:
    explicit SceneCollector(MeshLibrary& meshes);

    void collect(engine::World& world, FrameData& out);

    int plankMesh() const { return plankMesh_; }
    int postMesh() const { return postMesh_; }
    const CollectorLook& look() const { return look_; }

private:
    enum class Kind : std::uint8_t {
        Other,
        MeshFilter,
        MeshRenderer,
        SpriteRenderer,
        ParticleEffect,
        WorldText,
        Animator,
        Canvas,
        SplinePath,
        SymbolMark,
    };
    struct PendingCanvas {
        engine::Canvas* canvas = nullptr;
        int order = 0;
    };

    Kind kindOf(engine::Component& component);
    void visit(engine::GameObject& object, const engine::Mat4* pose, bool underFigure, float figurePhase);
    void addMesh(engine::Renderer& renderer, engine::MeshFilter& filter, const engine::Mat4* pose);
    void addSymbol(const engine::SymbolMark& mark, const engine::Mat4* pose);
    void addWater(const engine::Renderer& renderer, const engine::MeshFilter& filter, float waveHeight);
    void collectInterface(engine::Canvas& canvas);
    void visitInterface(engine::GameObject& object, int maskDepth);
    void finishShadows();

    MeshLibrary& meshes_;
    CollectorLook look_;
    PoseTracker poses_;
    Walkway walkway_;
    int plankMesh_ = -1;
    int postMesh_ = -1;

    // Component kinds by dynamic type, learnt on first sight of each type:
    // a pointer comparison per component instead of a chain of casts.
    std::vector<std::pair<const std::type_info*, Kind>> kinds_;

    // Per-frame state.
    FrameData* out_ = nullptr;
    engine::World* world_ = nullptr;
    std::vector<PendingCanvas> canvases_;
    bool walkwaySeen_ = false;
    float waterTop_ = 0.0f;
    bool waterSeen_ = false;
};

}  // namespace render

// SceneCollector.cpp: the scene walk: meshes into instance lists, effects into particles, text and interface into quads.
#include "render/SceneCollector.h"

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/motion/SplinePath.h"
#include "engine/render/Animator.h"
#include "engine/render/Camera.h"
#include "engine/render/MaterialProperties.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/ParticleEffect.h"
#include "engine/render/Renderer.h"
#include "engine/render/SymbolMark.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "render/Particles.h"
#include "render/TextLayout.h"

#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace render {

namespace {

// Walks the active and persistent scenes and fills a FrameData with what is to be drawn. collect()
// empties the frame and sets the camera, then visit() descends the object tree, handing figure
// poses down and adding meshes, water, effects, sprites, symbols and text. Work that needs the
// finished walk comes after it: walkway boards, shadow heights, then the canvases in sorting
// order. QuadWriter builds the quads and groups interface quads into stencil runs. The helpers
// write through out_, which is set just for the length of a collect() call.
void copyColor(float out[4], const engine::Color& c) {
    out[0] = c.r;
    out[1] = c.g;
    out[2] = c.b;
    out[3] = c.a;
}

// Clamping comes first because a value outside 0..1 would wrap when narrowed to a byte. Rounds to
// nearest: 0.5 gives 127.5 and so 128.
std::uint8_t toByte(float v) { return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); }

// Reads a material's stencil settings, with defaults for the ones it does not set that add up to
// no stencil at all: always pass, keep, full masks.
StencilState stencilFrom(const engine::Material& m) {
    namespace st = engine::stencil;
    StencilState s;
    s.compare = m.getInt(st::kComp, st::kAlways);
    s.passOp = m.getInt(st::kOp, st::kKeep);
    s.reference = m.getInt(st::kRef, 0);
    s.readMask = m.getInt(st::kReadMask, 255);
    s.writeMask = m.getInt(st::kWriteMask, 255);
    s.writeColor = m.getInt(st::kColorMask, st::kColorMaskAll) != 0;
    // "Always, keep" changes nothing and tests nothing: the same as no stencil.
    s.test = s.compare != st::kDisabled && !(s.compare == st::kAlways && s.passOp == st::kKeep);
    // Without a test the remaining values have no effect, so they go back to one fixed form.
    // QuadWriter compares whole states, and leftover differences would split a run for nothing.
    // The colour mask is left as read, since it applies with the stencil off too.
    if (!s.test) {
        s.compare = st::kAlways;
        s.passOp = st::kKeep;
        s.reference = 0;
        s.readMask = 255;
        s.writeMask = 255;
    }
    return s;
}

QuadMode quadModeFor(engine::SpriteShape shape) {
    switch (shape) {
        case engine::SpriteShape::Plain: return QuadMode::Solid;
        case engine::SpriteShape::Rounded:
        case engine::SpriteShape::Circle: return QuadMode::Shape;
        case engine::SpriteShape::Ring: return QuadMode::Ring;
    }
    return QuadMode::Solid;
}

// Corner radius, as a fraction of the smaller half size, for a sprite drawn as a shape.
float cornerFraction(engine::SpriteShape shape) {
    // With half sizes of 40 and 20 the smaller is 20, so a rounded sprite gets a radius of 7 and a
    // circle or ring gets 20, which rounds the short sides completely.
    return shape == engine::SpriteShape::Circle || shape == engine::SpriteShape::Ring ? 1.0f : 0.35f;
}

// Appends quads to a vertex list and, when given a run list, records which stencil state each
// stretch of quads needs. World quads pass null for the runs. It holds references to the caller's
// lists, so it must not outlive them.
class QuadWriter {
public:
    QuadWriter(std::vector<QuadVertex>& vertices, std::vector<QuadRun>* runs) : vertices_(vertices), runs_(runs) {}

    // Corners anticlockwise from the bottom left; uv and local shape coordinates per corner.
    void quad(const engine::Vec3 corners[4], const engine::Vec2 uvs[4], const engine::Color& color, QuadMode mode,
              const engine::Vec3& shape, const StencilState& stencil) {
        const std::uint8_t rgba[4] = {toByte(color.r), toByte(color.g), toByte(color.b), toByte(color.a)};
        for (int i = 0; i < 4; ++i) {
            QuadVertex v{};
            v.position[0] = corners[i].x;
            v.position[1] = corners[i].y;
            v.position[2] = corners[i].z;
            v.uv[0] = uvs[i].x;
            v.uv[1] = uvs[i].y;
            std::memcpy(v.color, rgba, 4);
            v.shape[0] = static_cast<float>(mode);
            v.shape[1] = shape.x;
            v.shape[2] = shape.y;
            v.shape[3] = shape.z;
            vertices_.push_back(v);
        }
        if (!runs_) return;
        // The index of the quad just written: with 12 vertices in the list it is 12 / 4 - 1 = 2.
        // This holds as long as the list receives nothing but whole quads.
        const int index = static_cast<int>(vertices_.size() / 4) - 1;
        // Only the last run is compared, so a state that returns after another one opens a new
        // run. Merging it with the earlier run would change the drawing order. A new run starts
        // with no quads and is counted up on the next line.
        if (runs_->empty() || !(runs_->back().stencil == stencil)) runs_->push_back({index, 0, stencil});
        ++runs_->back().quadCount;
    }

private:
    std::vector<QuadVertex>& vertices_;
    std::vector<QuadRun>* runs_;
};

}  // namespace

// Registers the walkway's two shapes up front, so their ids are fixed before the first walk. The
// library is held by reference and must outlive the collector.
SceneCollector::SceneCollector(MeshLibrary& meshes) : meshes_(meshes) {
    plankMesh_ = meshes_.add(std::make_shared<const engine::Mesh>(
        engine::makePlank({Walkway::kPlankWidth, Walkway::kPlankThickness, Walkway::kPlankDepth}, 0.03f)));
    postMesh_ = meshes_.add(
        std::make_shared<const engine::Mesh>(engine::makeCylinder(Walkway::kPostRadius, Walkway::kPostHeight, 8)));
}

// Classifies a component by its dynamic type. The chain of casts runs the first time a type is
// met; later components of that type are found by comparing type_info addresses in a short list.
// visit() relies on the answer for its static_casts, so a kind must be given only to types that
// really derive from the class cast to.
SceneCollector::Kind SceneCollector::kindOf(engine::Component& component) {
    const std::type_info* type = &typeid(component);
    for (const auto& [known, kind] : kinds_) {
        if (known == type) return kind;
    }
    Kind kind = Kind::Other;
    if (dynamic_cast<engine::MeshFilter*>(&component)) {
        kind = Kind::MeshFilter;
    } else if (dynamic_cast<engine::MeshRenderer*>(&component) || dynamic_cast<engine::SkinnedMeshRenderer*>(&component)) {
        kind = Kind::MeshRenderer;
    } else if (dynamic_cast<engine::SpriteRenderer*>(&component)) {
        kind = Kind::SpriteRenderer;
    } else if (dynamic_cast<engine::ParticleEffect*>(&component)) {
        kind = Kind::ParticleEffect;
    } else if (dynamic_cast<engine::WorldText*>(&component)) {
        kind = Kind::WorldText;
    } else if (dynamic_cast<engine::Animator*>(&component)) {
        kind = Kind::Animator;
    } else if (dynamic_cast<engine::Canvas*>(&component)) {
        kind = Kind::Canvas;
    } else if (dynamic_cast<engine::SplinePath*>(&component)) {
        kind = Kind::SplinePath;
    } else if (dynamic_cast<engine::SymbolMark*>(&component)) {
        kind = Kind::SymbolMark;
    }
    kinds_.emplace_back(type, kind);
    return kind;
}

// Fills `out` from scratch, reusing its lists. The order matters: the camera comes before the walk
// because text and camera-facing symbols are built from its axes, and shadows and canvases come
// after it.
void SceneCollector::collect(engine::World& world, FrameData& out) {
    out_ = &out;
    world_ = &world;
    out.clear();
    out.screenSize = world.input().screenSize();
    out.time = static_cast<float>(world.time());
    canvases_.clear();
    walkwaySeen_ = false;
    waterSeen_ = false;

    // With no enabled main camera the setup stays invalid. Meshes are still collected, but world
    // text and camera-facing symbols are left out.
    if (engine::Camera* camera = engine::Camera::main(world); camera && camera->isActiveAndEnabled()) {
        const engine::Transform& t = camera->transform();
        CameraSetup& c = out.camera;
        c.valid = true;
        c.position = t.position();
        c.right = t.right();
        c.up = t.up();
        const engine::Vec3 forward = t.forward();
        // Eye space looks down -Z with +X along the camera's right, so the
        // picture matches Camera::worldToScreenPoint exactly.
        c.view = engine::Mat4(1.0f);
        // glm matrices are indexed column first, so this writes right, up and minus forward as the
        // rows of the rotation, which is the inverse of the camera's own orientation.
        for (int i = 0; i < 3; ++i) {
            c.view[i][0] = c.right[i];
            c.view[i][1] = c.up[i];
            c.view[i][2] = -forward[i];
        }
        // The eye position is brought to the origin. The third term has a plus sign because that
        // row is minus forward: a camera at z = -10 looking along +z gives -10, placing the world
        // origin ten units ahead on -Z.
        c.view[3][0] = -glm::dot(c.right, c.position);
        c.view[3][1] = -glm::dot(c.up, c.position);
        c.view[3][2] = glm::dot(forward, c.position);
        const float aspect = camera->aspect();
        if (camera->orthographic()) {
            // The orthographic size is half the view's height: size 5 at an aspect of 1.5 shows 10
            // units vertically and 15 horizontally.
            const float h = camera->orthographicSize();
            c.projection = glm::ortho(-h * aspect, h * aspect, -h, h, camera->nearClipPlane(), camera->farClipPlane());
        } else {
            c.projection = glm::perspective(camera->fieldOfView() * engine::kDegToRad, aspect, camera->nearClipPlane(),
                                            camera->farClipPlane());
        }
    }

    // Makes a slot for each shape known so far. Shapes first met during the walk get theirs in
    // addMesh().
    out.ensureMeshSlots(static_cast<std::size_t>(meshes_.count()));
    // There may be no active scene, in which case the persistent one is still walked. Roots start
    // with no pose and outside any figure.
    for (engine::Scene* scene : {world.activeScene(), &world.persistentScene()}) {
        if (!scene) continue;
        for (int i = 0; i < scene->rootCount(); ++i) visit(*scene->root(i), nullptr, false, 0.0f);
    }
    if (walkwaySeen_) {
        out.ensureMeshSlots(static_cast<std::size_t>(meshes_.count()));
        auto& planks = out.opaque[static_cast<std::size_t>(plankMesh_)];
        planks.insert(planks.end(), walkway_.planks().begin(), walkway_.planks().end());
        auto& posts = out.opaque[static_cast<std::size_t>(postMesh_)];
        posts.insert(posts.end(), walkway_.posts().begin(), walkway_.posts().end());
    }
    // Waits for the whole walk, because the water may be visited after the rafts whose shadows lie
    // on it.
    finishShadows();

    // A stable sort keeps canvases of equal order in the sequence the walk met them, so their
    // overlap does not change between frames.
    std::stable_sort(canvases_.begin(), canvases_.end(),
                     [](const PendingCanvas& a, const PendingCanvas& b) { return a.order < b.order; });
    for (const PendingCanvas& pending : canvases_) collectInterface(*pending.canvas);

    // Must follow the walk, which stamps each observed animator with this frame. An animator last
    // seen in frame 100 is dropped in frame 103, when the gap first exceeds 2.
    poses_.forgetUnseen(world.frameCount());
    if (world.frameCount() % 600 == 0) meshes_.prune();
    // Both pointers refer to the caller's objects and are valid only during this call.
    out_ = nullptr;
    world_ = nullptr;
}

// Collects one object, then its children; an inactive object hides its whole subtree. `pose` is a
// world-space matrix multiplied on the left of an object's own world matrix, or null when no
// animated figure is above. `underFigure` and `figurePhase` make carried text float in that
// figure's rhythm.
void SceneCollector::visit(engine::GameObject& object, const engine::Mat4* pose, bool underFigure, float figurePhase) {
    if (!object.activeInHierarchy()) return;
    engine::MeshFilter* filter = nullptr;
    engine::Renderer* renderers[2] = {nullptr, nullptr};
    int rendererCount = 0;
    engine::Mat4 posed(1.0f);
    const engine::Mat4* childPose = pose;

    const int count = object.componentCount();
    for (int i = 0; i < count; ++i) {
        engine::Component& component = *object.componentAt(i);
        switch (kindOf(component)) {
            case Kind::Other: break;
            case Kind::MeshFilter: filter = static_cast<engine::MeshFilter*>(&component); break;
            case Kind::MeshRenderer:
                // Remembered rather than drawn at once, since the mesh filter may come later in
                // the component list. An object draws through at most two renderers; further ones
                // are ignored.
                if (component.enabled() && rendererCount < 2)
                    renderers[rendererCount++] = static_cast<engine::Renderer*>(&component);
                break;
            case Kind::SpriteRenderer: {
                if (!component.enabled()) break;
                auto& sprite = static_cast<engine::SpriteRenderer&>(component);
                const engine::Color& tint = sprite.color();
                const engine::Color& main = sprite.material().color();
                // The sprite's tint multiplies its material's colour, alpha included, so either
                // one at zero alpha hides the sprite.
                const engine::Color c{tint.r * main.r, tint.g * main.g, tint.b * main.b, tint.a * main.a};
                if (c.a <= 0.0f) break;
                const engine::Mat4 m = pose ? *pose * object.transform().localToWorldMatrix()
                                            : object.transform().localToWorldMatrix();
                const engine::Vec2 h = sprite.size() * 0.5f;
                const engine::Vec2 local[4] = {{-h.x, -h.y}, {h.x, -h.y}, {h.x, h.y}, {-h.x, h.y}};
                engine::Vec3 corners[4];
                for (int k = 0; k < 4; ++k) corners[k] = engine::Vec3(m * engine::Vec4(local[k], 0.0f, 1.0f));
                const QuadMode mode = quadModeFor(sprite.shape());
                const float radius = std::min(h.x, h.y) * cornerFraction(sprite.shape());
                // The local corners double as uv, giving positions measured from the sprite's
                // centre in the same units as the half sizes and radius passed beside them.
                QuadWriter(out_->worldSprites, nullptr).quad(corners, local, c, mode, {h.x, h.y, radius}, StencilState{});
                break;
            }
            case Kind::ParticleEffect: {
                auto& effect = static_cast<engine::ParticleEffect&>(component);
                if (!effect.enabled() || !effect.isPlaying()) break;
                emitParticles(effect, particleStyleFor(effect.look()), object.transform().position(), out_->particles);
                break;
            }
            case Kind::WorldText: {
                auto& text = static_cast<engine::WorldText&>(component);
                if (!text.enabled() || text.text().empty() || text.color().a <= 0.0f || !out_->camera.valid) break;
                engine::Vec3 at = object.transform().position();
                if (underFigure) at.y += floatingTextLift(out_->time, figurePhase);
                // Glyph height in world units: the font size in points times the character size,
                // the look's units per point and the object's vertical scale.
                const float size = text.characterSize() * static_cast<float>(text.fontSize()) * look_.worldTextUnitsPerPoint *
                                   object.transform().lossyScale().y;
                // Kept between calls so its storage can be reused, and emptied first so that no
                // glyphs from the previous text are drawn again.
                thread_local TextBlock block;
                block.glyphs.clear();
                layoutText(text.text(), size, TextAlign::Center, TextBox{{0.0f, 0.0f}, {0.0f, 0.0f}, false}, block);
                const engine::Vec3 right = out_->camera.right, up = out_->camera.up;
                QuadWriter writer(out_->worldText, nullptr);
                const float outline = look_.worldTextOutline * atlasDistancePerPixel();
                for (const GlyphQuad& g : block.glyphs) {
                    // Corners are laid out along the camera's right and up axes, so the text faces
                    // the viewer whatever the object's rotation.
                    const engine::Vec3 corners[4] = {at + right * g.min.x + up * g.min.y, at + right * g.max.x + up * g.min.y,
                                                     at + right * g.max.x + up * g.max.y, at + right * g.min.x + up * g.max.y};
                    const engine::Vec2 uvs[4] = {g.uvMin, {g.uvMax.x, g.uvMin.y}, g.uvMax, {g.uvMin.x, g.uvMax.y}};
                    writer.quad(corners, uvs, text.color(), QuadMode::Text, {outline, 0.0f, 0.0f}, StencilState{});
                }
                break;
            }
            case Kind::Animator: {
                auto& animator = static_cast<engine::Animator&>(component);
                if (!animator.enabled()) break;
                const PoseInput input = poses_.observe(animator, world_->time(), world_->frameCount());
                const engine::Mat4& w = object.transform().localToWorldMatrix();
                // The pose acts in the figure's own space: world = W * P * W^-1 * child.
                posed = w * figurePose(input).matrix() * glm::inverse(w);
                // A figure carried by another figure takes its own pose first, then the outer one.
                if (pose) posed = *pose * posed;
                // Points at a local that lives until the recursion below returns. The object's own
                // meshes use it too, since they are added after this loop, while sprites and
                // symbols on the same object take only the pose from above.
                childPose = &posed;
                underFigure = true;
                figurePhase = input.phase;
                break;
            }
            case Kind::Canvas:
                // An enabled canvas ends the visit, so its children are not walked as 3D objects.
                // A disabled one falls through to the ordinary walk of its children.
                if (component.enabled()) {
                    canvases_.push_back(
                        {static_cast<engine::Canvas*>(&component), static_cast<engine::Canvas&>(component).sortingOrder()});
                    return;  // the interface is collected after the 3D pass
                }
                break;
            case Kind::SplinePath:
                if (component.enabled()) {
                    walkway_.update(static_cast<engine::SplinePath&>(component));
                    walkwaySeen_ = true;
                }
                break;
            case Kind::SymbolMark: {
                const auto& mark = static_cast<const engine::SymbolMark&>(component);
                if (mark.drawn()) addSymbol(mark, pose);
                break;
            }
        }
    }
    // Without a filter there is no mesh to draw. By now all components have been seen, so neither
    // their order nor the animator's place among them matters.
    if (filter) {
        for (int i = 0; i < rendererCount; ++i) addMesh(*renderers[i], *filter, childPose);
    }
    for (int i = 0; i < object.childCount(); ++i) visit(*object.child(i), childPose, underFigure, figurePhase);
}

// Sends one renderer's mesh to the water list or to the instance list of its shape. Materials with
// an outline scale mark rafts, which also get a shadow.
void SceneCollector::addMesh(engine::Renderer& renderer, engine::MeshFilter& filter, const engine::Mat4* pose) {
    const engine::Material& material = renderer.material();
    // One pass over the material's few named floats (most have none or one),
    // rather than a lookup for every property the renderer knows.
    const float* waveHeight = nullptr;
    const float* outlineScale = nullptr;
    const float* outlineWidth = nullptr;
    for (const auto& [name, value] : material.floats()) {
        if (name == engine::property::kWaveHeight) waveHeight = &value;
        if (name == engine::property::kOutlineScale) outlineScale = &value;
        if (name == engine::property::kOutlineWidth) outlineWidth = &value;
    }
    // The presence of the property decides, not its value: a wave height of 0 still makes water,
    // only flat.
    if (waveHeight) {
        addWater(renderer, filter, *waveHeight);
        return;
    }
    const int id = meshes_.idFor(filter.mesh());
    if (id < 0) return;
    const engine::Color& color = material.color();
    if (color.a <= 0.0f) return;
    // idFor() may just have registered a new shape whose id lies past the last slot. Growing the
    // outer list can move its elements, so the reference to the inner list is taken afterwards.
    out_->ensureMeshSlots(static_cast<std::size_t>(id) + 1);
    const engine::Mat4& w = renderer.transform().localToWorldMatrix();

    MeshInstance instance;
    if (pose) {
        const engine::Mat4 posed = *pose * w;
        std::memcpy(instance.model, &posed[0][0], sizeof(instance.model));
    } else {
        std::memcpy(instance.model, &w[0][0], sizeof(instance.model));
    }
    copyColor(instance.color, color);
    float outline = 0.0f;
    const bool raft = outlineScale != nullptr;
    if (outlineScale) {
        // A scale of 1 means no outline and anything below is held at 0. When a material has both
        // properties, the scale wins over the width.
        outline = std::max(0.0f, (*outlineScale - 1.0f) * look_.outlinePixelsPerScale);
    } else if (outlineWidth) {
        outline = std::max(0.0f, *outlineWidth * look_.outlinePixelsPerWidth);
    }
    instance.params[0] = outline;
    instance.params[1] = instance.params[2] = instance.params[3] = 0.0f;
    // The small margin below 1 keeps colours that are opaque but for rounding out of the
    // see-through list.
    auto& list = color.a < 0.999f ? out_->transparent : out_->opaque;
    list[static_cast<std::size_t>(id)].push_back(instance);

    if (raft) {
        // A soft shadow on the water under each raft, finished once the water's height is known.
        const engine::Bounds b = renderer.bounds();
        ParticleInstance shadow{};
        // Cast away from the light (which comes from the camera's side), and a little wider than the raft.
        shadow.origin[0] = b.center.x + 0.2f;
        // Provisional: the raft's underside, which finishShadows() replaces with the water's
        // height or lowers slightly.
        shadow.origin[1] = b.min().y;
        shadow.origin[2] = b.center.z + 0.3f;
        shadow.color[0] = 0.02f;
        shadow.color[1] = 0.2f;
        shadow.color[2] = 0.34f;
        shadow.color[3] = look_.shadowAlpha;
        shadow.style[0] = static_cast<float>(ParticleStyle::Shadow);
        // The rim beyond the raft's own outline keeps to the raft's size, so a
        // raft growing in from nothing casts no blot before it shows.
        const float grown = 0.5f * (glm::length(engine::Vec3(w[0])) + glm::length(engine::Vec3(w[2])));
        // For a shadow these two slots carry the half depth and half width instead of a lifetime
        // and a size. A raft with a half width of 1 at full scale gives 1.1 + 0.35 = 1.45; at
        // scale 0 both terms vanish.
        shadow.style[2] = b.extents.z * 1.1f + 0.35f * grown;
        shadow.style[3] = b.extents.x * 1.1f + 0.35f * grown;
        out_->shadows.push_back(shadow);
    }
}

// Adds a symbol as one quad, either turned to the camera or lying flat in the object's own x-z
// plane. A flat symbol needs no camera.
void SceneCollector::addSymbol(const engine::SymbolMark& mark, const engine::Mat4* pose) {
    const engine::Mat4& w = mark.transform().localToWorldMatrix();
    const engine::Mat4 m = pose ? *pose * w : w;
    engine::Vec3 centre(m * engine::Vec4(mark.offset(), 1.0f));
    const float half = mark.size() * 0.5f;
    engine::Vec3 across, along;
    if (mark.facesCamera()) {
        if (!out_->camera.valid) return;
        // Measured on the posed matrix's up axis, so a figure's squash and stretch resizes the
        // symbol as well.
        const float scale = glm::length(engine::Vec3(m[1]));
        const engine::Vec3 toEye = out_->camera.position - centre;
        const float distance = glm::length(toEye);
        // Moves the symbol towards the eye by its stand-off in scaled units: 0.5 at scale 2 is one
        // world unit. The check avoids dividing by zero when the eye is exactly at the centre.
        if (distance > 0.0f) centre += toEye * (mark.standOff() * scale / distance);
        across = out_->camera.right * (half * scale);
        along = out_->camera.up * (half * scale);
    } else {
        // A fourth component of 0 transforms these as directions: they take rotation and scale but
        // not the translation, which the centre already has.
        across = engine::Vec3(m * engine::Vec4(half, 0.0f, 0.0f, 0.0f));
        along = engine::Vec3(m * engine::Vec4(0.0f, 0.0f, half, 0.0f));
    }
    const engine::Vec3 corners[4] = {centre - across - along, centre + across - along, centre + across + along,
                                     centre - across + along};
    const engine::Vec2 uvs[4] = {{-1.0f, -1.0f}, {1.0f, -1.0f}, {1.0f, 1.0f}, {-1.0f, 1.0f}};
    QuadWriter(out_->worldSprites, nullptr)
        .quad(corners, uvs, engine::Color{1.0f, 1.0f, 1.0f, 1.0f}, QuadMode::Symbol,
              {static_cast<float>(mark.shape()), mark.badge() ? 1.0f : 0.0f, 0.0f}, StencilState{});
}

// Lays a sheet over a water body. The body's mesh supplies only its bounds, and a renderer without
// a mesh adds nothing.
void SceneCollector::addWater(const engine::Renderer& renderer, const engine::MeshFilter& filter, float waveHeight) {
    const auto& mesh = filter.mesh();
    if (!mesh) return;
    const engine::Bounds& b = mesh->bounds();
    // The unit sheet laid over the body's top face, in the body's own space.
    engine::Mat4 sheet(1.0f);
    // The unit sheet reaches 0.5 from its centre, so it is scaled by the full size: a half width
    // of 3 gives a factor of 6, and 0.5 * 6 is 3 again.
    sheet[0][0] = b.extents.x * 2.0f;
    sheet[2][2] = b.extents.z * 2.0f;
    sheet[3] = engine::Vec4(b.center.x, b.max().y, b.center.z, 1.0f);
    WaterSheet water;
    water.model = renderer.transform().localToWorldMatrix() * sheet;
    water.color = renderer.material().color();
    water.waveHeight = waveHeight;
    out_->water.push_back(water);
    // The first water met in the walk sets the height for all shadows; later bodies do not change
    // it.
    if (!waterSeen_) {
        waterTop_ = water.model[3].y;
        waterSeen_ = true;
    }
}

void SceneCollector::finishShadows() {
    // With the water's top at 0.5 a shadow lies at 0.51, just clear of the sheet. Without water, a
    // raft whose underside is at 1.0 gets 0.98.
    for (ParticleInstance& s : out_->shadows) {
        // On the water when there is some, else just under the raft.
        s.origin[1] = waterSeen_ ? waterTop_ + 0.01f : s.origin[1] - 0.02f;
    }
}

// Starts at the canvas's children with no mask around them; components on the canvas object itself
// add no quads.
void SceneCollector::collectInterface(engine::Canvas& canvas) {
    for (int i = 0; i < canvas.gameObject().childCount(); ++i) visitInterface(*canvas.gameObject().child(i), 0);
}

// Writes an object's own quad before its children's, so children are drawn over their parent.
// `maskDepth` is the number of active masks above the object, and it also names the stencil bit
// that a mask on this object must clear afterwards.
void SceneCollector::visitInterface(engine::GameObject& object, int maskDepth) {
    if (!object.activeInHierarchy()) return;
    engine::Graphic* graphic = nullptr;
    engine::Mask* mask = nullptr;
    engine::RectTransform* rect = nullptr;
    for (int i = 0; i < object.componentCount(); ++i) {
        engine::Component* c = object.componentAt(i);
        if (!graphic) graphic = dynamic_cast<engine::Graphic*>(c);
        if (!mask) mask = dynamic_cast<engine::Mask*>(c);
        if (!rect) rect = dynamic_cast<engine::RectTransform*>(c);
    }
    QuadWriter writer(out_->interfaceQuads, &out_->interfaceRuns);
    const bool masking = mask && mask->isActiveAndEnabled();
    bool wroteMask = false;
    engine::Vec3 rectCorners[4];
    if (rect) {
        // The same order that QuadWriter expects: anticlockwise from the bottom left.
        const engine::Vec2 at[4] = {{0.0f, 0.0f}, {1.0f, 0.0f}, {1.0f, 1.0f}, {0.0f, 1.0f}};
        for (int k = 0; k < 4; ++k) rectCorners[k] = rect->worldPointAt(at[k]);
    }

    if (graphic && graphic->enabled() && rect) {
        if (auto* image = dynamic_cast<engine::Image*>(graphic)) {
            const StencilState stencil = stencilFrom(image->renderMaterial());
            const bool writesStencil = stencil.test && stencil.passOp != engine::stencil::kKeep;
            // A fully transparent image is still written when it changes the stencil, because the
            // contents of a mask depend on its mark even if the mask itself is invisible.
            if (image->color().a > 0.0f || writesStencil) {
                // Half sizes come from the lengths of the transformed edges, so they stay right
                // when the rectangle is rotated or scaled.
                const float halfW = glm::length(rectCorners[1] - rectCorners[0]) * 0.5f;
                const float halfH = glm::length(rectCorners[3] - rectCorners[0]) * 0.5f;
                const engine::Vec2 local[4] = {{-halfW, -halfH}, {halfW, -halfH}, {halfW, halfH}, {-halfW, halfH}};
                const QuadMode mode = quadModeFor(image->shape());
                const float radius = std::min(halfW, halfH) * cornerFraction(image->shape());
                writer.quad(rectCorners, local, image->color(), mode, {halfW, halfH, radius}, stencil);
                wroteMask = masking && writesStencil;
            }
        } else if (auto* text = dynamic_cast<engine::Text*>(graphic); text && !text->text().empty() && text->color().a > 0.0f) {
            StencilState stencil;
            // Text inside masks tests the stencil for its depth. Text outside them, or not
            // maskable, keeps the default state with the test off.
            if (text->maskable() && maskDepth > 0) {
                stencil = stencilFrom(engine::Mask::testingMaterial(engine::Image::defaultMaterial(), maskDepth));
            }
            thread_local TextBlock block;
            block.glyphs.clear();
            layoutText(text->text(), static_cast<float>(text->fontSize()), textAlignFromName(text->alignment()),
                       TextBox{rect->localMin(), rect->localMax(), true}, block);
            const engine::Mat4& m = object.transform().localToWorldMatrix();
            const float outline = look_.interfaceTextOutline * atlasDistancePerPixel();
            for (const GlyphQuad& g : block.glyphs) {
                const engine::Vec2 local[4] = {g.min, {g.max.x, g.min.y}, g.max, {g.min.x, g.max.y}};
                engine::Vec3 corners[4];
                // Glyphs are laid out in the rectangle's local space, so the object's matrix
                // carries them to the same place as its corners.
                for (int k = 0; k < 4; ++k) corners[k] = engine::Vec3(m * engine::Vec4(local[k], 0.0f, 1.0f));
                const engine::Vec2 uvs[4] = {g.uvMin, {g.uvMax.x, g.uvMin.y}, g.uvMax, {g.uvMin.x, g.uvMax.y}};
                writer.quad(corners, uvs, text->color(), QuadMode::Text, {outline, 0.0f, 0.0f}, stencil);
            }
        }
    }

    // Only the children count this object's mask; its own graphic was drawn at the outer depth.
    const int childDepth = maskDepth + (masking ? 1 : 0);
    for (int i = 0; i < object.childCount(); ++i) visitInterface(*object.child(i), childDepth);

    if (wroteMask) {
        // Done with the mask's contents: clear its own stencil bit inside its
        // shape again, so later graphics are not clipped by it.
        StencilState pop;
        pop.test = true;
        pop.compare = engine::stencil::kAlways;
        pop.passOp = engine::stencil::kReplace;
        // Holds the bits of the outer masks and a 0 at this mask's place. At depth 1 the reference
        // is 1 and the write mask 2, so bit 1 is cleared and bit 0, the outer mask's, is left
        // alone.
        pop.reference = (1 << maskDepth) - 1;
        pop.readMask = 255;
        pop.writeMask = 1 << maskDepth;
        pop.writeColor = false;
        const engine::Vec2 zero[4] = {};
        // Comes after the children, which still needed the bit. The plain quad covers the whole
        // rectangle and so any rounded shape drawn in it, and with colour writes off it leaves the
        // picture unchanged.
        writer.quad(rectCorners, zero, engine::Color{}, QuadMode::Solid, {0.0f, 0.0f, 0.0f}, pop);
    }
}

}  // namespace render

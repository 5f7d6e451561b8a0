// RenderComponents.cpp: scene-data names and fields of renderers, effects, animators and cameras.
#include "engine/render/RenderComponents.h"

#include "engine/render/Animator.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/ParticleEffect.h"
#include "engine/render/Renderer.h"
#include "engine/render/SymbolMark.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/PlacedComponent.h"
#include "engine/scene/SceneDataReport.h"

#include <cstdio>

namespace engine {

namespace {

// A default as a designer would write it: "1000", "0.3".
std::string shortNumber(float value) {
    // The longest text %g makes of a float, such as -1.17549e-38, is 12 characters, so 32 bytes
    // hold it and its terminator.
    char text[32];
    // %g keeps at most six significant digits and drops trailing zeros, which hides what widening
    // a float brings out: 0.3f is about 0.300000012 as a double and still prints as 0.3.
    std::snprintf(text, sizeof text, "%g", static_cast<double>(value));
    return text;
}

}  // namespace

void registerRenderComponents(ComponentRegistry& registry) {
    // The values go straight into the private members, past setShape(), so nothing here resets a
    // mesh already found. They have to be in place before the first mesh() call, which keeps what
    // it builds.
    registry.add<MeshFilter>("MeshFilter")
        .field("shape", &MeshFilter::shape_)
        .field("size", &MeshFilter::size_)
        .field("radius", &MeshFilter::radius_)
        .field("height", &MeshFilter::height_)
        .field("segments", &MeshFilter::segments_);

    auto mesh = registry.add<MeshRenderer>("MeshRenderer");
    // The material is made once from these fields, at the first material() call, and the two maps
    // are emptied then; values written later would not reach it.
    Renderer::declareMaterialFields(mesh, "color");
    auto skinned = registry.add<SkinnedMeshRenderer>("SkinnedMeshRenderer");
    Renderer::declareMaterialFields(skinned, "color");
    auto sprite = registry.add<SpriteRenderer>("SpriteRenderer");
    sprite.field("sprite", &SpriteRenderer::sprite_)
        .field("shape", &SpriteRenderer::shape_)
        .field("color", &SpriteRenderer::color_)
        .field("size", &SpriteRenderer::size_);
    // SpriteRenderer has a tint of its own under "color", so the material's main colour needs
    // another name here than on the mesh renderers.
    Renderer::declareMaterialFields(sprite, "materialColor");

    // Only settings are fields. Whether the effect plays, its elapsed time and its play count are
    // run-time state and stay out of the data.
    registry.add<ParticleEffect>("ParticleEffect")
        .field("startColor", &ParticleEffect::startColor_)
        .field("look", &ParticleEffect::look_)
        .field("duration", &ParticleEffect::duration_)
        .field("loop", &ParticleEffect::loop_)
        .field("playOnAwake", &ParticleEffect::playOnAwake_);

    registry.add<SymbolMark>("SymbolMark")
        .field("offset", &SymbolMark::offset_)
        .field("size", &SymbolMark::size_)
        .field("standOff", &SymbolMark::standOff_)
        .field("badge", &SymbolMark::badge_);

    registry.add<Animator>("Animator").field("bools", &Animator::boolNames_).field("ints", &Animator::intData_);

    registry.add<Camera>("Camera")
        .field("orthographic", &Camera::orthographic_)
        .field("fieldOfView", &Camera::fieldOfView_)
        .field("orthographicSize", &Camera::orthographicSize_)
        .field("nearClipPlane", &Camera::near_)
        .field("farClipPlane", &Camera::far_)
        .rule([](const PlacedComponent& camera, SceneDataReport& report) {
            // Nothing lies between clip planes in the wrong order, and a
            // perspective view cannot start at the eye itself.
            const nlohmann::json* orthographic = camera.field("orthographic");
            // A camera that leaves the field out counts as perspective and gets the stricter
            // checks below.
            const bool flat = orthographic && orthographic->get<bool>();
            const nlohmann::json* nearField = camera.field("nearClipPlane");
            const nlohmann::json* farField = camera.field("farClipPlane");
            // A plane left out is judged by the value a new Camera has, so one written plane is
            // still checked against the other's default, and a changed default is followed here by
            // itself.
            const float nearest = nearField ? nearField->get<float>() : Camera().nearClipPlane();
            const float farthest = farField ? farField->get<float>() : Camera().farClipPlane();
            // Written as a negation so that equal planes and a NaN are refused too: near 5 and far
            // 5 fail just as near 10 and far 5 do.
            if (!(nearest < farthest)) {
                report.refuse(
                    camera.fieldLocation(nearField ? "nearClipPlane" : "farClipPlane"),
                    "a near clip plane nearer than the far one (nothing lies between them, so the camera sees nothing), "
                    "but the near one is at " +
                        (nearField ? nearField->dump() : shortNumber(nearest)) + " and the far one at " +
                        (farField ? farField->dump() : shortNumber(farthest)));
                // One complaint per camera: the checks after this one take the planes to be in
                // order.
                return;
            }
            // Only perspective needs this: an orthographic camera may have its near plane at 0 or
            // behind it, say at -5.
            if (!flat && !(nearest > 0.0f)) {
                report.refuse(camera.fieldLocation("nearClipPlane"),
                              "a perspective camera's near clip plane in front of it (above 0), not " +
                                  (nearField ? nearField->dump() : shortNumber(nearest)));
                return;
            }
            // A perspective view of 0 degrees sees nothing (every tap ray is the
            // same ray), and one of 180 or more has no finite projection.
            if (flat) return;
            const nlohmann::json* fov = camera.field("fieldOfView");
            const float degrees = fov ? fov->get<float>() : Camera().fieldOfView();
            // Both ends are excluded and a NaN fails as well: 60 passes, 0 and 180 are refused.
            if (!(degrees > 0.0f && degrees < 180.0f)) {
                report.refuse(camera.fieldLocation("fieldOfView"),
                              "a perspective camera's field of view between 0 and 180 degrees (both excluded), not " +
                                  (fov ? fov->dump() : std::to_string(degrees)));
            }
        });
}

}  // namespace engine

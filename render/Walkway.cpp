// Walkway.cpp: sampling the path by length and standing boards across it.
#include "render/Walkway.h"

#include "engine/core/Transform.h"
#include "engine/motion/SplinePath.h"

#include <cmath>
#include <cstring>

namespace render {

namespace {

// Copies as many bytes as out.model holds, straight from the matrix's column-by-column storage, so
// that array must not be larger than a Mat4.
void store(MeshInstance& out, const engine::Mat4& m, const engine::Vec3& rgb) {
    std::memcpy(out.model, &m[0][0], sizeof(out.model));
    out.color[0] = rgb.x;
    out.color[1] = rgb.y;
    out.color[2] = rgb.z;
    out.color[3] = 1.0f;
    out.params[0] = out.params[1] = out.params[2] = out.params[3] = 0.0f;
}

// A board's shade: neighbouring boards differ a little, as real planks do.
engine::Vec3 plankShade(int i) {
    // The fractional part runs 0, 0.618, 0.236, 0.854, so adjacent boards get clearly different
    // blends.
    const float wobble = std::fmod(static_cast<float>(i) * 0.618034f, 1.0f);
    const engine::Vec3 light(0.80f, 0.60f, 0.38f);
    const engine::Vec3 dark(0.70f, 0.50f, 0.31f);
    return light + (dark - light) * wobble;
}

}  // namespace

// The points and placement are compared exactly with the last build's. True also covers a path of
// no length, which leaves both lists empty.
bool Walkway::update(const engine::SplinePath& path) {
    const engine::Mat4& placement = path.transform().localToWorldMatrix();
    if (built_ && builtPoints_ == path.points && builtPlacement_ == placement) return false;
    built_ = true;
    builtPoints_ = path.points;
    builtPlacement_ = placement;
    planks_.clear();
    posts_.clear();

    const engine::Vec3 scale(glm::length(engine::Vec3(placement[0])), glm::length(engine::Vec3(placement[1])),
                             glm::length(engine::Vec3(placement[2])));
    const float length = path.localLength() * scale.x;
    if (length <= 0.0f) return true;
    // Rounding down widens the gaps instead of crowding boards: a length of 10 gives 27 boards
    // about 0.37 apart. A very short path still gets one.
    const int count = std::max(1, static_cast<int>(std::floor(length / look_.plankSpacing)));
    const double step = 1.0 / count;
    const engine::Vec3 up(0.0f, 1.0f, 0.0f);
    // Starting at the full spacing gives the first board its posts.
    float sincePost = look_.postSpacing;
    for (int i = 0; i < count; ++i) {
        const double at = (i + 0.5) * step;
        const engine::Vec3 centre = path.pointAt(at);
        // Direction comes from the chord over this board's own share of the path, clamped at both
        // ends.
        engine::Vec3 along = path.pointAt(std::min(1.0, at + step * 0.5)) - path.pointAt(std::max(0.0, at - step * 0.5));
        along.y = 0.0f;
        // Once flattened, a vertical or zero chord has no direction to normalise, so the board
        // faces +z.
        if (glm::dot(along, along) < 1e-10f) along = {0.0f, 0.0f, 1.0f};
        along = glm::normalize(along);
        const engine::Vec3 across = glm::cross(up, along);

        // Board centre, not top: 0.04 + 0.05 puts it 0.09 below the path.
        const engine::Vec3 deck = centre - up * (look_.deckDrop + kPlankThickness * 0.5f);
        engine::Mat4 m(1.0f);
        m[0] = engine::Vec4(across, 0.0f);
        m[1] = engine::Vec4(up, 0.0f);
        m[2] = engine::Vec4(along, 0.0f);
        m[3] = engine::Vec4(deck, 1.0f);
        planks_.emplace_back();
        store(planks_.back(), m, plankShade(i));

        sincePost += look_.plankSpacing;
        if (sincePost < look_.postSpacing) continue;
        sincePost = 0.0f;
        for (float side : {-1.0f, 1.0f}) {
            engine::Mat4 post(1.0f);
            // Insetting by the radius puts the post's axis 0.505 from the middle, its outer side
            // flush with the board's end.
            const engine::Vec3 foot = deck + across * (side * (kPlankWidth * 0.5f - kPostRadius));
            post[3] = engine::Vec4(foot - up * (kPostHeight * 0.5f - kPlankThickness), 1.0f);
            posts_.emplace_back();
            store(posts_.back(), post, {0.50f, 0.34f, 0.20f});
        }
    }
    return true;
}

}  // namespace render

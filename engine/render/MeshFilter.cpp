// MeshFilter.cpp: building the described shape, once for all filters that describe the same one.
#include "engine/render/MeshFilter.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <deque>
#include <map>
#include <mutex>
#include <tuple>

namespace engine {

namespace {

// Floats by their bits, so that equal descriptions match exactly and a NaN
// still orders.
struct ShapeKey {
    std::string shape;
    std::array<std::uint32_t, 5> numbers;
    std::int32_t segments = 0;

    // Spelt out: the browser's standard library has no three-way comparison for strings.
    friend bool operator<(const ShapeKey& a, const ShapeKey& b) {
        return std::tie(a.shape, a.numbers, a.segments) < std::tie(b.shape, b.numbers, b.segments);
    }
};

// The last shapes built stay built while no filter uses them, so that the next
// level, which mostly places the same rafts, builds none of them again.
constexpr std::size_t kKeptShapes = 32;

struct MeshCache {
    std::mutex mutex;
    std::map<ShapeKey, std::weak_ptr<const Mesh>> byShape;
    std::deque<std::shared_ptr<const Mesh>> recent;
    std::size_t pruneAt = 64;
};

MeshCache& meshCache() {
    static MeshCache cache;
    return cache;
}

Mesh build(const std::string& shape, const Vec3& size, float radius, float height, int segments) {
    if (shape == "box") return makeBox(size);
    if (shape == "roundedBox") return makeRoundedBox(size, radius, segments);
    if (shape == "plank") return makePlank(size, radius);
    if (shape == "sphere") return makeSphere(radius, segments);
    if (shape == "capsule") return makeCapsule(radius, height, segments);
    if (shape == "cylinder") return makeCylinder(radius, height, segments);
    return makeBox(size);
}

// The bits of a size, so equal shapes key alike (the browser's library has no std::bit_cast).
std::uint32_t floatBits(float value) {
    std::uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

bool knownShape(const std::string& shape) {
    return shape == "box" || shape == "roundedBox" || shape == "plank" || shape == "sphere" || shape == "capsule" ||
           shape == "cylinder";
}

}  // namespace

const std::shared_ptr<const Mesh>& MeshFilter::mesh() const {
    if (mesh_) return mesh_;
    if (!knownShape(shape_)) logWarning("MeshFilter: unknown shape \"" + shape_ + "\"; drawing a box instead");
    ShapeKey key{
        shape_, {floatBits(size_.x), floatBits(size_.y), floatBits(size_.z), floatBits(radius_), floatBits(height_)}, segments_};
    MeshCache& cache = meshCache();
    const std::lock_guard<std::mutex> lock(cache.mutex);
    std::weak_ptr<const Mesh>& slot = cache.byShape[std::move(key)];
    mesh_ = slot.lock();
    if (mesh_) return mesh_;
    mesh_ = std::make_shared<const Mesh>(build(shape_, size_, radius_, height_, segments_));
    slot = mesh_;
    cache.recent.push_back(mesh_);
    if (cache.recent.size() > kKeptShapes) cache.recent.pop_front();
    // Shapes no filter uses any more are forgotten whenever the table has doubled.
    if (cache.byShape.size() >= cache.pruneAt) {
        std::erase_if(cache.byShape, [](const auto& entry) { return entry.second.expired(); });
        cache.pruneAt = std::max<std::size_t>(64, 2 * cache.byShape.size());
    }
    return mesh_;
}

void MeshFilter::setShape(std::string shape, const Vec3& size, float radius, float height, int segments) {
    shape_ = std::move(shape);
    size_ = size;
    radius_ = radius;
    height_ = height;
    segments_ = segments;
    mesh_.reset();
}

}  // namespace engine

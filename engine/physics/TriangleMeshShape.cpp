// TriangleMeshShape.cpp: building the triangle tree, and the cache that shares it by mesh.
#include "engine/physics/TriangleMeshShape.h"

#include "engine/render/Mesh.h"

#include <algorithm>
#include <mutex>
#include <numeric>
#include <unordered_map>

namespace engine {

namespace {

constexpr int kLeafTriangles = 4;

struct Cached {
    std::weak_ptr<const Mesh> mesh;  // also tells a new mesh at a freed address from the old one
    std::shared_ptr<const TriangleMeshShape> shape;
};

struct ShapeCache {
    std::mutex mutex;
    std::unordered_map<const Mesh*, Cached> byMesh;

    // Shapes of meshes that have gone go at the next new mesh: meshes are made
    // rarely (a level's few shapes), so the table stays short and the sweep cheap.
    void dropShapesOfGoneMeshes() {
        std::erase_if(byMesh, [](const auto& entry) { return entry.second.mesh.expired(); });
    }
};

ShapeCache& shapeCache() {
    static ShapeCache cache;
    return cache;
}

}  // namespace

TriangleMeshShape::TriangleMeshShape(const std::vector<Vec3>& positions, const std::vector<std::uint32_t>& indices) {
    const int count = static_cast<int>(indices.size() / 3);
    std::vector<Vec3> centroids;
    std::vector<Vec3> source;
    for (int t = 0; t < count; ++t) {
        const std::uint32_t i0 = indices[3 * t], i1 = indices[3 * t + 1], i2 = indices[3 * t + 2];
        if (i0 >= positions.size() || i1 >= positions.size() || i2 >= positions.size()) continue;
        source.insert(source.end(), {positions[i0], positions[i1], positions[i2]});
        centroids.push_back((positions[i0] + positions[i1] + positions[i2]) / 3.0f);
    }
    if (centroids.empty()) return;
    std::vector<int> order(centroids.size());
    std::iota(order.begin(), order.end(), 0);
    nodes_.reserve(2 * centroids.size() / kLeafTriangles + 1);
    buildNode(order, centroids, source, 0, static_cast<int>(order.size()));
    corners_.reserve(source.size());
    for (int t : order) corners_.insert(corners_.end(), {source[3 * t], source[3 * t + 1], source[3 * t + 2]});
    // Children come after their parent, so a backward pass sees children first.
    std::vector<Aabb> boxes(nodes_.size());
    for (int i = static_cast<int>(nodes_.size()) - 1; i >= 0; --i) {
        Node& n = nodes_[i];
        if (n.count > 0) {
            boxes[i] = Aabb::empty();
            for (int k = 3 * n.first; k < 3 * (n.first + n.count); ++k) boxes[i].include(corners_[k]);
        } else {
            boxes[i] = merged(boxes[i + 1], boxes[n.right]);
        }
        n.centre = boxes[i].center();
        n.extents = boxes[i].extents();
    }
}

// Splits at the median of the centroids along their widest axis.
int TriangleMeshShape::buildNode(std::vector<int>& order, const std::vector<Vec3>& centroids, const std::vector<Vec3>& source,
                                 int first, int count) {
    const int index = static_cast<int>(nodes_.size());
    nodes_.emplace_back();
    if (count <= kLeafTriangles) {
        nodes_[index].first = first;
        nodes_[index].count = count;
        return index;
    }
    Aabb spread = Aabb::empty();
    for (int i = first; i < first + count; ++i) spread.include(centroids[order[i]]);
    const Vec3 size = spread.max - spread.min;
    const int axis = size.x >= size.y && size.x >= size.z ? 0 : (size.y >= size.z ? 1 : 2);
    const int half = count / 2;
    std::nth_element(order.begin() + first, order.begin() + first + half, order.begin() + first + count,
                     [&](int a, int b) { return centroids[a][axis] < centroids[b][axis]; });
    buildNode(order, centroids, source, first, half);
    const int right = buildNode(order, centroids, source, first + half, count - half);
    nodes_[index].right = right;
    return index;
}

std::shared_ptr<const TriangleMeshShape> TriangleMeshShape::of(const std::shared_ptr<const Mesh>& mesh) {
    if (!mesh) return nullptr;
    ShapeCache& cache = shapeCache();
    const std::lock_guard<std::mutex> lock(cache.mutex);
    if (const auto found = cache.byMesh.find(mesh.get()); found != cache.byMesh.end()) {
        // The address alone may name a newer mesh once the old one has gone.
        const std::weak_ptr<const Mesh>& known = found->second.mesh;
        if (!known.owner_before(mesh) && !mesh.owner_before(known)) return found->second.shape;
    }
    cache.dropShapesOfGoneMeshes();
    auto shape = std::make_shared<const TriangleMeshShape>(mesh->positions(), mesh->indices());
    cache.byMesh[mesh.get()] = Cached{mesh, shape};
    return shape;
}

}  // namespace engine

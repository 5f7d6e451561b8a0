// MeshLibrary.cpp: content hashing and the instance cache.
#include "render/MeshLibrary.h"

#include <cstring>

namespace render {

namespace {

void mix(std::uint64_t& hash, const void* data, std::size_t bytes) {
    const auto* p = static_cast<const unsigned char*>(data);
    for (std::size_t i = 0; i < bytes; ++i) {
        hash ^= p[i];
        hash *= 1099511628211ull;
    }
}

bool sameContent(const engine::Mesh& a, const engine::Mesh& b) {
    return a.positions() == b.positions() && a.normals() == b.normals() && a.indices() == b.indices();
}

}  // namespace

std::uint64_t MeshLibrary::contentHash(const engine::Mesh& mesh) {
    std::uint64_t hash = 14695981039346656037ull;
    mix(hash, mesh.positions().data(), mesh.positions().size() * sizeof(engine::Vec3));
    mix(hash, mesh.indices().data(), mesh.indices().size() * sizeof(std::uint32_t));
    return hash;
}

int MeshLibrary::add(std::shared_ptr<const engine::Mesh> mesh) {
    const std::uint64_t hash = contentHash(*mesh);
    auto [first, last] = byContent_.equal_range(hash);
    for (auto it = first; it != last; ++it) {
        if (sameContent(*shapes_[static_cast<std::size_t>(it->second)], *mesh)) return it->second;
    }
    const int id = static_cast<int>(shapes_.size());
    shapes_.push_back(std::move(mesh));
    byContent_.emplace(hash, id);
    return id;
}

int MeshLibrary::idFor(const std::shared_ptr<const engine::Mesh>& mesh) {
    if (!mesh || mesh->indices().empty()) return -1;
    auto it = seen_.find(mesh.get());
    // The address may belong to a newer mesh once the old one is gone: the
    // weak pointer tells the two apart.
    if (it != seen_.end() && !it->second.mesh.expired()) return it->second.id;
    const int id = add(mesh);
    seen_[mesh.get()] = Seen{mesh, id};
    return id;
}

void MeshLibrary::prune() {
    for (auto it = seen_.begin(); it != seen_.end();) {
        it = it->second.mesh.expired() ? seen_.erase(it) : std::next(it);
    }
}

}  // namespace render

// MeshLibrary.cpp: content hashing and the instance cache.
#include "render/MeshLibrary.h"

#include <algorithm>
#include <cstdint>

namespace render {

namespace {

// Folds the bytes into a running 64-bit FNV-1a value, so calls can be chained and their order
// counts. The unsigned product wraps, which the hash relies on.
void mix(std::uint64_t& hash, const void* data, std::size_t bytes) {
    const auto* p = static_cast<const unsigned char*>(data);
    for (std::size_t i = 0; i < bytes; ++i) {
        hash ^= p[i];
        hash *= 1099511628211ull;
    }
}

// Normals are not part of the hash, so meshes that differ only in normals share a hash and are
// told apart here.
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

// An equal hash only nominates candidates; the full comparison decides. The stored pointer keeps
// the first mesh of each shape alive, and the id is its index in shapes_.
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

// Linear probing: stops at the address's own slot or at the first free one. The table must not be
// empty and must keep a free slot, or the search would not end.
std::size_t MeshLibrary::slotFor(const engine::Mesh* address) const {
    const std::size_t mask = seen_.size() - 1;
    std::size_t slot = static_cast<std::size_t>((reinterpret_cast<std::uintptr_t>(address) >> 4) * 0x9E3779B97F4A7C15ull) & mask;
    while (seen_[slot].address && seen_[slot].address != address) slot = (slot + 1) & mask;
    return slot;
}

void MeshLibrary::remember(const std::shared_ptr<const engine::Mesh>& mesh, int id) {
    // Grows before passing half full: with 64 slots, the 33rd entry doubles the table to 128.
    // Expired entries are dropped on the way.
    if ((seenCount_ + 1) * 2 > seen_.size()) {
        std::vector<Seen> old = std::move(seen_);
        seen_.assign(std::max<std::size_t>(64, old.size() * 2), Seen{});
        seenCount_ = 0;
        for (Seen& s : old) {
            if (!s.address || s.mesh.expired()) continue;
            seen_[slotFor(s.address)] = std::move(s);
            ++seenCount_;
        }
    }
    Seen& slot = seen_[slotFor(mesh.get())];
    if (!slot.address) ++seenCount_;
    // A dead entry at a reused address is overwritten in place, which is why the count rises only
    // for a free slot.
    slot = Seen{mesh.get(), mesh, id};
}

int MeshLibrary::idFor(const std::shared_ptr<const engine::Mesh>& mesh) {
    if (!mesh || mesh->indices().empty()) return -1;
    if (!seen_.empty()) {
        const Seen& slot = seen_[slotFor(mesh.get())];
        // The address may belong to a newer mesh once the old one is gone: the
        // weak pointer tells the two apart.
        if (slot.address && !slot.mesh.expired()) return slot.id;
    }
    const int id = add(mesh);
    remember(mesh, id);
    return id;
}

// Rebuilds at the same size instead of blanking dead slots, because a hole in a probe chain would
// hide the entries behind it.
void MeshLibrary::prune() {
    std::vector<Seen> old = std::move(seen_);
    seen_.assign(old.size(), Seen{});
    seenCount_ = 0;
    for (Seen& s : old) {
        if (!s.address || s.mesh.expired()) continue;
        seen_[slotFor(s.address)] = std::move(s);
        ++seenCount_;
    }
}

}  // namespace render

// MeshLibrary.h: gives every distinct mesh shape one id, so objects of one shape draw as one instanced batch.
#pragma once

#include "engine/render/Mesh.h"

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

namespace render {

// Every MeshFilter owns its mesh instance, so forty rafts of one template hold
// forty equal meshes. The library maps each instance to the id of its shape
// (by content), remembering instances it has seen so the content is hashed
// once per instance. Ids count up from 0 and are never reused; the GPU side
// uploads each id's mesh once.
class MeshLibrary {
public:
    // The id for a mesh instance (registering its shape when new); -1 for an
    // empty mesh or none.
    int idFor(const std::shared_ptr<const engine::Mesh>& mesh);
    // Registers a mesh the renderer itself draws (walkway boards, the water sheet).
    int add(std::shared_ptr<const engine::Mesh> mesh);

    int count() const { return static_cast<int>(shapes_.size()); }
    const engine::Mesh& mesh(int id) const { return *shapes_[static_cast<std::size_t>(id)]; }
    // Instances remembered (tests).
    std::size_t trackedInstances() const { return seenCount_; }
    // Forgets instances that have gone; cheap enough to call every few seconds.
    void prune();

private:
    // Instances by address in an open-addressed table: one probe, usually
    // one cache line, per renderer per frame.
    struct Seen {
        const engine::Mesh* address = nullptr;
        std::weak_ptr<const engine::Mesh> mesh;
        int id = -1;
    };
    static std::uint64_t contentHash(const engine::Mesh& mesh);
    std::size_t slotFor(const engine::Mesh* address) const;
    void remember(const std::shared_ptr<const engine::Mesh>& mesh, int id);

    std::vector<std::shared_ptr<const engine::Mesh>> shapes_;
    std::unordered_multimap<std::uint64_t, int> byContent_;
    std::vector<Seen> seen_;  // size a power of two, at most half full
    std::size_t seenCount_ = 0;
};

}  // namespace render

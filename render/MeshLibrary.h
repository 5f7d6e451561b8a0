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
    // Instances seen so far whose mesh is still alive (tests).
    std::size_t trackedInstances() const { return seen_.size(); }
    // Forgets instances that have gone; cheap enough to call every few seconds.
    void prune();

private:
    struct Seen {
        std::weak_ptr<const engine::Mesh> mesh;
        int id = -1;
    };
    static std::uint64_t contentHash(const engine::Mesh& mesh);

    std::vector<std::shared_ptr<const engine::Mesh>> shapes_;
    std::unordered_multimap<std::uint64_t, int> byContent_;
    std::unordered_map<const engine::Mesh*, Seen> seen_;
};

}  // namespace render

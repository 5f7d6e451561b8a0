// TweenTargets.h: which tweens are registered on each target key, oldest to newest.
#pragma once

#include "engine/motion/TweenPool.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace engine::tween {

// Target key -> the tweens registered on it, linked through their details.
// Open addressing, so steady use allocates nothing.
class TweenTargets {
public:
    // Appends the tween to its target's list (its detail names the target).
    void add(TweenPool& pool, std::uint32_t index);
    void remove(TweenPool& pool, std::uint32_t index);
    int count(const void* key) const;
    // The newest tween on the target, kNone when there is none; older ones
    // follow through Detail::prevOnTarget.
    std::uint32_t newest(const void* key) const;

private:
    struct Entry {
        const void* key = nullptr;
        std::uint32_t head = kNone;
        std::uint32_t tail = kNone;
        std::uint32_t count = 0;
    };
    Entry* find(const void* key);
    const Entry* find(const void* key) const;
    Entry& findOrInsert(const void* key);
    void erase(Entry& entry);
    std::size_t home(const void* key) const;
    void grow();

    std::vector<Entry> table_;
    std::size_t used_ = 0;
};

}  // namespace engine::tween

// Sound.cpp: counting and forwarding sound requests.
#include "engine/services/Sound.h"

#include "engine/platform/Platform.h"

#include <algorithm>
#include <numeric>

namespace engine {

// Keeps a play count for each named sound and forwards requests to the platform if one is
// attached. An id indexes both names_ and counts_, which setNames replaces together, so ids
// obtained before that call may no longer fit.
void Sound::setNames(std::vector<std::string> names) {
    names_ = std::move(names);
    counts_.assign(names_.size(), 0);
    ambience_ = -1;
}

int Sound::idOf(std::string_view name) const {
    const auto it = std::find(names_.begin(), names_.end(), name);
    return it == names_.end() ? -1 : static_cast<int>(it - names_.begin());
}

void Sound::play(int id, float pitch) {
    // Drops idOf's -1 for an unknown name before it can index counts_ or be counted.
    if (id < 0 || static_cast<std::size_t>(id) >= counts_.size()) return;
    ++counts_[static_cast<std::size_t>(id)];
    if (platform_) platform_->playSound(id, pitch);
}

void Sound::setAmbience(int id) {
    // With three names, id 3 becomes -1, which stops the ambience.
    if (id >= static_cast<int>(names_.size())) id = -1;
    if (id < -1) id = -1;
    if (id == ambience_) return;
    ambience_ = id;
    if (platform_) platform_->setAmbience(id);
}

int Sound::playCount(int id) const {
    return id >= 0 && static_cast<std::size_t>(id) < counts_.size() ? counts_[static_cast<std::size_t>(id)] : 0;
}

int Sound::totalPlayCount() const { return std::accumulate(counts_.begin(), counts_.end(), 0); }

}  // namespace engine

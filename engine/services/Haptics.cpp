// Haptics.cpp: counting and forwarding preset requests.
#include "engine/services/Haptics.h"

#include "engine/platform/Platform.h"

#include <numeric>

namespace engine {

void Haptics::play(HapticPreset preset) {
    ++counts_[static_cast<std::size_t>(preset)];
    if (platform_) platform_->playHaptic(preset);
}

int Haptics::totalPlayCount() const { return std::accumulate(counts_.begin(), counts_.end(), 0); }

}  // namespace engine

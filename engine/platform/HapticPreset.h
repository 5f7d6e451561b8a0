// HapticPreset.h: the haptic patterns a platform can play.
#pragma once

namespace engine {

enum class HapticPreset { SoftImpact, Count };

}  // namespace engine

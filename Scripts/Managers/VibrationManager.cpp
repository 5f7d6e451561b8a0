// VibrationManager.cpp: the soft-impact preset.
#include "Scripts/Managers/VibrationManager.h"

#include "Scripts/Managers/PlayerSettings.h"
#include "engine/core/World.h"
#include "engine/services/Haptics.h"

namespace raftline {

thread_local VibrationManager* VibrationManager::instance_ = nullptr;

void VibrationManager::awake() { SetInstance(this); }

void VibrationManager::onDestroy() {
    if (instance_ == this) instance_ = nullptr;
}

void VibrationManager::PlayVibration() {
    // Read at each play: the player may switch haptics off in the middle of a level.
    if (!settings::isOn(world(), settings::kHaptics)) return;
    world().haptics().play(engine::HapticPreset::SoftImpact);
}

}  // namespace raftline

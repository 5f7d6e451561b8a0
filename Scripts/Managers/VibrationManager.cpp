// VibrationManager.cpp: the soft-impact preset.
#include "Scripts/Managers/VibrationManager.h"

#include "engine/core/World.h"

namespace raftline {

thread_local VibrationManager* VibrationManager::instance_ = nullptr;

void VibrationManager::awake() { SetInstance(this); }

void VibrationManager::onDestroy() {
    if (instance_ == this) instance_ = nullptr;
}

void VibrationManager::PlayVibration() { world().haptics().play(engine::HapticPreset::SoftImpact); }

}  // namespace raftline

// VibrationManager.cpp: the soft-impact preset.
#include "Scripts/Managers/VibrationManager.h"

#include "Scripts/Managers/PlayerSettings.h"
#include "engine/core/World.h"
#include "engine/services/Haptics.h"

namespace raftline {

VibrationManager* VibrationManager::Instance(const engine::World& world) { return world.publishedInstance<VibrationManager>(); }

void VibrationManager::SetInstance(engine::World& world, VibrationManager* instance) { world.publishInstance(instance); }

void VibrationManager::awake() { SetInstance(world(), this); }

// A destroyed instance must never be reached.
void VibrationManager::onDestroy() { world().withdrawInstance(this); }

void VibrationManager::PlayVibration() {
    // Read at each play: the player may switch haptics off in the middle of a level.
    if (!settings::isOn(world(), settings::kHaptics)) return;
    world().haptics().play(engine::HapticPreset::SoftImpact);
}

}  // namespace raftline

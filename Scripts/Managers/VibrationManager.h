// VibrationManager.h: plays the game's one haptic effect, the soft impact.
#pragma once

#include "engine/core/Component.h"

namespace raftline {

class VibrationManager : public engine::Component {
public:
    // The game's instance created last; empty when none exists (a level scene
    // run without the boot scene): callers then skip the vibration. Kept by the
    // game's world, so another game in the same process has its own.
    static VibrationManager* Instance(const engine::World& world);
    static void SetInstance(engine::World& world, VibrationManager* instance);

    // Nothing while the player has switched haptics off.
    void PlayVibration();

protected:
    void awake() override;
    void onDestroy() override;
};

}  // namespace raftline

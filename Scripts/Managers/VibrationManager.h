// VibrationManager.h: plays the game's one haptic effect, the soft impact.
#pragma once

#include "engine/core/Component.h"

namespace raftline {

class VibrationManager : public engine::Component {
public:
    // The instance created last; empty when none exists (a level scene run
    // without the boot scene): callers then skip the vibration.
    static VibrationManager* Instance() { return instance_; }
    static void SetInstance(VibrationManager* instance) { instance_ = instance; }

    // Nothing while the player has switched haptics off.
    void PlayVibration();

protected:
    void awake() override;
    void onDestroy() override;

private:
    // One per game thread: the level checker runs several games at once, each
    // on a thread of its own, and each game reaches only its own boot object.
    static thread_local VibrationManager* instance_;
};

}  // namespace raftline

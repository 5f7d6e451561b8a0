// SettingsPanel.h: opens and closes the settings panel, holding the level still while it is open.
#pragma once

#include "engine/core/Component.h"

namespace engine {
class GameObject;
}

namespace raftline {

// The gear button calls Open and the panel's close button Close. While the
// panel is open the game is paused: nothing moves, boards or sails behind it,
// and a level in progress takes up exactly where it stood when it closes.
// The panel (a full-screen backdrop) catches every tap meant for the rafts.
class SettingsPanel final : public engine::Component {
public:
    engine::GameObject* panel = nullptr;

    void Open();
    void Close();
    bool isOpen() const { return open; }

protected:
    void awake() override;
    // Leaving the scene with the panel open must not leave the game paused.
    void onDisable() override;

private:
    void show(bool shown);

    bool open = false;
};

}  // namespace raftline

// SettingsPanel.h: the settings panel: opening and closing it, holding the level still while it is open, and its on/off toggles.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace engine {
class GameObject;
}

namespace raftline {

struct PlayerSetting;

// The gear button calls Open and the panel's close button Close. While the
// panel is open the game is paused: nothing moves, boards or sails behind it,
// and a level in progress takes up exactly where it stood when it closes.
// The panel (a full-screen backdrop) catches every tap meant for the rafts.
//
// Escape (the desktop's key, a browser's too) closes the open panel as its
// close button does.
//
// Each toggle is a button whose click calls its Flip method; it shows the
// stored value as "On" or "Off" in the first text label on or under it, and in
// its image's colour, each time the panel opens and after each flip.
class SettingsPanel final : public engine::Component {
public:
    engine::GameObject* panel = nullptr;
    engine::GameObject* soundToggle = nullptr;
    engine::GameObject* hapticsToggle = nullptr;
    engine::GameObject* symbolsToggle = nullptr;
    engine::GameObject* noticeToggle = nullptr;

    void Open();
    void Close();
    void FlipSound();
    void FlipHaptics();
    void FlipSymbols();
    void FlipNotice();
    bool isOpen() const { return open; }

    static constexpr engine::Color kOnColor{0.16f, 0.62f, 0.36f, 1.0f};
    static constexpr engine::Color kOffColor{0.42f, 0.45f, 0.5f, 1.0f};

protected:
    void awake() override;
    void update() override;
    // Leaving the scene with the panel open must not leave the game paused.
    void onDisable() override;

private:
    void show(bool shown);
    void flip(const PlayerSetting& setting, engine::GameObject* toggle);
    void showState(const PlayerSetting& setting, engine::GameObject* toggle);

    bool open = false;
};

}  // namespace raftline

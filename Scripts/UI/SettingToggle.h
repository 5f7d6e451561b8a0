// SettingToggle.h: one on/off option of the settings panel: a button that flips a stored setting and shows its state.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"

#include <string>

namespace engine {
class Image;
class Text;
}  // namespace engine

namespace raftline {

struct PlayerSetting;

// Sits on a button whose click calls Flip. It shows the stored value each
// time it is shown (so it is right when the panel opens), as the text "On" or
// "Off" and the button image's colour.
class SettingToggle final : public engine::Component {
public:
    // "Sound", "Haptics" or "Symbols".
    std::string key;
    engine::Text* stateText = nullptr;
    engine::Color onColor{0.16f, 0.62f, 0.36f, 1.0f};
    engine::Color offColor{0.42f, 0.45f, 0.5f, 1.0f};

    void Flip();
    bool isOn();

protected:
    void awake() override;
    void onEnable() override { show(); }

private:
    void show();

    const PlayerSetting* setting = nullptr;
};

}  // namespace raftline

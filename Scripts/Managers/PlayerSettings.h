// PlayerSettings.h: the player's on/off options, stored beside the level as integers (1 on, 0 off).
#pragma once

#include <cstdint>
#include <string_view>

namespace engine {
class World;
}

namespace raftline {

// One option of the settings panel: its key in the settings store and the
// value it has until the player changes it. A store written before the option
// existed holds no such key, and so reads as the default.
struct PlayerSetting {
    const char* key = nullptr;
    std::int32_t defaultValue = 0;
};

namespace settings {

// Read by the sound system; written here.
inline constexpr PlayerSetting kSound{"Sound", 1};
inline constexpr PlayerSetting kHaptics{"Haptics", 1};
// Colour-blind marks on rafts and customers.
inline constexpr PlayerSetting kSymbols{"Symbols", 0};
// The notice that the level as it stands can no longer be won.
inline constexpr PlayerSetting kNotice{"Notice", 1};
inline constexpr const PlayerSetting* kAll[] = {&kSound, &kHaptics, &kSymbols, &kNotice};

// Any stored value but 0 counts as on, so a hand-edited 2 does not turn an option off.
bool isOn(engine::World& world, const PlayerSetting& setting);
void setOn(engine::World& world, const PlayerSetting& setting, bool on);
// The option stored under a key (one of the constants above), or nullptr.
const PlayerSetting* find(std::string_view key);

}  // namespace settings
}  // namespace raftline

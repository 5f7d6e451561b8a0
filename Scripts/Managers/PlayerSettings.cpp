// PlayerSettings.cpp: reading and writing the player's options.
#include "Scripts/Managers/PlayerSettings.h"

#include "engine/core/World.h"
#include "engine/core/Settings.h"

namespace raftline::settings {

bool isOn(engine::World& world, const PlayerSetting& setting) {
    return world.settings().getInt(setting.key, setting.defaultValue) != 0;
}

// Writes exactly 1 or 0, so setting an option on replaces a hand-edited 2 with 1.
void setOn(engine::World& world, const PlayerSetting& setting, bool on) { world.settings().setInt(setting.key, on ? 1 : 0); }

const PlayerSetting* find(std::string_view key) {
    for (const PlayerSetting* setting : kAll) {
        // With a string_view on one side this compares characters, not addresses, and upper and
        // lower case differ.
        if (key == setting->key) return setting;
    }
    return nullptr;
}

}  // namespace raftline::settings

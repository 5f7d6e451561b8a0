// SettingsPanel.cpp: showing the panel and pausing the game around it.
#include "Scripts/UI/SettingsPanel.h"

#include "engine/core/GameObject.h"
#include "engine/core/World.h"

namespace raftline {

void SettingsPanel::awake() {
    if (panel) panel->setActive(false);
}

void SettingsPanel::Open() {
    if (open || !panel) return;
    show(true);
}

void SettingsPanel::Close() {
    if (!open) return;
    show(false);
}

void SettingsPanel::onDisable() {
    if (open) world().setPaused(false);
    open = false;
}

void SettingsPanel::show(bool shown) {
    open = shown;
    panel->setActive(shown);
    world().setPaused(shown);
    world().trace().emit("settings_panel", {{"open", shown}});
}

}  // namespace raftline

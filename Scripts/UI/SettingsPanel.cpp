// SettingsPanel.cpp: showing the panel, pausing the game around it, and flipping and showing its options.
#include "Scripts/UI/SettingsPanel.h"

#include "Scripts/Core/ColorSymbols.h"
#include "Scripts/Core/GameEvents.h"
#include "Scripts/Managers/PlayerSettings.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/core/EventHub.h"
#include "engine/input/Input.h"
#include "engine/ui/Graphic.h"

namespace raftline {

// Keeps the panel's visibility, the world's pause and the open flag in step, and lets toggles
// change stored options. Open and Close both go through show, which changes all three and
// publishes the result. No option value is kept here: a flip writes to the store, then redraws its
// toggle from it.
void SettingsPanel::awake() {
    if (panel) panel->setActive(false);
}

void SettingsPanel::update() {
    if (open && world().input().keyWentDown(engine::Key::Escape)) Close();
}

void SettingsPanel::Open() {
    // A second Open does nothing, and without a panel open never becomes true, so show can use
    // panel unchecked.
    if (open || !panel) return;
    show(true);
    showState(settings::kSound, soundToggle);
    showState(settings::kHaptics, hapticsToggle);
    showState(settings::kSymbols, symbolsToggle);
    showState(settings::kNotice, noticeToggle);
}

void SettingsPanel::Close() {
    if (open) show(false);
}

void SettingsPanel::FlipSound() { flip(settings::kSound, soundToggle); }
void SettingsPanel::FlipHaptics() { flip(settings::kHaptics, hapticsToggle); }
void SettingsPanel::FlipNotice() { flip(settings::kNotice, noticeToggle); }

void SettingsPanel::FlipSymbols() {
    flip(settings::kSymbols, symbolsToggle);
    // The marks follow at once, on the pieces behind the panel as well.
    RefreshAllSymbols(world());
}

void SettingsPanel::onDisable() {
    // Unpauses only when this panel was open, so a pause set elsewhere is left alone.
    if (open) world().setPaused(false);
    open = false;
}

void SettingsPanel::show(bool shown) {
    // Set before the event goes out, so a listener that asks isOpen gets the new state.
    open = shown;
    panel->setActive(shown);
    world().setPaused(shown);
    world().events().publish(SettingsPanelShown{shown});
}

void SettingsPanel::flip(const PlayerSetting& setting, engine::GameObject* toggle) {
    const bool on = !settings::isOn(world(), setting);
    settings::setOn(world(), setting, on);
    showState(setting, toggle);
}

void SettingsPanel::showState(const PlayerSetting& setting, engine::GameObject* toggle) {
    // A toggle left unset is skipped; its option can still be flipped.
    if (!toggle) return;
    const bool on = settings::isOn(world(), setting);
    if (engine::Text* label = toggle->findInSelfOrActiveDescendants<engine::Text>()) label->setText(on ? "On" : "Off");
    if (engine::Image* image = toggle->getComponent<engine::Image>()) image->setColor(on ? kOnColor : kOffColor);
}

}  // namespace raftline

// SettingToggle.cpp: flipping a stored option and showing it.
#include "Scripts/UI/SettingToggle.h"

#include "Scripts/Core/ColourSymbols.h"
#include "Scripts/Managers/PlayerSettings.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/ui/Graphic.h"

namespace raftline {

void SettingToggle::awake() {
    setting = settings::find(key);
    if (!setting) engine::logWarning(gameObject().name() + ": no setting is called \"" + key + "\"; the toggle does nothing");
}

bool SettingToggle::isOn() { return setting && settings::isOn(world(), *setting); }

void SettingToggle::Flip() {
    if (!setting) return;
    const bool on = !isOn();
    settings::setOn(world(), *setting, on);
    world().trace().emit("setting", {{"key", setting->key}, {"value", on ? 1 : 0}});
    // The marks follow at once, on the pieces behind the panel as well.
    if (setting == &settings::kSymbols) RefreshAllSymbols(world());
    show();
}

void SettingToggle::show() {
    if (!setting) return;
    const bool on = isOn();
    if (stateText) stateText->setText(on ? "On" : "Off");
    if (engine::Image* image = gameObject().getComponent<engine::Image>()) image->setColor(on ? onColor : offColor);
}

}  // namespace raftline

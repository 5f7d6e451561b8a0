// Controls.h: controls that take clicks: buttons and text fields.
#pragma once

#include "engine/core/Component.h"
#include "engine/scene/EventBinding.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace engine {

class ComponentRegistry;
class EventSystem;
class Text;
void registerUiComponents(ComponentRegistry& registry);

// A control the event system sends clicks to: the first one on the clicked
// graphic's object or above it. A click is a press and a release over the same
// control.
class Selectable : public Component {
public:
    bool interactable() const { return interactable_; }
    void setInteractable(bool interactable) { interactable_ = interactable; }

protected:
    // The event system that holds this control pressed or focused, if any.
    EventSystem* eventSystem() const { return heldBy_; }
    friend class EventSystem;
    virtual void onPointerDown() {}
    virtual void onClick() {}
    void onDisable() override;

private:
    friend void registerUiComponents(ComponentRegistry& registry);

    bool interactable_ = true;
    EventSystem* heldBy_ = nullptr;  // the event system that points at this control
};

// Runs its bound action (and the listeners code added) on each click.
class Button final : public Selectable {
public:
    void addClickListener(std::function<void()> listener) { listeners_.push_back(std::move(listener)); }
    // Clicks as the player would (nothing while not interactable or inactive).
    void click();
    int clickCount() const { return clicks_; }

protected:
    void onClick() override { click(); }

private:
    friend void registerUiComponents(ComponentRegistry& registry);

    EventBinding onClick_;
    std::vector<std::function<void()>> listeners_;
    int clicks_ = 0;
};

// One line of text entry. A press on the field gives it the keyboard focus; a
// press anywhere else takes it away. While focused it takes the typed text;
// Backspace removes the last character, Enter runs the bound onSubmit action
// with the text and ends the editing, Escape ends it without submitting.
class TextField final : public Selectable {
public:
    const std::string& text() const { return text_; }
    void setText(std::string text);
    bool isFocused() const;
    void submit();

private:
    friend class EventSystem;
    friend void registerUiComponents(ComponentRegistry& registry);

    void receive(const std::string& typed, bool backspace, bool enter, bool escape);
    void showText();

    std::string text_;
    std::int32_t characterLimit_ = 0;  // 0: none
    EventBinding onSubmit_;
    Text* textComponent_ = nullptr;  // the label that shows the text, when given
};

}  // namespace engine

// Controls.cpp: button clicks and text entry.
#include "engine/ui/Controls.h"

#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"

namespace engine {

void Selectable::onDisable() {
    if (heldBy_) heldBy_->forget(*this);
}

void Button::click() {
    if (!interactable() || !isActiveAndEnabled()) return;
    ++clicks_;
    // Copies: a listener or the bound action may add listeners or remove this button.
    const auto listeners = listeners_;
    const EventBinding action = onClick_;
    for (const auto& listener : listeners) listener();
    if (action.isSet()) action.invoke();
}

void TextField::setText(std::string text) {
    text_ = std::move(text);
    showText();
}

bool TextField::isFocused() const { return eventSystem() && eventSystem()->focused() == this; }

void TextField::submit() {
    const EventBinding action = onSubmit_;
    const std::string text = text_;
    if (action.isSet()) action.invoke(text);
}

void TextField::receive(const std::string& typed, bool backspace, bool enter, bool escape) {
    if (backspace && !text_.empty()) {
        // Back over one whole UTF-8 character: its continuation bytes, then its lead.
        std::size_t end = text_.size() - 1;
        while (end > 0 && (static_cast<unsigned char>(text_[end]) & 0xC0) == 0x80) --end;
        text_.erase(end);
    }
    for (std::size_t i = 0; i < typed.size(); ++i) {
        const auto byte = static_cast<unsigned char>(typed[i]);
        if (byte < 0x20 && byte != '\t') continue;  // control characters are keys, not text
        if (characterLimit_ > 0 && (byte & 0xC0) != 0x80) {
            std::size_t characters = 0;
            for (char c : text_) characters += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
            if (characters >= static_cast<std::size_t>(characterLimit_)) break;
        }
        text_ += typed[i];
    }
    showText();
    if (enter || escape) {
        if (isFocused()) eventSystem()->setFocus(nullptr);
        if (enter) submit();
    }
}

void TextField::showText() {
    if (textComponent_) textComponent_->setText(text_);
}

}  // namespace engine

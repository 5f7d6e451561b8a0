// UiComponents.cpp: scene-data names and fields of the user-interface components.
#include "engine/ui/UiComponents.h"

#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/EventBinding.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Controls.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/ScrollArea.h"

namespace engine {

// Ties each user-interface component type to the name scene data uses for it, and each data field
// to the member that holds its value. Types derived from Graphic get the shared fields through
// declareFields, while the others list their members directly. The strings are the data's
// vocabulary, so renaming one breaks scenes that use it, whereas a member can be renamed freely.
void registerUiComponents(ComponentRegistry& registry) {
    registry.add<Canvas>("Canvas")
        .field("referenceResolution", &Canvas::referenceResolution_)
        .field("matchWidthOrHeight", &Canvas::matchWidthOrHeight_)
        .field("sortingOrder", &Canvas::sortingOrder_);
    registry.add<RectTransform>("RectTransform")
        .field("anchorMin", &RectTransform::anchorMin_)
        .field("anchorMax", &RectTransform::anchorMax_)
        .field("pivot", &RectTransform::pivot_)
        .field("anchoredPosition", &RectTransform::anchoredPosition_)
        .field("sizeDelta", &RectTransform::sizeDelta_);

    auto image = registry.add<Image>("Image");
    Image::declareFields(image);
    auto text = registry.add<Text>("Text");
    // Graphic keeps these members private and does not befriend this function, so its own static
    // helper has to declare them. Text's own fields follow directly, since Text does befriend it.
    Graphic::declareFields(text);
    text.field("text", &Text::text_).field("fontSize", &Text::fontSize_).field("alignment", &Text::alignment_);
    registry.add<Mask>("Mask").field("showMaskGraphic", &Mask::showMaskGraphic_);
    registry.add<WorldText>("WorldText")
        .field("text", &WorldText::text_)
        .field("color", &WorldText::color_)
        .field("characterSize", &WorldText::characterSize_)
        .field("fontSize", &WorldText::fontSize_);

    // The interactable_ member belongs to Selectable, so its pointer names that class rather than
    // Button; the field type is spelled out as bool.
    registry.add<Button>("Button").field("onClick", &Button::onClick_).field<bool>("interactable", &Selectable::interactable_);
    registry.add<TextField>("TextField")
        .field("text", &TextField::text_)
        .field("onSubmit", &TextField::onSubmit_)
        .field("characterLimit", &TextField::characterLimit_)
        .field("textComponent", &TextField::textComponent_)
        .field<bool>("interactable", &Selectable::interactable_);
    registry.add<EventSystem>("EventSystem");
    // Only the wheel step comes from data; the offset and content height are set by running code.
    registry.add<ScrollArea>("ScrollArea").field("wheelStep", &ScrollArea::wheelStep_);
}

}  // namespace engine

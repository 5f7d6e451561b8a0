// UiComponents.h: the user-interface components that scene data may name.
#pragma once

namespace engine {

class ComponentRegistry;

// Canvas {"referenceResolution", "matchWidthOrHeight", "sortingOrder"};
// RectTransform {"anchorMin", "anchorMax", "pivot", "anchoredPosition", "sizeDelta"};
// Image {"sprite", "color", "raycastTarget", "maskable"} (Image::declareFields
//   declares the same for a type derived from Image);
// Text {"text", "color", "fontSize", "alignment", "raycastTarget", "maskable"};
// Mask {"showMaskGraphic"};
// WorldText {"text", "color", "characterSize", "fontSize"};
// Button {"onClick", "interactable"};
// TextField {"text", "onSubmit", "characterLimit", "textComponent", "interactable"};
// EventSystem {}.
void registerUiComponents(ComponentRegistry& registry);

}  // namespace engine

// ColorChanger.h: a piece's colour, the eight-colour palette, and the dimmed and grey looks.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"

#include <array>
#include <cstdint>
#include <vector>

namespace engine {
class MeshRenderer;
class SkinnedMeshRenderer;
class SpriteRenderer;
class SymbolMark;
}  // namespace engine

namespace raftline {

// The piece's colour (`color`) is its identity in play; the dimmed and grey looks
// change only what the renderers show, so a later ChangeColor brings it back.
// Every change goes to each renderer's own material instance.
//
// A piece may carry a symbol mark (on itself or an active descendant): with
// the symbols option on, it shows the mark of `color` whenever the piece shows
// a colour, its own or dimmed, and none while it shows the grey, which hides
// the colour from every player alike.
class ColorChanger final : public engine::Component {
public:
    std::vector<engine::MeshRenderer*> ColorChangeElements;
    std::vector<engine::SkinnedMeshRenderer*> ColorChangeSkins;
    std::vector<engine::SpriteRenderer*> ColorChangeSprite;
    // A palette index 0 to 7 that replaces `color` whenever the colour is applied
    // or read through GetChoseColor; negative: `color` is used as assigned. An
    // index above 7 names no palette entry and is treated as negative.
    std::int32_t selectedColor = -1;
    engine::Color color;

    ColorChanger();

    void ChangeColor(bool withAnimation);
    void ChooseRandomColorBetween(std::int32_t val);
    engine::Color GetChoseColor();
    void MakeItDullForDisabled();
    void ForceColorToDisabled();
    // Brings the mark in line with the piece's look and the symbols option.
    void RefreshSymbol();

    static constexpr int kPaletteSize = 8;
    static const std::array<engine::Color, kPaletteSize>& Palette();
    static constexpr float kDimFactor = 0.7f;
    static constexpr float kDisabledGrey = 0.7176471f;  // 183/255
    static constexpr float kColorTweenSeconds = 0.3f;

protected:
    void awake() override;
    void onEnable() override { ChangeColor(false); }

private:
    bool hasSelectedColor() const { return selectedColor >= 0 && selectedColor < kPaletteSize; }
    // Shows a colour on every renderer: mesh renderers, then sprites, then skinned meshes.
    void showAtOnce(const engine::Color& shown);
    void fadeTo(const engine::Color& shown);

    // The one fixed palette, not a copy: every raft and customer carries a ColorChanger.
    const std::array<engine::Color, kPaletteSize>& possibleColorList;
    engine::SymbolMark* symbol = nullptr;
    bool showsAColor = false;
};

}  // namespace raftline

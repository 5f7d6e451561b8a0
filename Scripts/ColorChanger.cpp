// ColorChanger.cpp: applying, fading, dimming and greying a piece's colour.
#include "Scripts/ColorChanger.h"

#include "Scripts/Core/ColorSymbols.h"
#include "Scripts/Managers/PlayerSettings.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/core/Random.h"
#include "engine/core/GameObject.h"
#include "engine/motion/TweenScheduler.h"
#include "engine/render/Renderer.h"
#include "engine/render/SymbolMark.h"

namespace raftline {

// The table is a function-local static, built on the first call, so the constructor can bind its
// reference to it no matter how early a ColorChanger is made.
const std::array<engine::Color, ColorChanger::kPaletteSize>& ColorChanger::Palette() {
    static const std::array<engine::Color, kPaletteSize> palette = {{
        {0.972549f, 0.8050526f, 0.01568626f, 1.0f},
        {0.01176471f, 0.9058824f, 0.0f, 1.0f},
        {1.0f, 0.5882353f, 0.2352941f, 1.0f},
        {1.0f, 0.490196f, 0.9137255f, 1.0f},
        {0.0f, 0.8638587f, 1.0f, 1.0f},
        {1.0f, 0.3349057f, 0.3349057f, 1.0f},
        {0.4179389f, 0.1254902f, 1.0f, 1.0f},
        {0.0f, 0.854902f, 1.0f, 1.0f},
    }};
    return palette;
}

ColorChanger::ColorChanger() : possibleColorList(Palette()) {}

void ColorChanger::showAtOnce(const engine::Color& shown) {
    for (engine::MeshRenderer* r : ColorChangeElements) r->material().setColor(shown);
    for (engine::SpriteRenderer* s : ColorChangeSprite) s->setColor(shown);
    for (engine::SkinnedMeshRenderer* r : ColorChangeSkins) r->material().setColor(shown);
}

// The getters and setters run after this function has returned, so each lambda captures its
// material or sprite pointer by value; capturing the locals by reference would leave them
// dangling.
void ColorChanger::fadeTo(const engine::Color& shown) {
    engine::TweenScheduler& tweens = world().tweens();
    auto fadeRenderer = [&](engine::Renderer* r) {
        engine::Material* m = &r->material();
        tweens.colorTo(
            m, r->gameObject(), [m] { return m->color(); }, [m](const engine::Color& c) { m->setColor(c); }, shown,
            kColorTweenSeconds);
    };
    for (engine::MeshRenderer* r : ColorChangeElements) fadeRenderer(r);
    for (engine::SpriteRenderer* s : ColorChangeSprite) {
        tweens.colorTo(
            s, s->gameObject(), [s] { return s->color(); }, [s](const engine::Color& c) { s->setColor(c); }, shown,
            kColorTweenSeconds);
    }
    for (engine::SkinnedMeshRenderer* r : ColorChangeSkins) fadeRenderer(r);
}

void ColorChanger::awake() {
    symbol = gameObject().findInSelfOrActiveDescendants<engine::SymbolMark>();
    // A number past the palette is a designer's slip: the piece keeps the colour
    // it is given, and the designer hears of it.
    if (selectedColor >= kPaletteSize) {
        // The warning changes nothing by itself: hasSelectedColor() rejects the index wherever it
        // is used, so 8 leaves `color` as assigned.
        engine::logWarning(gameObject().name() + ": selectedColor " + std::to_string(selectedColor) +
                           " names no palette colour (0 to " + std::to_string(kPaletteSize - 1) +
                           "); the colour it is given is used");
    }
}

void ColorChanger::ChangeColor(bool withAnimation) {
    // The palette entry is written back into `color`, because boarding and the symbol read that
    // field and not selectedColor.
    if (hasSelectedColor()) color = possibleColorList[static_cast<std::size_t>(selectedColor)];
    if (withAnimation) {
        fadeTo(color);
    } else {
        showAtOnce(color);
    }
    // RefreshSymbol reads this flag, so it is set first. The mark changes at once, even when the
    // renderers take 0.3 seconds to fade.
    showsAColor = true;
    RefreshSymbol();
}

void ColorChanger::ChooseRandomColorBetween(std::int32_t val) {
    // The bound is capped at the palette size, so 20 draws as 8 does.
    const std::int32_t n = std::min<std::int32_t>(val, kPaletteSize);
    const std::int32_t i = world().random().range(0, n);
    // A bound below 1 draws nothing and yields 0, the first palette colour.
    color = possibleColorList[static_cast<std::size_t>(std::clamp(i, 0, kPaletteSize - 1))];
    // ChangeColor applies a valid selectedColor over the draw, so the random colour lasts only
    // while selectedColor is outside 0 to 7.
    ChangeColor(false);
}

// More than a getter: a valid selectedColor also overwrites `color`, while the renderers stay as
// they are.
engine::Color ColorChanger::GetChoseColor() {
    if (hasSelectedColor()) color = possibleColorList[static_cast<std::size_t>(selectedColor)];
    return color;
}

void ColorChanger::MakeItDullForDisabled() {
    // The dimming starts from `color`, not from what is shown, so a second call does not darken
    // further: a red of 1.0 shows as 0.7 both times. Alpha is kept.
    showAtOnce({color.r * kDimFactor, color.g * kDimFactor, color.b * kDimFactor, color.a});
    showsAColor = true;
    RefreshSymbol();
}

void ColorChanger::ForceColorToDisabled() {
    showAtOnce({kDisabledGrey, kDisabledGrey, kDisabledGrey, 1.0f});
    showsAColor = false;
    RefreshSymbol();
}

void ColorChanger::RefreshSymbol() {
    if (!symbol) return;
    // The shape follows `color` and not the shown colour, so a dimmed piece keeps its mark.
    symbol->setShape(SymbolShapeFor(color));
    symbol->setVisible(showsAColor && settings::isOn(world(), settings::kSymbols));
}

}  // namespace raftline

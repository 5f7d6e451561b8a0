// TextLayout.h: lines of text laid out in glyph quads from the baked atlas, with kerning, wrapping and alignment.
#pragma once

#include "engine/core/Math.h"

#include <string_view>
#include <vector>

namespace render {

enum class TextAlign { Left, Center, Right };

TextAlign textAlignFromName(std::string_view name);

// A glyph's rectangle in layout units (y up) and its cell in the atlas (0..1).
struct GlyphQuad {
    engine::Vec2 min{0.0f};
    engine::Vec2 max{0.0f};
    engine::Vec2 uvMin{0.0f};
    engine::Vec2 uvMax{0.0f};
};

struct TextBox {
    engine::Vec2 min{0.0f};
    engine::Vec2 max{0.0f};
    // Wrap lines wider than the box at spaces (a word wider than the box stays whole).
    bool wrap = true;
};

struct TextBlock {
    std::vector<GlyphQuad> glyphs;
    int lineCount = 0;
    float width = 0.0f;  // the widest line
    float height = 0.0f;
};

// The font's metrics, in units of its size (the line's ascent to descent).
struct FontMetrics {
    float ascent = 0.0f;
    float descent = 0.0f;
    float lineHeight = 0.0f;
};
FontMetrics fontMetrics();

// The width of one line at `size` (no wrapping).
float measureLine(std::string_view text, float size);

// Lays out `text` at `size` (ascent to descent, in the box's units): lines
// break at '\n' and, when the box asks, where they would overflow its width;
// each line is aligned across the box, and the block is centred in the box's
// height. Characters the atlas lacks show as '?'. Appends to `out.glyphs`.
void layoutText(std::string_view text, float size, TextAlign align, const TextBox& box, TextBlock& out);

// Atlas texture data, for the GPU side.
int atlasWidth();
int atlasHeight();
const unsigned char* atlasPixels();
// One atlas pixel of distance, as a fraction of the 0..1 texture value range.
float atlasDistancePerPixel();
// Atlas pixels per unit of text size (for the outline width of a given look).
float atlasPixelsPerSize();

}  // namespace render

// TextLayout.cpp: glyph lookup, measuring, wrapping and placing lines.
#include "render/TextLayout.h"

#include "render/FontAtlasData.h"

#include <algorithm>
#include <array>
#include <string>

namespace render {

namespace {

using fontdata::GlyphData;

// The atlas holds printable ASCII; a direct table finds a glyph in one step.
const std::array<const GlyphData*, 128>& glyphTable() {
    static const std::array<const GlyphData*, 128> table = [] {
        std::array<const GlyphData*, 128> t{};
        for (int i = 0; i < fontdata::kGlyphCount; ++i) {
            const GlyphData& g = fontdata::kGlyphs[i];
            if (g.codepoint >= 0 && g.codepoint < 128) t[static_cast<std::size_t>(g.codepoint)] = &g;
        }
        return t;
    }();
    return table;
}

const GlyphData& glyphFor(unsigned char c) {
    const auto& table = glyphTable();
    const GlyphData* g = c < 128 ? table[c] : nullptr;
    return g ? *g : *table['?'];
}

float kerning(unsigned char a, unsigned char b) {
    // Few pairs; a linear scan over a sorted-by-first table would do, but the
    // pairs are already grouped by first character, so stop at the group end.
    for (int i = 0; i < fontdata::kKerningCount; ++i) {
        const fontdata::KerningPair& k = fontdata::kKerning[i];
        if (k.first == a && k.second == b) return k.adjust;
        if (k.first > a) break;
    }
    return 0.0f;
}

// Advance of a run of characters in atlas pixels.
float runWidth(std::string_view text) {
    float width = 0.0f;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        width += glyphFor(c).advance;
        if (i + 1 < text.size()) width += kerning(c, static_cast<unsigned char>(text[i + 1]));
    }
    return width;
}

// Splits into lines at '\n' and, when maxWidth > 0, at the last space that
// keeps a line within maxWidth (atlas pixels).
void splitLines(std::string_view text, float maxWidth, std::vector<std::string_view>& lines) {
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        std::string_view paragraph = text.substr(start, end - start);
        while (maxWidth > 0.0f && runWidth(paragraph) > maxWidth) {
            std::size_t cut = std::string_view::npos;
            for (std::size_t space = paragraph.find(' '); space != std::string_view::npos;
                 space = paragraph.find(' ', space + 1)) {
                if (runWidth(paragraph.substr(0, space)) > maxWidth) break;
                cut = space;
            }
            if (cut == std::string_view::npos) break;
            lines.push_back(paragraph.substr(0, cut));
            paragraph.remove_prefix(cut + 1);
        }
        lines.push_back(paragraph);
        if (end == text.size()) break;
        start = end + 1;
    }
}

// The text with every character outside the atlas (printable ASCII) replaced
// by one '?', UTF-8 sequences counting as one character each.
std::string_view toAtlasCharacters(std::string_view text, std::string& buffer) {
    bool plain = true;
    for (char c : text) plain = plain && static_cast<unsigned char>(c) < 128;
    if (plain) return text;
    buffer.clear();
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c < 128) {
            buffer.push_back(static_cast<char>(c));
            continue;
        }
        buffer.push_back('?');
        // Skip the continuation bytes of this sequence.
        while (i + 1 < text.size() && (static_cast<unsigned char>(text[i + 1]) & 0xC0u) == 0x80u) ++i;
    }
    return buffer;
}

}  // namespace

TextAlign textAlignFromName(std::string_view name) {
    if (name == "left") return TextAlign::Left;
    if (name == "right") return TextAlign::Right;
    return TextAlign::Center;
}

FontMetrics fontMetrics() {
    const float base = fontdata::kBasePixelHeight;
    return {fontdata::kAscent / base, fontdata::kDescent / base,
            (fontdata::kAscent - fontdata::kDescent + fontdata::kLineGap) / base};
}

float measureLine(std::string_view text, float size) {
    thread_local std::string buffer;
    return runWidth(toAtlasCharacters(text, buffer)) * size / fontdata::kBasePixelHeight;
}

void layoutText(std::string_view text, float size, TextAlign align, const TextBox& box, TextBlock& out) {
    if (size <= 0.0f) return;
    const float k = size / fontdata::kBasePixelHeight;  // layout units per atlas pixel
    const float boxWidth = box.max.x - box.min.x;
    thread_local std::vector<std::string_view> lines;
    thread_local std::string buffer;
    lines.clear();
    splitLines(toAtlasCharacters(text, buffer), box.wrap && boxWidth > 0.0f ? boxWidth / k : 0.0f, lines);

    const FontMetrics metrics = fontMetrics();
    const float lineHeight = metrics.lineHeight * size;
    const float blockHeight = lineHeight * static_cast<float>(lines.size());
    const float centreY = (box.min.y + box.max.y) * 0.5f;
    // The block's ink centre (ascent to descent) sits on the box's middle.
    float baseline = centreY + blockHeight * 0.5f - metrics.ascent * size;
    const float invW = 1.0f / static_cast<float>(fontdata::kAtlasWidth);
    const float invH = 1.0f / static_cast<float>(fontdata::kAtlasHeight);

    out.lineCount += static_cast<int>(lines.size());
    out.height = std::max(out.height, blockHeight);
    for (std::string_view line : lines) {
        const float width = runWidth(line) * k;
        out.width = std::max(out.width, width);
        float pen = align == TextAlign::Left    ? box.min.x
                    : align == TextAlign::Right ? box.max.x - width
                                                : (box.min.x + box.max.x - width) * 0.5f;
        for (std::size_t i = 0; i < line.size(); ++i) {
            const auto c = static_cast<unsigned char>(line[i]);
            const GlyphData& g = glyphFor(c);
            if (g.width > 0 && g.height > 0) {
                GlyphQuad q;
                q.min = {pen + static_cast<float>(g.xoff) * k, baseline - static_cast<float>(g.yoff + g.height) * k};
                q.max = {q.min.x + static_cast<float>(g.width) * k, baseline - static_cast<float>(g.yoff) * k};
                // Atlas rows run top to bottom: the glyph's top edge is its smaller v.
                q.uvMin = {static_cast<float>(g.x) * invW, static_cast<float>(g.y + g.height) * invH};
                q.uvMax = {static_cast<float>(g.x + g.width) * invW, static_cast<float>(g.y) * invH};
                out.glyphs.push_back(q);
            }
            pen += g.advance * k;
            if (i + 1 < line.size()) pen += kerning(c, static_cast<unsigned char>(line[i + 1])) * k;
        }
        baseline -= lineHeight;
    }
}

int atlasWidth() { return fontdata::kAtlasWidth; }
int atlasHeight() { return fontdata::kAtlasHeight; }
const unsigned char* atlasPixels() {
    static const std::vector<unsigned char> pixels = [] {
        const std::size_t width = static_cast<std::size_t>(fontdata::kAtlasWidth);
        std::vector<unsigned char> rows(fontdata::kAtlasRowDeltas,
                                        fontdata::kAtlasRowDeltas + width * static_cast<std::size_t>(fontdata::kAtlasHeight));
        for (std::size_t i = width; i < rows.size(); ++i) rows[i] = static_cast<unsigned char>(rows[i] + rows[i - width]);
        return rows;
    }();
    return pixels.data();
}
float atlasDistancePerPixel() { return 128.0f / fontdata::kSpread / 255.0f; }
float atlasPixelsPerSize() { return fontdata::kBasePixelHeight; }

}  // namespace render

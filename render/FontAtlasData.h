// FontAtlasData.h: the glyph atlas baked at build time from DejaVu Sans Bold (a generated source defines it).
#pragma once

namespace render::fontdata {

// One glyph's cell in the atlas and its placement, all in atlas pixels at the
// base size: (xoff, yoff) is the cell's top-left corner relative to the pen on
// the baseline, y growing downward as in the font rasteriser.
struct GlyphData {
    int codepoint = 0;
    int x = 0, y = 0, width = 0, height = 0;
    int xoff = 0, yoff = 0;
    float advance = 0.0f;
};

struct KerningPair {
    int first = 0;
    int second = 0;
    float adjust = 0.0f;
};

extern const float kBasePixelHeight;  // ascent minus descent at the base size
extern const float kSpread;           // how far the distance field reaches, in atlas pixels
extern const float kAscent;
extern const float kDescent;  // negative: below the baseline
extern const float kLineGap;
extern const int kAtlasWidth;
extern const int kAtlasHeight;
extern const GlyphData kGlyphs[];
extern const int kGlyphCount;
extern const KerningPair kKerning[];
extern const int kKerningCount;
// Single channel, rows top to bottom; 128 on the outline, higher inside.
// Stored as each row's difference from the row above, modulo 256 (the first
// row as it is): render::atlasPixels() adds them up.
extern const unsigned char kAtlasRowDeltas[];

}  // namespace render::fontdata

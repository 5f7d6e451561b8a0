// ColorSymbols.h: the mark each palette colour wears, so that a player who cannot tell the colours apart can still match them.
#pragma once

#include "engine/core/Math.h"
#include "engine/render/SymbolMark.h"

namespace engine {
class World;
}

namespace raftline {

// A mark per colour the game tells apart: palette colours 4 and 7 match each
// other in play (and look alike), so they share one, as they share a colour
// class. A colour off the palette has none.
engine::SymbolShape SymbolShapeFor(const engine::Color& color);

// After the symbols option changes: every piece of the loaded scenes, shown
// or not, takes the option at once.
void RefreshAllSymbols(engine::World& world);

}  // namespace raftline

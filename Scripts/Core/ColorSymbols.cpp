// ColorSymbols.cpp: palette classes to shapes, and bringing every piece's mark up to date.
#include "Scripts/Core/ColorSymbols.h"

#include "Scripts/ColorChanger.h"
#include "Scripts/Core/Rules.h"
#include "engine/core/World.h"
#include "engine/core/Scene.h"
#include "engine/core/GameObject.h"

#include <array>

namespace raftline {

namespace {

using engine::SymbolShape;

// By palette class (index 7 is class 4). Shapes that differ in outline, not
// only in size, so that even a small raft far up the screen reads.
constexpr std::array<SymbolShape, 7> kShapeByClass = {
    SymbolShape::Star,      // 0 yellow
    SymbolShape::Triangle,  // 1 green
    SymbolShape::Square,    // 2 orange
    SymbolShape::Heart,     // 3 pink
    SymbolShape::Circle,    // 4 and 7 cyan
    SymbolShape::Diamond,   // 5 red
    SymbolShape::Plus,      // 6 purple
};

void refreshTree(engine::GameObject& object) {
    if (ColorChanger* changer = object.getComponent<ColorChanger>()) changer->RefreshSymbol();
    for (int i = 0; i < object.childCount(); ++i) refreshTree(*object.child(i));
}

}  // namespace

engine::SymbolShape SymbolShapeFor(const engine::Color& color) {
    const int cls = rules::paletteClass(color);
    return cls < 0 ? SymbolShape::None : kShapeByClass[static_cast<std::size_t>(cls)];
}

void RefreshAllSymbols(engine::World& world) {
    for (engine::Scene* scene : {world.activeScene(), &world.persistentScene()}) {
        if (!scene) continue;
        for (int i = 0; i < scene->rootCount(); ++i) refreshTree(*scene->root(i));
    }
}

}  // namespace raftline

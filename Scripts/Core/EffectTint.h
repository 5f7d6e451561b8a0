// EffectTint.h: tints the particle effect on an effect object to a piece's colour, keeping the effect's alpha.
#pragma once

#include "engine/core/MathTypes.h"

namespace engine {
class GameObject;
}

namespace raftline {

void TintEffect(engine::GameObject* object, const engine::Color& color);
// The object's own effect, then each direct child's, in order.
void TintEffectAndChildren(engine::GameObject* object, const engine::Color& color);

}  // namespace raftline

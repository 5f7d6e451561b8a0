// EffectTint.h: tints the particle effect on an effect object to a piece's colour, keeping the effect's alpha.
#pragma once

#include "engine/core/GameObject.h"
#include "engine/render/ParticleEffect.h"

namespace raftline {

inline void TintEffect(engine::GameObject* object, const engine::Color& colour) {
    if (engine::ParticleEffect* effect = object ? object->getComponent<engine::ParticleEffect>() : nullptr) {
        effect->tintKeepingAlpha(colour);
    }
}

// The object's own effect, then each direct child's, in order.
inline void TintEffectAndChildren(engine::GameObject* object, const engine::Color& colour) {
    if (!object) return;
    TintEffect(object, colour);
    for (int i = 0; i < object->childCount(); ++i) TintEffect(object->child(i), colour);
}

}  // namespace raftline

// EffectTint.cpp: the effect's start colour set from a piece's colour, its own alpha kept.
#include "Scripts/Core/EffectTint.h"

#include "engine/core/GameObject.h"
#include "engine/render/ParticleEffect.h"

namespace raftline {

void TintEffect(engine::GameObject* object, const engine::Color& color) {
    if (engine::ParticleEffect* effect = object ? object->getComponent<engine::ParticleEffect>() : nullptr) {
        effect->tintKeepingAlpha(color);
    }
}

void TintEffectAndChildren(engine::GameObject* object, const engine::Color& color) {
    if (!object) return;
    TintEffect(object, color);
    for (int i = 0; i < object->childCount(); ++i) TintEffect(object->child(i), color);
}

}  // namespace raftline

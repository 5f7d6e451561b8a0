// ParticleEffect.h: a particle effect's settings and play state (drawing is the renderer's).
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/render/ParticleLook.h"

namespace engine {

class ComponentRegistry;
void registerRenderComponents(ComponentRegistry& registry);

// With playOnAwake (the default), each activation of the object (or enabling of
// the component) plays the effect from its start; deactivation stops it. A
// non-looping effect stops by itself after its duration, counted on the game
// clock.
class ParticleEffect final : public Component {
public:
    ParticleEffect();
    const Color& startColor() const { return startColor_; }
    void setStartColor(const Color& color) { startColor_ = color; }
    // Takes the red, green and blue of a piece's colour and keeps the effect's
    // own alpha: effects tinted to a raft or a customer stay as see-through as authored.
    void tintKeepingAlpha(const Color& color) { startColor_ = {color.r, color.g, color.b, startColor_.a}; }
    ParticleLook look() const { return look_; }
    void setLook(ParticleLook look) { look_ = look; }
    float duration() const { return duration_; }
    bool loops() const { return loop_; }

    void play();
    void stop() {
        playing_ = false;
        setUpdating(false);
    }
    bool isPlaying() const { return playing_; }
    // Plays begun since creation (tests and traces).
    int playCount() const { return playCount_; }
    float elapsed() const { return elapsed_; }

protected:
    void onEnable() override;
    void onDisable() override { stop(); }
    void update() override;

private:
    friend void registerRenderComponents(ComponentRegistry& registry);

    Color startColor_;
    ParticleLook look_ = ParticleLook::Sparkle;
    float duration_ = 1.0f;
    bool loop_ = false;
    bool playOnAwake_ = true;
    bool playing_ = false;
    int playCount_ = 0;
    float elapsed_ = 0.0f;
};

}  // namespace engine

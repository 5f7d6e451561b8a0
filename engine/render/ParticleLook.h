// ParticleLook.h: how a particle effect looks, a scene field of the effect.
#pragma once

#include <cstdint>
#include <string_view>
#include <utility>

namespace engine {

// The effect data carries a colour and a duration; the look says what the
// particles do: splashes throw droplets, rings spread on the water, sparkles
// twinkle upward, confetti tumbles down, foam drifts on the surface, a puff
// bursts at a customer's feet.
enum class ParticleLook : std::int32_t { Splash, Ring, Sparkle, Confetti, Foam, Puff };

template <class E>
struct FieldEnumNames;

template <>
struct FieldEnumNames<ParticleLook> {
    static constexpr std::pair<ParticleLook, std::string_view> names[] = {
        {ParticleLook::Splash, "splash"},     {ParticleLook::Ring, "ring"}, {ParticleLook::Sparkle, "sparkle"},
        {ParticleLook::Confetti, "confetti"}, {ParticleLook::Foam, "foam"}, {ParticleLook::Puff, "puff"},
    };
};

}  // namespace engine

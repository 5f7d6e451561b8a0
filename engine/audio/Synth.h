// Synth.h: a recipe rendered to mono samples.
#pragma once

#include "engine/audio/SoundRecipe.h"

#include <vector>

namespace engine {

// The same recipe and rate always give the same samples (the noise is seeded
// from the sound's name), every one within [-1, 1]. A looping sound's last
// sample runs into its first as any two neighbours do.
std::vector<float> synthesise(const SoundRecipe& recipe, int sampleRate);

}  // namespace engine

// SoundBench.cpp: making every shipped sound from its recipe (the desktop does it once, off the game thread; the browser one sound at a time, at its first use), and a block of the desktop's mix.
#include "bench/Headline.h"

#include "Scripts/BuiltInSounds.h"
#include "app/common/GameApp.h"
#include "engine/audio/Mixer.h"
#include "engine/audio/SoundRecipe.h"
#include "engine/audio/Synth.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

engine::SoundBank shippedBank() { return raftline::builtInSoundBank(); }

void synthesiseEverySound(benchmark::State& state) {
    const engine::SoundBank bank = shippedBank();
    double seconds = 0.0;
    for (auto _ : state) {
        seconds = 0.0;
        for (const engine::SoundRecipe& recipe : bank.sounds) {
            const std::vector<float> samples = engine::synthesise(recipe, bank.sampleRate);
            seconds += static_cast<double>(samples.size()) / bank.sampleRate;
            benchmark::DoNotOptimize(samples.data());
        }
    }
    state.counters["sound_seconds"] = seconds;
}
BENCHMARK(synthesiseEverySound)->Name("sound/synthesise_all")->Unit(benchmark::kMillisecond);

// The longest sound alone: the most the browser's first use of one can cost.
void synthesiseLongest(benchmark::State& state) {
    const engine::SoundBank bank = shippedBank();
    const auto longest = std::max_element(bank.sounds.begin(), bank.sounds.end(),
                                          [](const auto& a, const auto& b) { return a.length() < b.length(); });
    for (auto _ : state) benchmark::DoNotOptimize(engine::synthesise(*longest, bank.sampleRate).data());
}
BENCHMARK(synthesiseLongest)->Name("sound/synthesise_longest")->Unit(benchmark::kMillisecond);

// One callback's worth (512 frames of stereo at 48 kHz) with the loop and
// eight one-shots playing.
void mixBlock(benchmark::State& state) {
    const engine::SoundBank bank = shippedBank();
    std::vector<std::vector<float>> samples;
    std::vector<engine::Mixer::Clip> clips;
    for (const engine::SoundRecipe& recipe : bank.sounds) samples.push_back(engine::synthesise(recipe, bank.sampleRate));
    for (const auto& s : samples) clips.push_back({s.data(), s.size(), bank.sampleRate});
    engine::Mixer mixer(48000, 2);
    mixer.setClips(clips);
    mixer.setLoop(bank.indexOf("water"));
    std::vector<float> out(512 * 2);
    for (auto _ : state) {
        if (mixer.activeVoices() < 9) {
            for (int i = 0; i < 8; ++i) mixer.play(bank.indexOf("depart"), 1.0f + 0.05f * static_cast<float>(i));
        }
        mixer.mix(out.data(), 512);
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(mixBlock)->Name("sound/mix_block")->Unit(benchmark::kMicrosecond);

}  // namespace

RAFTLINE_HEADLINE("sound_synthesis_ms", "ms", {"sound/synthesise_all"},
                  [](const bench::Results& r) { return r.nsPerIteration("sound/synthesise_all") / 1e6; });
RAFTLINE_HEADLINE("sound_first_use_max_ms", "ms", {"sound/synthesise_longest"},
                  [](const bench::Results& r) { return r.nsPerIteration("sound/synthesise_longest") / 1e6; });
RAFTLINE_HEADLINE("sound_mix_block_us", "us", {"sound/mix_block"},
                  [](const bench::Results& r) { return r.nsPerIteration("sound/mix_block") / 1e3; });

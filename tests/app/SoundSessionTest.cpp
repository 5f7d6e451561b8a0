// SoundSessionTest.cpp: ten minutes of the built-in player's game with sound, every cue it asks for mixed as the desktop mixes it, and the peak of what comes out.
#include "engine/audio/Mixer.h"
#include "engine/audio/Synth.h"
#include "engine/platform/MemoryPlatform.h"
#include "app/common/GameApp.h"
#include "engine/world/RunningWorld.h"
#include "engine/core/Trace.h"
#include "engine/services/Analytics.h"
#include "tests/support/GameRun.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <vector>

namespace {

// A memory platform that also keeps every sound request with the game time it
// came at, for mixing afterwards as the desktop's audio thread would have.
class SoundLog final : public engine::Platform {
public:
    struct Request {
        double time = 0.0;
        int id = -1;
        float pitch = 1.0f;
        bool loop = false;  // a change of the ambience (id -1: none)
    };

    std::function<double()> clock;
    std::vector<Request> requests;
    engine::SoundBank bank;

    double monotonicSeconds() override { return memory_.monotonicSeconds(); }
    std::string utcTimestamp() override { return memory_.utcTimestamp(); }
    std::optional<std::string> readSettingsText() override { return memory_.readSettingsText(); }
    bool writeSettingsText(std::string_view text, std::string& error) override { return memory_.writeSettingsText(text, error); }
    std::string settingsLocation() const override { return memory_.settingsLocation(); }
    void appendAnalyticsLine(std::string_view line) override { memory_.appendAnalyticsLine(line); }
    void playHaptic(engine::HapticPreset preset) override { memory_.playHaptic(preset); }
    void log(engine::LogLevel level, std::string_view message) override { memory_.log(level, message); }

    void prepareSounds(engine::SoundBank sounds) override { bank = std::move(sounds); }
    void playSound(int id, float pitch) override { requests.push_back({now(), id, pitch, false}); }
    void setAmbience(int id) override {
        if (id == ambience_) return;
        ambience_ = id;
        requests.push_back({now(), id, 1.0f, true});
    }

private:
    double now() const { return clock ? clock() : 0.0; }
    engine::MemoryPlatform memory_;
    int ambience_ = -1;
};

}  // namespace

// Two or three rafts sailing off together, with the win cue on top, once
// summed past full scale; the mixer's limiter keeps the whole session under it.
TEST(SoundSession, TenMinutesOfAutoplayNeverReachFullScale) {
    constexpr double kSessionSeconds = 600.0;
    auto owned = std::make_unique<SoundLog>();
    SoundLog& sounds = *owned;
    raftline::Options options;
    options.autoplay = true;
    options.autoplayOnward = true;
    options.levels = 1000;
    options.seed = 1;
    testing_support::GameRun run(1, options, std::move(owned));
    run.world().trace().setLevel(engine::TraceLevel::Events);
    sounds.clock = [&run] { return run.world().time(); };
    run.runFor(kSessionSeconds);
    ASSERT_FALSE(sounds.bank.sounds.empty()) << "the game prepared no sounds";
    ASSERT_GT(sounds.requests.size(), 1000u) << "ten minutes of play ask for many cues";

    std::vector<std::vector<float>> samples;
    std::vector<engine::Mixer::Clip> clips;
    for (const engine::SoundRecipe& recipe : sounds.bank.sounds)
        samples.push_back(engine::synthesise(recipe, sounds.bank.sampleRate));
    for (const std::vector<float>& s : samples) clips.push_back({s.data(), s.size(), sounds.bank.sampleRate});
    constexpr int kRate = 48000, kChannels = 2, kBlock = 512;
    engine::Mixer mixer(kRate, kChannels);
    mixer.setClips(std::move(clips));

    std::vector<float> block(kBlock * kChannels);
    std::int64_t mixed = 0;
    float peak = 0.0f;
    double peakAt = 0.0;
    auto mixUntil = [&](std::int64_t frame) {
        while (mixed < frame) {
            const int n = static_cast<int>(std::min<std::int64_t>(kBlock, frame - mixed));
            mixer.mix(block.data(), n);
            for (int i = 0; i < n * kChannels; ++i) {
                if (std::abs(block[static_cast<std::size_t>(i)]) > peak) {
                    peak = std::abs(block[static_cast<std::size_t>(i)]);
                    peakAt = static_cast<double>(mixed + i / kChannels) / kRate;
                }
            }
            mixed += n;
        }
    };
    for (const SoundLog::Request& r : sounds.requests) {
        mixUntil(static_cast<std::int64_t>(r.time * kRate));
        if (r.loop) {
            mixer.setLoop(r.id);
        } else {
            ASSERT_TRUE(mixer.play(r.id, r.pitch));
        }
    }
    mixUntil(static_cast<std::int64_t>((kSessionSeconds + 2.0) * kRate));
    EXPECT_LT(peak, 1.0f) << "the mix reached full scale at t=" << peakAt << " s";
    EXPECT_LE(peak, engine::Mixer::kCeiling);
    EXPECT_GT(peak, 0.3f) << "the session was heard";
    std::printf("sound_session_peak: %.3f (at %.1f s of %.0f)\n", peak, peakAt, kSessionSeconds);
}

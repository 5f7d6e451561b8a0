// MixerTest.cpp: the desktop's mixer as a plain object: voices, pitch, rates, clipping, stealing, the loop's fades.
#include "engine/audio/Mixer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

using Clips = std::vector<std::vector<float>>;

// A mixer at `rate` with one output channel per sample unless told, over clips it owns.
struct MixerRig {
    explicit MixerRig(std::vector<std::vector<float>> sounds, int clipRate = 100, int outputRate = 100, int channels = 1)
        : clips(std::move(sounds)), mixer(outputRate, channels) {
        std::vector<engine::Mixer::Clip> c;
        for (const auto& s : clips) c.push_back({s.data(), s.size(), clipRate});
        mixer.setClips(std::move(c));
    }
    std::vector<float> mix(int frames) {
        std::vector<float> out(static_cast<std::size_t>(frames * mixer.channels()), 99.0f);
        mixer.mix(out.data(), frames);
        return out;
    }
    std::vector<std::vector<float>> clips;
    engine::Mixer mixer;
};

std::vector<float> ramp(int n, float step) {
    std::vector<float> s;
    for (int i = 0; i < n; ++i) s.push_back(step * static_cast<float>(i + 1));
    return s;
}

}  // namespace

TEST(Mixer, OneVoicePlaysItsClipIntoEveryChannelThenFallsSilent) {
    MixerRig rig(Clips{{0.1f, 0.2f, 0.3f}}, 100, 100, 2);
    ASSERT_TRUE(rig.mixer.play(0));
    const std::vector<float> expected = {0.1f, 0.1f, 0.2f, 0.2f, 0.3f, 0.3f, 0.0f, 0.0f};
    const std::vector<float> out = rig.mix(4);
    ASSERT_EQ(out.size(), expected.size());
    for (std::size_t i = 0; i < out.size(); ++i) EXPECT_FLOAT_EQ(out[i], expected[i]) << i;
    EXPECT_EQ(rig.mixer.activeVoices(), 0);
}

TEST(Mixer, VoicesAddUpAndASumUnderTheCeilingPassesUntouched) {
    struct Case {
        float a, b, gainB, sum;
    };
    const Case cases[] = {{0.25f, 0.5f, 1.0f, 0.75f}, {0.25f, 0.5f, 0.5f, 0.5f}, {-0.4f, -0.45f, 1.0f, -0.85f}};
    for (const Case& c : cases) {
        MixerRig rig(Clips{{c.a, c.a}, {c.b, c.b}});
        rig.mixer.play(0);
        rig.mixer.play(1, 1.0f, c.gainB);
        EXPECT_FLOAT_EQ(rig.mix(1)[0], c.sum);
    }
}

// Two loud sines in step add up to 1.2: the sum is turned down, not clipped.
// It keeps its shape (a sample at half the peak comes out at half the
// ceiling, not flattened), never passes the ceiling, and once the loud sounds
// end the mix comes back up to a quiet sound's own level.
TEST(Mixer, ASumOverTheCeilingIsTurnedDownInShapeAndComesBackUp) {
    constexpr int kRate = 48000;
    const int period = 96;  // 500 Hz
    std::vector<float> sine;
    for (int i = 0; i < kRate / 5; ++i) sine.push_back(0.6f * std::sin(6.2831853f * static_cast<float>(i) / period));
    const std::vector<float> quiet(2 * kRate, 0.3f);
    MixerRig rig(Clips{sine, quiet}, kRate, kRate, 2);
    rig.mixer.play(0);
    rig.mixer.play(0);
    const std::vector<float> loud = rig.mix(kRate / 5);
    float peak = 0.0f;
    for (float v : loud) peak = std::max(peak, std::abs(v));
    EXPECT_LE(peak, engine::Mixer::kCeiling);
    EXPECT_GT(peak, engine::Mixer::kCeiling - 0.01f) << "the limiter turns down only what overshoots";
    // The second period: the gain has settled near ceiling / 1.2.
    const int quarter = period / 4, twelfth = period / 12;  // sin is 1 at a quarter period, 1/2 at a twelfth
    const float atPeak = loud[static_cast<std::size_t>((period + quarter) * 2)];
    const float atHalf = loud[static_cast<std::size_t>((period + twelfth) * 2)];
    EXPECT_NEAR(atHalf / atPeak, 0.5f, 0.03f) << "the shape is kept: " << atHalf << " against " << atPeak;
    EXPECT_EQ(loud[1], loud[0]) << "every channel is turned down alike";
    rig.mixer.play(1);
    const std::vector<float> after = rig.mix(kRate * 6 / 5);
    EXPECT_LT(after[2], 0.3f) << "the gain comes back smoothly, not at once";
    EXPECT_NEAR(after[after.size() - 1], 0.3f, 0.01f);
}

TEST(Mixer, PitchAndTheClipsOwnRateSetTheStep) {
    struct Case {
        float pitch;
        int clipRate, outputRate;
        std::vector<float> out;  // of a clip 0.1, 0.2, ... 0.4
    };
    const Case cases[] = {
        {2.0f, 100, 100, {0.1f, 0.3f, 0.0f}},               // an octave up: every second sample
        {1.0f, 50, 100, {0.1f, 0.15f, 0.2f, 0.25f, 0.3f}},  // half the device's rate: in between by straight lines
        {0.5f, 100, 100, {0.1f, 0.15f, 0.2f}},              // an octave down
        {1.0f, 200, 100, {0.1f, 0.3f, 0.0f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pitch);
        MixerRig rig(Clips{ramp(4, 0.1f)}, c.clipRate, c.outputRate);
        rig.mixer.play(0, c.pitch);
        const std::vector<float> out = rig.mix(static_cast<int>(c.out.size()));
        for (std::size_t i = 0; i < out.size(); ++i) EXPECT_NEAR(out[i], c.out[i], 1e-6f) << i;
    }
}

TEST(Mixer, RequestsForNoSoundOrNoPitchAreIgnored) {
    MixerRig rig(Clips{{0.5f}});
    rig.mixer.play(3);
    rig.mixer.play(-1);
    rig.mixer.play(0, 0.0f);
    EXPECT_FLOAT_EQ(rig.mix(1)[0], 0.0f);
    EXPECT_EQ(rig.mixer.activeVoices(), 0);
}

TEST(Mixer, ANewSoundTakesTheVoiceThatHasPlayedLongestWhenAllAreBusy) {
    // Sound 0 is long and quiet; sound 1 loud. The first voice started holds
    // sound 1, so it is the one a seventeenth request takes.
    MixerRig rig(Clips{std::vector<float>(100, 0.01f), std::vector<float>(100, 0.5f)});
    rig.mixer.play(1);
    for (int i = 1; i < engine::Mixer::kVoices; ++i) rig.mixer.play(0);
    EXPECT_NEAR(rig.mix(1)[0], 0.5f + 0.15f, 1e-5f);
    rig.mixer.play(0);
    EXPECT_NEAR(rig.mix(1)[0], 0.16f, 1e-5f);
    EXPECT_EQ(rig.mixer.activeVoices(), engine::Mixer::kVoices);
}

TEST(Mixer, AFullQueueRefusesRatherThanWaits) {
    MixerRig rig(Clips{{0.0f}});
    for (int i = 0; i < engine::Mixer::kQueued; ++i) ASSERT_TRUE(rig.mixer.play(0)) << i;
    EXPECT_FALSE(rig.mixer.play(0));
    rig.mix(1);
    EXPECT_TRUE(rig.mixer.play(0));
}

TEST(Mixer, TheLoopFadesInWrapsWithoutAGapAndFadesOut) {
    // Output at 100 Hz: the half-second fades take 50 samples.
    MixerRig rig(Clips{{}, {0.5f, 0.5f, 0.5f}});
    rig.mixer.setLoop(1);
    const std::vector<float> in = rig.mix(60);
    EXPECT_LT(in[0], 0.05f);
    for (std::size_t i = 1; i < 50; ++i) EXPECT_GT(in[i], in[i - 1]) << i;
    // Past the fade the level holds, with no gap where the clip wraps (every third sample).
    for (std::size_t i = 52; i < in.size(); ++i) EXPECT_FLOAT_EQ(in[i], 0.5f) << i;
    rig.mixer.setLoop(1);  // the same wish again changes nothing
    EXPECT_FLOAT_EQ(rig.mix(1)[0], 0.5f);
    rig.mixer.setLoop(-1);
    const std::vector<float> out = rig.mix(60);
    for (std::size_t i = 1; i < 50; ++i) EXPECT_LT(out[i], out[i - 1]) << i;
    EXPECT_FLOAT_EQ(out.back(), 0.0f);
    EXPECT_EQ(rig.mixer.activeVoices(), 0);
}

TEST(Mixer, ChangingTheLoopCrossfadesFromOneToTheOther) {
    MixerRig rig(Clips{{0.25f}, {0.5f}});
    rig.mixer.setLoop(0);
    rig.mix(60);
    rig.mixer.setLoop(1);
    const std::vector<float> out = rig.mix(60);
    EXPECT_NEAR(out[25], 0.125f + 0.25f, 0.02f);
    EXPECT_FLOAT_EQ(out.back(), 0.5f);
    EXPECT_EQ(rig.mixer.activeVoices(), 1);
}

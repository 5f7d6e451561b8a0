// SoundSynthTest.cpp: reading recipes, what the synthesiser makes of them, and the sound service's counting.
#include "engine/audio/SoundRecipe.h"
#include "engine/audio/Synth.h"
#include "engine/platform/MemoryPlatform.h"
#include "engine/services/Sound.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

// Follows a sound from recipe text to samples, then checks the service that plays sounds by id.
// Recipes are JSON text read into a bank, and the synthesiser turns one sound of that bank into a
// buffer of floats at a given sample rate. The synthesiser tests judge that buffer by its size,
// peak, ends and steps between neighbours, not against stored samples. The service tests need no
// bank: they use plain names and ids with an in-memory platform. A recipe that fails to read is
// reported with its error and replaced by an empty bank.
engine::SoundBank readOrFail(const std::string& text) {
    std::string error;
    const auto bank = engine::readSoundBank(text, error);
    EXPECT_TRUE(bank) << error;
    return bank.value_or(engine::SoundBank{});
}

// Takes the greatest jump between neighbouring samples as the measure of how fast the sound itself
// moves; a buffer of fewer than two samples gives 0.
float largestStep(const std::vector<float>& s) {
    float step = 0.0f;
    for (std::size_t i = 1; i < s.size(); ++i) step = std::max(step, std::abs(s[i] - s[i - 1]));
    return step;
}

}  // namespace

TEST(SoundRecipes, ReadByNameWithDefaultsForWhatIsLeftOut) {
    const engine::SoundBank bank = readOrFail(R"({"sampleRate": 16000, "sounds": {
        "zap": {"layers": [{"wave": "saw", "hz": 300, "decay": 0.2}]},
        "air": {"loop": true, "seconds": 2, "gain": 0.3, "layers": [{"wave": "noise", "lowpass": 500}]}}})");
    EXPECT_EQ(bank.sampleRate, 16000);
    ASSERT_EQ(bank.sounds.size(), 2u);
    // The text lists zap first, yet air is expected at 0, so an index must come from indexOf and
    // not from the order in the text.
    EXPECT_EQ(bank.indexOf("air"), 0);
    EXPECT_EQ(bank.indexOf("zap"), 1);
    EXPECT_EQ(bank.indexOf("nothing"), -1);
    const engine::SoundLayer& zap = bank.sounds[1].layers[0];
    EXPECT_EQ(zap.wave, engine::Wave::Saw);
    EXPECT_FLOAT_EQ(zap.attack, 0.005f);
    // The default attack of 0.005 s plus the decay of 0.2 s; the loop below takes its length from
    // its seconds field instead.
    EXPECT_FLOAT_EQ(bank.sounds[1].length(), 0.205f);  // as long as its layer
    EXPECT_TRUE(bank.sounds[0].loop);
    EXPECT_FLOAT_EQ(bank.sounds[0].length(), 2.0f);
}

TEST(SoundRecipes, RefuseWhatWouldNotSoundAndSayWhere) {
    struct Case {
        const char* text;
        const char* where;
    };
    const Case cases[] = {
        {R"({"sounds": {"a": {"layers": [{"hz": 440}]})", "valid JSON"},
        {R"({"sounds": []})", "sounds"},
        {R"({"sounds": {"a": {}}})", "sounds.a.layers"},
        {R"({"sounds": {"a": {"layers": []}}})", "sounds.a.layers"},
        {R"({"sounds": {"a": {"layers": [{"wave": "organ"}]}}})", "sounds.a.layers[0].wave"},
        {R"({"sounds": {"a": {"layers": [{"hz": -5}]}}})", "sounds.a.layers[0].hz"},
        {R"({"sounds": {"a": {"layers": [{"decay": "long"}]}}})", "sounds.a.layers[0].decay"},
        {R"({"sounds": {"a": {"layers": [{}, {"tremoloDepth": 2}]}}})", "sounds.a.layers[1].tremoloDepth"},
        {R"({"sounds": {"a": {"loop": true, "layers": [{}]}}})", "sounds.a.seconds"},
        {R"({"sounds": {"a": {"layers": [{"at": 20, "hold": 20}]}}})", "sounds.a"},
        {R"({"sampleRate": 100, "sounds": {}})", "sampleRate"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::string error;
        EXPECT_FALSE(engine::readSoundBank(c.text, error));
        // The place is looked for anywhere in the message, so the wording around it may change,
        // but the path to the bad field, with its layer index, must stay.
        EXPECT_NE(error.find(c.where), std::string::npos) << error;
    }
}

TEST(Synth, EachWaveIsTheSameEveryTimeAudibleAndWithinRange) {
    for (const char* wave : {"sine", "triangle", "square", "saw", "noise"}) {
        SCOPED_TRACE(wave);
        const engine::SoundBank bank = readOrFail(std::string(R"({"sounds": {"s": {"gain": 3, "layers": [{"wave": ")") + wave +
                                                  R"(", "hz": 220, "toHz": 880, "lowpass": 4000, "highpass": 50, "decay": 0.3},
                                                  {"wave": "sine", "hz": 110, "at": 0.1, "tremoloHz": 8, "tremoloDepth": 0.5}]}}})");
        const std::vector<float> a = engine::synthesise(bank.sounds[0], 22050);
        // Exact equality of floats, so even the noise wave must repeat sample for sample from one
        // call to the next.
        EXPECT_EQ(a, engine::synthesise(bank.sounds[0], 22050));
        EXPECT_EQ(a.size(), static_cast<std::size_t>(std::ceil(bank.sounds[0].length() * 22050)));
        const float peak = std::abs(
            *std::max_element(a.begin(), a.end(), [](float x, float y) { return std::abs(x) < std::abs(y); }));
        // Loud (gain 3) recipes are brought down to the ceiling, never clipped.
        EXPECT_GT(peak, 0.5f);
        EXPECT_LE(peak, 1.0f);
    }
}

TEST(Synth, AOneShotStartsFromSilenceAndDecaysToIt) {
    const engine::SoundBank bank = readOrFail(
        R"({"sounds": {"s": {"layers": [{"wave": "square", "hz": 300, "attack": 0.01, "decay": 0.2}]}}})");
    const std::vector<float> s = engine::synthesise(bank.sounds[0], 22050);
    // A square wave has no quiet point of its own, so the exact zero has to come from the attack,
    // which starts at nothing.
    EXPECT_EQ(s.front(), 0.0f);
    EXPECT_LT(std::abs(s.back()), 0.002f);
}

TEST(Synth, ALoopEndsWhereItsStartGoesOn) {
    // 3.5 cycles of a low sine in the loop: wrapped as rendered, the end would
    // jump from the top of the wave to its start, a click on every turn.
    const engine::SoundBank bank = readOrFail(R"({"sounds": {"s": {"loop": true, "seconds": 1, "layers": [
        {"wave": "sine", "hz": 3.5}, {"wave": "noise", "lowpass": 300, "gain": 0.2}]}}})");
    const std::vector<float> s = engine::synthesise(bank.sounds[0], 8000);
    ASSERT_EQ(s.size(), 8000u);
    // On each turn the last sample is followed by the first, so that jump may be no larger than
    // the largest one already heard inside the loop.
    EXPECT_LE(std::abs(s.front() - s.back()), largestStep(s));
}

TEST(SoundService, CountsEveryRequestAndForwardsToThePlatform) {
    engine::MemoryPlatform platform;
    engine::Sound sound;
    sound.setNames({"tap", "water"});
    EXPECT_EQ(sound.idOf("water"), 1);
    EXPECT_EQ(sound.idOf("splash"), -1);
    sound.play(0);
    sound.setPlatform(&platform);
    sound.play(0, 1.5f);
    sound.play(-1);  // a name the bank lacks: nothing
    sound.play(7);
    sound.setAmbience(1);
    sound.setAmbience(1);
    sound.setPlatform(nullptr);
    sound.play(0);
    // The calls with id 0 before, during and after the platform was set make 3; ids -1 and 7 match
    // no name and are not counted. Only the middle call, at pitch 1.5, reached the platform.
    EXPECT_EQ(sound.playCount("tap"), 3);
    EXPECT_EQ(sound.totalPlayCount(), 3);
    ASSERT_EQ(platform.soundsPlayed(), 1u);
    EXPECT_EQ(platform.playedSounds()[0].id, 0);
    EXPECT_FLOAT_EQ(platform.playedSounds()[0].pitch, 1.5f);
    EXPECT_EQ(platform.ambience(), 1);
    EXPECT_EQ(sound.ambience(), 1);
}

TEST(SoundService, TheMemoryPlatformKeepsOnlyTheLatestRequests) {
    engine::MemoryPlatform platform;
    const std::size_t total = engine::MemoryPlatform::kKeptSounds + 10;
    for (std::size_t i = 0; i < total; ++i) platform.playSound(static_cast<int>(i), 1.0f);
    const auto kept = platform.playedSounds();
    ASSERT_EQ(kept.size(), engine::MemoryPlatform::kKeptSounds);
    // Ids run from 0 to total - 1, ten more than are kept, so 0 to 9 are dropped and 10 is the
    // oldest left; soundsPlayed still counts them all.
    EXPECT_EQ(kept.front().id, 10);
    EXPECT_EQ(kept.back().id, static_cast<int>(total - 1));
    EXPECT_EQ(platform.soundsPlayed(), total);
}

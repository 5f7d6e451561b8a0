// DesktopAudioTest.cpp: the desktop's sound with SDL's dummy device and with none at all; headless never opens one.
#include "Scripts/BuiltInSounds.h"
#include "app/common/GameApp.h"
#include "app/desktop/DesktopPlatform.h"
#include "app/desktop/SdlAudio.h"
#include "engine/audio/SoundRecipe.h"

#include <gtest/gtest.h>

#include <SDL.h>

#include <string>
#include <vector>

namespace {

engine::SoundBank shippedBank() { return raftline::builtInSoundBank(); }

// SDL reads the driver's name when its audio starts; each case sets its own.
class AudioDriver {
public:
    explicit AudioDriver(const char* name) { SDL_setenv("SDL_AUDIODRIVER", name, 1); }
    ~AudioDriver() { SDL_setenv("SDL_AUDIODRIVER", "", 1); }
};

}  // namespace

TEST(DesktopAudio, WithNoDeviceSaysSoOnceAndPlaysOnSilently) {
    AudioDriver none("no-such-driver");
    std::vector<std::string> messages;
    {
        raftline::desktop::SdlAudio audio(shippedBank(), [&](std::string_view m) { messages.emplace_back(m); });
        audio.setAmbience(0);
        audio.play(1, 1.0f);
        audio.waitUntilSettled();
        EXPECT_FALSE(audio.playing());
        for (int i = 0; i < 10; ++i) audio.play(1, 1.5f);
    }
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].find("without sound"), std::string::npos) << messages[0];
}

TEST(DesktopAudio, PlaysThroughADeviceWhenThereIsOne) {
    AudioDriver dummy("dummy");
    std::vector<std::string> messages;
    raftline::desktop::SdlAudio audio(shippedBank(), [&](std::string_view m) { messages.emplace_back(m); });
    audio.waitUntilSettled();
    EXPECT_TRUE(audio.playing());
    audio.setAmbience(0);
    for (int i = 0; i < 100; ++i) audio.play(i % 7, 1.0f + 0.01f * static_cast<float>(i));
    SDL_Delay(50);  // the device's own thread mixes meanwhile; nothing here is timed
    EXPECT_TRUE(messages.empty());
}

TEST(DesktopAudio, APlatformOpensNoDeviceUntilAsked) {
    AudioDriver dummy("dummy");
    raftline::desktop::DesktopPlatform platform{""};
    platform.prepareSounds(shippedBank());
    platform.setAmbience(0);
    platform.playSound(1, 1.0f);  // headless: counted by the game, heard by nobody
    EXPECT_FALSE(platform.audioPlaying());
    EXPECT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0u);
    platform.openAudio();
    platform.closeAudio();
    EXPECT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0u);
}

// MixerAllocationTest.cpp: the audio callback's mix never allocates, with every voice busy and the loop changing.
#include "engine/audio/Mixer.h"
#include "tests/allocation/CountingNew.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Starts three voices in each of 200 blocks and mixes them, comparing operator new counts from
// either side. The clips, mixer and output buffer are built before the first reading, so their own
// allocations stay out.
TEST(MixerAllocation, MixingBusyVoicesAndAChangingLoopAllocatesNothing) {
    const std::vector<float> shortClip(300, 0.1f), longClip(5000, -0.1f);
    engine::Mixer mixer(48000, 2);
    mixer.setClips({{shortClip.data(), shortClip.size(), 22050}, {longClip.data(), longClip.size(), 22050}});
    std::vector<float> out(512 * 2);
    const std::int64_t before = allocation_count::soFar();
    for (int block = 0; block < 200; ++block) {
        for (int i = 0; i < 3; ++i) mixer.play(block % 2, 1.0f + 0.1f * static_cast<float>(i));
        // Passes 1 at blocks 0 and 100, and -1 at 50 and 150.
        if (block % 50 == 0) mixer.setLoop(block % 100 == 0 ? 1 : -1);
        mixer.mix(out.data(), 512);
    }
    EXPECT_EQ(allocation_count::soFar() - before, 0);
    EXPECT_GT(mixer.activeVoices(), 0);
}

}  // namespace

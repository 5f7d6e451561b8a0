// SoundCueTest.cpp: each moment of play sounds once, in its own frame, with the recording platform; the Sound setting silences it.
#include "Scripts/BuiltInSounds.h"
#include "Scripts/Core/Customer.h"
#include "Scripts/Managers/SoundManager.h"
#include "engine/audio/SoundRecipe.h"
#include "engine/audio/Synth.h"
#include "engine/platform/MemoryPlatform.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"
#include "engine/services/Sound.h"
#include "tests/support/GameRun.h"
#include "engine/core/Settings.h"
#include "Scripts/Core/DockManager.h"
#include "app/common/GameApp.h"
#include "app/common/Options.h"
#include "engine/core/GameObject.h"
#include "engine/world/RunningWorld.h"
#include "Scripts/Core/Raft.h"
#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <sstream>

using raftline::SoundManager;
using testing_support::GameRun;
using testing_support::Harbour;
using testing_support::RaftPlacement;

namespace {

// Checks game sound by running the game against a platform that records plays, then matching
// sounds to game events frame by frame. Listener wraps each step and turns what the trace and the
// platform gained into one Frame, which the expectations then search. Whole levels run through
// GameRun under the autoplayer, while SoundedHarbour sets up small hand-placed situations around
// its own SoundManager. The recipe tests play nothing and compare the sound bank itself with the
// cue names and with the recipe file. A frame run without going through Listener leaves no Frame,
// so its sounds are not counted.
engine::SoundBank shippedBank() { return raftline::builtInSoundBank(); }

// What one frame traced and what the platform was asked to play in it.
struct Frame {
    std::vector<std::string> events;        // the game's own events
    std::vector<std::string> tracedSounds;  // the "sound" lines' names
    std::vector<std::string> sounds;        // what reached the platform
    // Runs parallel to sounds: pitches[i] belongs to sounds[i], so the two must be filled
    // together.
    std::vector<float> pitches;
};

// Steps a run frame by frame and files each frame's trace lines and sounds.
class Listener {
public:
    Listener(const std::vector<nlohmann::json>& trace, engine::MemoryPlatform& platform) : trace_(trace), platform_(platform) {}

    // Takes the trace length and the play count before running the frame, so what lies beyond them
    // afterwards belongs to this frame alone. A frame with no events or sounds is still filed,
    // which keeps the index in frames equal to the number of steps made before it.
    void step(const std::function<void()>& frame) {
        const std::size_t lines = trace_.size(), played = platform_.soundsPlayed();
        frame();
        Frame f;
        for (std::size_t i = lines; i < trace_.size(); ++i) {
            const std::string event = trace_[i].value("event", "");
            if (event == "sound") {
                f.tracedSounds.push_back(trace_[i].value("name", ""));
            } else {
                f.events.push_back(event);
            }
        }
        const auto kept = platform_.playedSounds();
        // The platform's running total gives how many sounds are new, and these are the last
        // entries of the kept list. With 5 kept and a total that rose from 3 to 5, fresh is 2 and
        // the loop reads entries 3 and 4. Counting from the end does not need the list to reach
        // back to the first sound.
        const std::size_t fresh = platform_.soundsPlayed() - played;
        for (std::size_t i = kept.size() - fresh; i < kept.size(); ++i) {
            // A played sound carries only its id, which is an index into the platform's names;
            // at() throws on an id outside them instead of reading past the end.
            f.sounds.push_back(platform_.soundNames().at(static_cast<std::size_t>(kept[i].id)));
            f.pitches.push_back(kept[i].pitch);
        }
        frames.push_back(std::move(f));
    }

    int count(const std::string& sound) const {
        int n = 0;
        for (const Frame& f : frames) n += static_cast<int>(std::count(f.sounds.begin(), f.sounds.end(), sound));
        return n;
    }
    // Gathers the pitches in the order of play, across frames and within each one, so a test can
    // read a rising series straight off the result.
    std::vector<float> pitchesOf(const std::string& sound) const {
        std::vector<float> out;
        for (const Frame& f : frames) {
            for (std::size_t i = 0; i < f.sounds.size(); ++i) {
                if (f.sounds[i] == sound) out.push_back(f.pitches[i]);
            }
        }
        return out;
    }

    // Every frame in which `event` was traced plays `sound` as often, and no other frame plays it.
    void expectSoundsWith(const std::string& event, const std::string& sound) const {
        int events = 0;
        for (std::size_t i = 0; i < frames.size(); ++i) {
            const Frame& f = frames[i];
            const auto n = std::count(f.events.begin(), f.events.end(), event);
            events += static_cast<int>(n);
            EXPECT_EQ(std::count(f.sounds.begin(), f.sounds.end(), sound), n) << sound << " in frame " << i;
            // The trace is held to the same count as the platform, so a sound traced but not
            // played, or played but not traced, fails in the frame where it happens.
            EXPECT_EQ(std::count(f.tracedSounds.begin(), f.tracedSounds.end(), sound), n)
                << "traced " << sound << " in frame " << i;
        }
        // Without this, a run in which the event never came would pass with zero matching zero in
        // every frame.
        EXPECT_GT(events, 0) << "the run never reached a " << event;
    }

    std::vector<Frame> frames;

private:
    // Held by reference, so the trace and the platform must outlive the listener; step() sees new
    // lines because it reads the run's own vector.
    const std::vector<nlohmann::json>& trace_;
    engine::MemoryPlatform& platform_;
};

// A hand-made harbour (no boot scene) with the shipped sounds and a sound
// manager of its own, heard by a recording platform.
struct SoundedHarbour {
    SoundedHarbour(const std::vector<RaftPlacement>& rafts, const std::string& queue, const std::string& hidden = "",
                   int docks = 5)
        : harbour(1, rafts, queue, hidden, docks), listener(harbour.trace, platform) {
        const engine::SoundBank bank = shippedBank();
        std::vector<std::string> names;
        // The names keep the bank's order, so an index means the same sound to the world and to
        // the platform, which is prepared from the same bank.
        for (const engine::SoundRecipe& r : bank.sounds) names.push_back(r.name);
        platform.prepareSounds(bank);
        harbour.world.sound().setNames(names);
        harbour.world.sound().setPlatform(&platform);
        harbour.world.createObject("Sound").addComponent<SoundManager>();
        // These frames run straight on the harbour, so the listener's frame 0 is the first step()
        // a test makes.
        harbour.untilPlayable();
    }
    // Unhooks the platform before any member is destroyed, so the world goes down without a
    // pointer to it.
    ~SoundedHarbour() { harbour.world.sound().setPlatform(nullptr); }

    void step() {
        listener.step([this] { harbour.step(); });
    }
    template <class Predicate>
    bool runUntil(Predicate done, double seconds) {
        // The limit is in game time counted from this call, not from the start of the run.
        const double end = harbour.world.time() + seconds;
        while (!done() && harbour.world.time() < end) step();
        // Asked once more after the loop, so a condition met by the very last step still counts as
        // reached.
        return done();
    }
    // Sends whichever raft is first in the cluster at the moment of the call, with no pointer
    // input.
    void send() { harbour.dockManager().SetRaftToDoc(harbour.rafts().child(0)); }

    engine::MemoryPlatform platform;  // declared first: the harbour's world reaches it until it is gone
    Harbour harbour;
    Listener listener;
};

std::vector<RaftPlacement> row(const std::vector<std::pair<std::string, int>>& rafts) {
    std::vector<RaftPlacement> out;
    for (std::size_t i = 0; i < rafts.size(); ++i) {
        // Rafts stand 3 units apart from x = -4.5: four of them land at -4.5, -1.5, 1.5 and 4.5,
        // all at z = 9.
        out.push_back({rafts[i].first, rafts[i].second, {-4.5f + 3.0f * static_cast<float>(i), 0.0f, 9.0f}});
    }
    return out;
}

raftline::Options autoplayed() {
    raftline::Options options;
    options.autoplay = true;
    options.seed = 1;
    return options;
}

}  // namespace

TEST(SoundRecipes, TheShippedBankNamesEveryCueAndTheWater) {
    const engine::SoundBank bank = shippedBank();
    for (int c = 0; c < static_cast<int>(SoundManager::Cue::Count); ++c) {
        const char* name = SoundManager::CueName(static_cast<SoundManager::Cue>(c));
        SCOPED_TRACE(name);
        const int id = bank.indexOf(name);
        // Must stop the test here: a negative index cast to size_t below would read far outside
        // the bank.
        ASSERT_GE(id, 0);
        EXPECT_FALSE(bank.sounds[static_cast<std::size_t>(id)].loop);
        EXPECT_FALSE(engine::synthesise(bank.sounds[static_cast<std::size_t>(id)], bank.sampleRate).empty());
    }
    const int water = bank.indexOf(SoundManager::kAmbienceName);
    ASSERT_GE(water, 0);
    EXPECT_TRUE(bank.sounds[static_cast<std::size_t>(water)].loop);
}

TEST(SoundRecipes, TheBuiltInTableIsTheRecipeFileAsTheReaderReadsIt) {
    std::ifstream in(std::string(RAFTLINE_SOURCE_DIR) + "/Sounds/Sounds.json", std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    std::string error;
    const auto read = engine::readSoundBank(text.str(), error);
    ASSERT_TRUE(read) << error;
    const engine::SoundBank built = shippedBank();
    EXPECT_EQ(built.sampleRate, read->sampleRate);
    // The loop below indexes both banks by the same i, so unequal sizes have to end the test
    // first. Comparing by position also makes the order of the recipes count.
    ASSERT_EQ(built.sounds.size(), read->sounds.size());
    for (std::size_t i = 0; i < built.sounds.size(); ++i) EXPECT_EQ(built.sounds[i], read->sounds[i]) << read->sounds[i].name;
}

TEST(SoundCues, EveryMomentOfAWonLevelSoundsOnceInItsOwnFrame) {
    GameRun run(1, autoplayed());
    engine::MemoryPlatform& platform = *run.memoryPlatform();
    Listener listener(run.trace, platform);
    while (!run.app().finished() && run.world().time() < 60.0) listener.step([&] { run.step(); });
    ASSERT_TRUE(run.app().finished());
    const struct {
        const char* event;
        const char* sound;
    } cases[] = {{"tap", "tap"}, {"docked", "dock"}, {"board", "board"}, {"depart", "depart"}, {"won", "won"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sound);
        listener.expectSoundsWith(c.event, c.sound);
    }
    EXPECT_EQ(listener.count("lost"), 0);
    EXPECT_EQ(listener.count("reveal"), 0) << "level 1 hides nobody";
    // The water flows from the boot on, as one loop, never as a sound per frame.
    EXPECT_EQ(platform.ambience(), run.world().sound().idOf(SoundManager::kAmbienceName));
    EXPECT_EQ(listener.count("water"), 0);
}

TEST(SoundCues, BoardingsClimbAlongTheSeatsFromTheFirstSeatsNote) {
    SoundedHarbour h(row({{"Raft3", 0}}), "000");
    h.send();
    ASSERT_TRUE(h.runUntil([&] { return h.harbour.events("board").size() == 3; }, 5.0));
    h.listener.expectSoundsWith("board", "board");
    const std::vector<float> pitches = h.listener.pitchesOf("board");
    ASSERT_EQ(pitches.size(), 3u);
    EXPECT_FLOAT_EQ(pitches[0], 1.0f);
    EXPECT_LT(pitches[0], pitches[1]);
    EXPECT_LT(pitches[1], pitches[2]);
    for (int seat = 0; seat < 3; ++seat)
        EXPECT_FLOAT_EQ(pitches[static_cast<std::size_t>(seat)], SoundManager::BoardingPitch(seat));
    // The trace says the pitch of every boarding but the first seat's.
    const auto traced = h.harbour.events("sound");
    std::vector<double> tracedPitches;
    for (const auto& line : traced) {
        // A line without a pitch is read as 1.0, which is how the first seat enters the list
        // beside the traced 1.122 and 1.26.
        if (line["name"] == "board") tracedPitches.push_back(line.value("pitch", 1.0));
    }
    EXPECT_EQ(tracedPitches, (std::vector<double>{1.0, 1.122, 1.26}));
}

TEST(SoundCues, TheBoardingScaleRisesSeatBySeatIntoTheNextOctave) {
    float previous = 0.0f;
    for (int seat = 0; seat < 12; ++seat) {
        EXPECT_GT(SoundManager::BoardingPitch(seat), previous) << seat;
        previous = SoundManager::BoardingPitch(seat);
    }
    // Seat 7 sounds at twice the first seat's pitch of 1.0, one octave up.
    EXPECT_FLOAT_EQ(SoundManager::BoardingPitch(7), 2.0f);
}

TEST(SoundCues, ALossSoundsInTheFrameItIsDecided) {
    // Three docks in play, three rafts of colours the head does not want.
    SoundedHarbour h(row({{"Raft2", 0}, {"Raft2", 1}, {"Raft2", 2}, {"Raft2", 3}}), "33001122");
    // The rafts of colours 0, 1 and 2 go out while the head of the queue wants 3, whose raft stays
    // behind in the cluster.
    for (int i = 0; i < 3; ++i) h.send();
    ASSERT_TRUE(h.runUntil([&] { return !h.harbour.events("lost").empty(); }, 3.0));
    h.listener.expectSoundsWith("lost", "lost");
    h.listener.expectSoundsWith("docked", "dock");
    EXPECT_EQ(h.listener.count("won"), 0);
}

TEST(SoundCues, AHiddenCustomerSoundsItsRevealInTheFrameItReachesTheHead) {
    SoundedHarbour h(row({{"Raft3", 0}}), "000", "1,2");
    auto hiddenInQueue = [&] {
        int n = 0;
        engine::GameObject& queue = h.harbour.customers();
        for (int i = 0; i < queue.childCount(); ++i) n += queue.child(i)->getComponent<raftline::Customer>()->isHidden() ? 1 : 0;
        return n;
    };
    ASSERT_EQ(hiddenInQueue(), 2);
    h.send();
    std::vector<int> revealedInFrame;
    int hidden = hiddenInQueue();
    while (h.harbour.events("board").size() < 3 && h.harbour.world.time() < 10.0) {
        h.step();
        // The fall in hidden customers is the number revealed in this frame: from 2 to 1 stores 1,
        // and an unchanged count stores 0.
        revealedInFrame.push_back(hidden - hiddenInQueue());
        hidden = hiddenInQueue();
    }
    ASSERT_EQ(hidden, 0);
    for (std::size_t i = 0; i < revealedInFrame.size(); ++i) {
        // Entry i matches the listener's frame i because each step above adds one to both lists,
        // and send() steps nothing.
        const Frame& f = h.listener.frames[i];
        EXPECT_EQ(std::count(f.sounds.begin(), f.sounds.end(), "reveal"), revealedInFrame[i]) << "frame " << i;
    }
    EXPECT_EQ(h.listener.count("reveal"), 2);
}

TEST(SoundSetting, OffPlaysNothingAndTheWaterFollowsTheSettingFromFrameToFrame) {
    GameRun run(1, autoplayed());
    engine::MemoryPlatform& platform = *run.memoryPlatform();
    const int water = run.world().sound().idOf(SoundManager::kAmbienceName);
    Listener listener(run.trace, platform);
    // Switched off before the first step, so the boot, the water and the first tap all run in
    // silence.
    run.world().settings().setInt("Sound", 0);
    ASSERT_TRUE([&] {
        while (run.events("docked").empty() && run.world().time() < 30.0) listener.step([&] { run.step(); });
        return !run.events("docked").empty();
    }());
    EXPECT_EQ(platform.soundsPlayed(), 0u) << "a tap and a docking in silence";
    EXPECT_TRUE(run.events("sound").empty());
    EXPECT_EQ(platform.ambience(), -1);

    // On again: the water comes back in the next frame, and so do the cues.
    run.world().settings().setInt("Sound", 1);
    // Stepped without the listener: only the water is checked in this frame, and cues in it would
    // not enter the counts below.
    run.step();
    EXPECT_EQ(platform.ambience(), water);
    while (!run.app().finished() && run.world().time() < 60.0) listener.step([&] { run.step(); });
    EXPECT_EQ(listener.count("won"), 1);
    EXPECT_GT(listener.count("board"), 0);

    run.world().settings().setInt("Sound", 0);
    run.step();
    EXPECT_EQ(platform.ambience(), -1);
}

// A tap on a covered raft sends nothing and says so softly, in its own frame.
TEST(SoundCues, ATapThatSendsNothingSoundsTheNudge) {
    // Both rafts share x and z, and the second sits 0.35 higher, which leaves the first one
    // covered.
    SoundedHarbour h({{"Raft2", 0, {0, 0, 9}}, {"Raft3", 1, {0, 0.35f, 9}}}, "00111");
    raftline::Raft& covered = *h.harbour.rafts().child(0)->getComponent<raftline::Raft>();
    ASSERT_FALSE(covered.isEnabledToBeSelected());
    const engine::Bounds b = covered.primaryMesh->bounds();
    // Aims at the top of the covered raft's box, nine tenths of the way from its centre to the
    // low-z side, and projects that point to the screen for the pointer.
    const engine::Vec3 edge =
        engine::Camera::main(h.harbour.world)->worldToScreenPoint(b.center + engine::Vec3(0, b.extents.y, -b.extents.z * 0.9f));
    h.harbour.world.input().pushPointerDown({edge.x, edge.y});
    h.step();
    // Press and release fall in separate frames; the check below pairs the nudge with whichever
    // frame traced the refusal.
    h.harbour.world.input().pushPointerUp({edge.x, edge.y});
    h.step();
    h.listener.expectSoundsWith("tap_refused", "nudge");
    EXPECT_EQ(h.listener.count("tap"), 0);
}

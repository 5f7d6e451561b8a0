// SettingsPanelTest.cpp: the settings panel on the level screen: opening it holds the level, its toggles store their keys, and no tap on it reaches a raft.
#include "Scripts/Managers/PlayerSettings.h"
#include "Scripts/UI/SettingsPanel.h"
#include "engine/services/Haptics.h"
#include "Scripts/Core/Raft.h"
#include "engine/core/Scene.h"
#include "tests/support/GameRun.h"
#include "tests/support/LevelScreen.h"
#include "engine/core/Settings.h"
#include "engine/world/RunningWorld.h"
#include "engine/input/Input.h"
#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

namespace {

using testing_support::findNamed;
using testing_support::GameRun;
using testing_support::tapNamed;
using testing_support::textShownBy;

// Level 2: a hand-built stage with no tutorial over it.
constexpr int kLevel = 2;

// Skips rafts that are covered or already docked, since tapping those would not send one. It
// returns null if none is left, so callers assert on the result before using it.
raftline::Raft* firstSelectableRaft(GameRun& run) {
    for (raftline::Raft* raft : testing_support::activeInScene<raftline::Raft>(run.world())) {
        if (raft->isEnabledToBeSelected() && !raft->isDocked) return raft;
    }
    return nullptr;
}

// The component sits on the object named Settings, while the object named SettingsPanel is the
// part shown and hidden. The lookup is not checked, so the level scene must contain the former.
raftline::SettingsPanel& panelOf(GameRun& run) {
    return *findNamed(run.world(), "Settings")->getComponent<raftline::SettingsPanel>();
}

TEST(SettingsPanel, TheGearOpensItAndCloseShutsItWithTheLevelHeldStillInBetween) {
    GameRun run(kLevel);
    run.untilPlayable();
    raftline::Raft* raft = firstSelectableRaft(run);
    ASSERT_NE(raft, nullptr);
    run.tapAt(testing_support::screenPointOf(run.world(), *raft));
    // Proves that the tap was accepted; otherwise a raft standing still later on would say nothing
    // about the pause.
    ASSERT_EQ(run.events("tap").size(), 1u);

    // The raft is in the air when the panel opens over it.
    tapNamed(run, "SettingsButton");
    EXPECT_TRUE(panelOf(run).isOpen());
    EXPECT_TRUE(findNamed(run.world(), "SettingsPanel")->activeInHierarchy());
    EXPECT_TRUE(run.world().paused());
    const engine::Vec3 held = raft->transform().position();
    // Counted after the panel has opened, so its own opening event is not mistaken for something
    // happening behind it.
    const std::size_t tracedBefore = run.trace.size();
    ASSERT_TRUE(run.events("docked").empty()) << "the raft must still be in the air";
    // Far longer than the two seconds in which the jump must finish once the panel is closed, so a
    // level still running would show itself.
    run.runFor(5.0);
    EXPECT_EQ(raft->transform().position(), held) << "nothing moves behind the open panel";
    EXPECT_EQ(run.trace.size(), tracedBefore) << "and nothing happens: " << run.trace.back().dump();

    tapNamed(run, "CloseButton");
    EXPECT_FALSE(panelOf(run).isOpen());
    EXPECT_FALSE(run.world().paused());
    EXPECT_FALSE(findNamed(run.world(), "SettingsPanel")->activeInHierarchy());
    EXPECT_TRUE(run.runUntil([&] { return !run.events("docked").empty(); }, 2.0)) << "the jump takes up where it stood";

    const auto panelEvents = run.events("settings_panel");
    ASSERT_EQ(panelEvents.size(), 2u);
    EXPECT_EQ(panelEvents[0]["open"], true);
    EXPECT_EQ(panelEvents[1]["open"], false);
}

TEST(SettingsPanel, EachToggleFlipsItsOwnKeyAndShowsTheStoredState) {
    struct Case {
        const char* toggle;
        const char* key;
        int initial;
    };
    // Symbols is the one setting that starts off; the other three start on.
    const Case cases[] = {{"SoundToggle", "Sound", 1},
                          {"HapticsToggle", "Haptics", 1},
                          {"SymbolsToggle", "Symbols", 0},
                          {"NoticeToggle", "Notice", 1}};
    GameRun run(kLevel);
    run.untilPlayable();
    tapNamed(run, "SettingsButton");
    engine::SettingsStore& stored = run.world().settings();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_FALSE(stored.hasKey(c.key)) << "nothing is written until the player changes it";
        EXPECT_EQ(textShownBy(run.world(), c.toggle), c.initial ? "On" : "Off");

        tapNamed(run, c.toggle);
        // The fallback of -1 is neither on nor off, so a key that was never written fails here
        // instead of passing as a stored value.
        EXPECT_EQ(stored.getInt(c.key, -1), 1 - c.initial);
        EXPECT_EQ(textShownBy(run.world(), c.toggle), c.initial ? "Off" : "On");
        // The fallback is now each key's initial value, so keys not yet written pass and written
        // ones must hold that same value.
        for (const Case& other : cases) {
            if (&other == &c) continue;
            EXPECT_EQ(stored.getInt(other.key, other.initial), other.initial) << other.key;
        }

        // The second tap puts the key back to its initial state, which the check of the other keys
        // relies on in the following rounds.
        tapNamed(run, c.toggle);
        EXPECT_EQ(stored.getInt(c.key, -1), c.initial);
        EXPECT_EQ(textShownBy(run.world(), c.toggle), c.initial ? "On" : "Off");
    }
    EXPECT_EQ(stored.getInt("Level", -1), kLevel) << "the level beside them is kept";
}

TEST(SettingsPanel, TapsOnTheOpenPanelNeverSendARaft) {
    GameRun run(kLevel);
    run.untilPlayable();
    tapNamed(run, "SettingsButton");
    // Gathered with the panel already open, so the taps below aim at places where a raft really
    // lies behind it.
    const auto rafts = testing_support::activeInScene<raftline::Raft>(run.world());
    int selectable = 0;
    for (raftline::Raft* raft : rafts) {
        if (!raft->isEnabledToBeSelected()) continue;
        ++selectable;
        run.tapAt(testing_support::screenPointOf(run.world(), *raft));
    }
    // Without at least one selectable raft the loop would have tapped nothing and the checks below
    // would pass for no reason.
    ASSERT_GT(selectable, 0);
    // The toggles and the card lie over the rafts' side of the screen too.
    for (const char* name : {"Card", "Title", "SoundToggle", "SymbolsToggle"}) tapNamed(run, name);
    EXPECT_TRUE(run.events("tap").empty());
    // A refused tap would also mean that the touch had got through to the rafts, so both events
    // must be missing.
    EXPECT_TRUE(run.events("tap_refused").empty());

    tapNamed(run, "CloseButton");
    raftline::Raft* raft = firstSelectableRaft(run);
    ASSERT_NE(raft, nullptr);
    run.tapAt(testing_support::screenPointOf(run.world(), *raft));
    // The count covers the whole run, so exactly one also confirms that no earlier tap was
    // recorded late.
    EXPECT_EQ(run.events("tap").size(), 1u) << "the same taps reach the rafts once the panel is closed";
}

TEST(SettingsPanel, HapticsOffStopsTheVibrationOfASentRaft) {
    struct Case {
        bool haptics;
        int plays;
    };
    // Each case gets its own run, so the setting and the play count of one cannot reach the other.
    for (const Case c : {Case{true, 1}, Case{false, 0}}) {
        SCOPED_TRACE(c.haptics ? "haptics on" : "haptics off");
        GameRun run(kLevel);
        run.untilPlayable();
        // Stored directly, without the panel, and before the tap, because the tap is what sets off
        // the vibration.
        raftline::settings::setOn(run.world(), raftline::settings::kHaptics, c.haptics);
        // Something may have vibrated before this point, so only the difference is judged.
        const int before = run.world().haptics().totalPlayCount();
        raftline::Raft* raft = firstSelectableRaft(run);
        ASSERT_NE(raft, nullptr);
        run.tapAt(testing_support::screenPointOf(run.world(), *raft));
        // The tap must count in both cases; otherwise zero plays with haptics off could simply
        // mean that no raft was sent.
        ASSERT_EQ(run.events("tap").size(), 1u);
        EXPECT_EQ(run.world().haptics().totalPlayCount() - before, c.plays);
    }
}

}  // namespace

// Escape closes the open panel as its close button does; with the panel shut
// it changes nothing.
TEST(SettingsPanel, EscapeClosesItAsTheCloseButtonDoes) {
    GameRun run(kLevel);
    run.untilPlayable();
    // The first press comes while the panel is shut. It must neither open it nor leave an event.
    run.world().input().pushKey(engine::Key::Escape);
    run.step();
    EXPECT_FALSE(panelOf(run).isOpen());
    EXPECT_TRUE(run.events("settings_panel").empty());
    tapNamed(run, "SettingsButton");
    ASSERT_TRUE(panelOf(run).isOpen());
    run.step(3);
    run.world().input().pushKey(engine::Key::Escape);
    // The key is only queued by pushKey; the panel reacts to it in the frame stepped here.
    run.step();
    EXPECT_FALSE(panelOf(run).isOpen());
    EXPECT_FALSE(run.world().paused());
    EXPECT_FALSE(findNamed(run.world(), "SettingsPanel")->activeInHierarchy());
    const auto panelEvents = run.events("settings_panel");
    // One opening and one closing, the same pair that the close button leaves.
    ASSERT_EQ(panelEvents.size(), 2u);
    EXPECT_EQ(panelEvents[1]["open"], false);
}

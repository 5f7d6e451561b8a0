// RandomStageTest.cpp: random raft clusters: the layout draw, colours by level, the bar raft.
#include "Scripts/ColorChanger.h"
#include "Scripts/Core/DockManager.h"
#include "Scripts/Core/LevelComponents.h"
#include "Scripts/Core/Raft.h"
#include "Scripts/Core/Spawner/RaftSpawnerRandom.h"
#include "Scripts/Managers/GameManager.h"
#include "app/common/GameApp.h"
#include "engine/world/RunningWorld.h"
#include "engine/core/Settings.h"
#include "engine/core/Random.h"
#include "tests/support/BuiltInScenes.h"

#include <gtest/gtest.h>

#include <set>

using raftline::RaftSpawnerRandom;

namespace {

// A camera with the level's managers, and a random stage whose layouts are
// built in code: layout i's slots lie at x = 100 i, so a raft tells which
// layout it came from.
struct RandomStage {
    // Supplies the raft templates; the layouts themselves are made by the constructor.
    const engine::SceneLibrary& library = testing_support::builtInScenes();
    engine::RunningWorld world;
    RaftSpawnerRandom* spawner = nullptr;
    engine::GameObject* rafts = nullptr;

    // Sets everything up but does not call InitialiseStage, so a test can seed the world's
    // generator first. The level is stored before any component is added, so whatever reads it
    // later finds the level of the case.
    RandomStage(int level, const std::vector<int>& slotsPerLayout, float slotYaw = 0.0f) {
        world.settings().setInt("Level", level);
        engine::GameObject& camera = world.createObject("Camera");
        camera.setTag("MainCamera");
        camera.addComponent<raftline::GameManager>();
        camera.addComponent<raftline::DockManager>();
        engine::GameObject& stage = world.createObject("RandomStage");
        rafts = &world.createObject("Rafts", &stage);
        spawner = &stage.addComponent<RaftSpawnerRandom>();
        spawner->RaftParentObj = rafts;
        spawner->BarRaftPrefab = library.findTemplate("BarRaft");
        // The order matters to the draw test: template 0 is Raft2 and template 1 is Raft3.
        spawner->ReferenceRaft = {library.findTemplate("Raft2"), library.findTemplate("Raft3")};
        for (std::size_t i = 0; i < slotsPerLayout.size(); ++i) {
            engine::GameObject& layout = world.createObject("Layout " + std::to_string(i), &stage);
            // The slots hang one level down, under a child of the layout, while the spawner is
            // handed the layout itself.
            engine::GameObject& slots = world.createObject("Slots", &layout);
            for (int s = 0; s < slotsPerLayout[i]; ++s) {
                engine::GameObject& slot = world.createObject("Slot", &slots);
                slot.transform().setPosition({100.0f * static_cast<float>(i), 0.0f, 3.0f * static_cast<float>(s)});
                slot.transform().setEulerAngles({0.0f, slotYaw, 0.0f});
            }
            spawner->SpawnerReferenceTransforms.push_back(&layout);
        }
    }

    int layoutOfRafts() const {
        // Adding 0.5 before the cast rounds to the nearest layout, so x = 299.99 still reads as 3.
        // Without any raft the answer is -1.
        return rafts->childCount() ? static_cast<int>(rafts->child(0)->transform().position().x / 100.0f + 0.5f) : -1;
    }
};

}  // namespace

TEST(RandomStage, ChoosesAmongTheFirstMaxInitialiseMinusOneLayouts) {
    struct Case {
        int layouts;
        int maxInitialise;
        int expectedChoices;
    };
    // The choice runs over the smaller of maxInitialise - 1 and the number of layouts: 5 gives 4
    // of ten, but all of three.
    for (const Case c : {Case{10, 5, 4}, Case{3, 5, 3}, Case{30, 25, 24}}) {
        SCOPED_TRACE(c.layouts);
        std::set<int> chosen;
        // With 24 layouts to choose from, 200 seeds give each about eight hits, so every one
        // should turn up. The seeds are fixed, so the result repeats.
        for (int seed = 0; seed < 200; ++seed) {
            RandomStage s(7, std::vector<int>(static_cast<std::size_t>(c.layouts), 1));
            s.world.random().seed(seed);
            s.spawner->InitialiseStage(c.maxInitialise);
            chosen.insert(s.layoutOfRafts());
        }
        EXPECT_EQ(static_cast<int>(chosen.size()), c.expectedChoices);
        // Together with the count this pins the set down: four different layouts with 3 as the
        // highest can only be 0, 1, 2 and 3.
        EXPECT_EQ(*chosen.rbegin(), c.expectedChoices - 1);
    }
}

TEST(RandomStage, TheColorCountGrowsWithTheLevel) {
    const std::pair<int, int> counts[] = {{1, 3}, {4, 3}, {5, 4}, {6, 4}, {14, 5}, {15, 6}, {24, 7}, {25, 8}, {40, 11}};
    for (auto [level, c] : counts) EXPECT_EQ(RaftSpawnerRandom::ColorCount(level), c) << level;
    // ColorCount keeps growing past the palette, 11 at level 40, but only eight colours can appear
    // on the rafts.
    for (auto [level, inPlay] : {std::pair{6, 4}, std::pair{15, 6}, std::pair{40, 8}}) {
        SCOPED_TRACE(level);
        // Sixty slots give each of eight colours seven or eight rafts on average, so a colour in
        // play is unlikely to be missing.
        RandomStage s(level, {60});
        s.world.random().seed(level);
        s.spawner->InitialiseStage(5);
        std::set<int> used;
        for (int i = 0; i < s.rafts->childCount(); ++i) {
            const auto& palette = raftline::ColorChanger::Palette();
            const engine::Color c = s.rafts->child(i)->getComponent<raftline::ColorChanger>()->color;
            // A colour that is not in the palette yields the palette's size as its index, which is
            // above any valid one and fails the check on the highest index.
            used.insert(static_cast<int>(std::find(palette.begin(), palette.end(), c) - palette.begin()));
        }
        EXPECT_EQ(static_cast<int>(used.size()), inPlay);
        EXPECT_EQ(*used.rbegin(), inPlay - 1);
    }
}

TEST(RandomStage, DrawsInTheOrderLayoutThenBarTestTemplateAndColorPerSlot) {
    // The sequence computed by hand from the same seed: layout range(0, 1);
    // slot 0: template range(0, 2), colour range(0, 4); slot 1 (the last): bar
    // value, then template and colour unless it is the bar raft.
    for (int seed = 0; seed < 50; ++seed) {
        // Level 6 has four colours in play, hence range(0, 4) below. With two slots, one is drawn
        // without a bar test and one with it.
        RandomStage s(6, {2});
        s.world.random().seed(seed);
        s.spawner->InitialiseStage(5);
        engine::Random r(seed);
        // The result is thrown away, as there is one layout, but the draw must be made to keep
        // this generator in step with the world's.
        r.range(0, 1);
        const int t0 = r.range(0, 2);
        const int c0 = r.range(0, 4);
        const bool bar = r.value() > 0.85f;
        const int t1 = bar ? -1 : r.range(0, 2);
        // The colour is drawn for the bar raft as well; only the template draw is skipped.
        const int c1 = r.range(0, 4);
        const auto& palette = raftline::ColorChanger::Palette();
        ASSERT_EQ(s.rafts->childCount(), 2);
        EXPECT_EQ(s.rafts->child(0)->name(), t0 == 0 ? "Raft2" : "Raft3");
        EXPECT_EQ(s.rafts->child(1)->name(), bar ? "BarRaft" : (t1 == 0 ? "Raft2" : "Raft3"));
        EXPECT_EQ(s.rafts->child(0)->getComponent<raftline::ColorChanger>()->color, palette[static_cast<std::size_t>(c0)]);
        EXPECT_EQ(s.rafts->child(1)->getComponent<raftline::ColorChanger>()->color, palette[static_cast<std::size_t>(c1)]);
        // Equal next numbers show that both generators have advanced by the same amount; one extra
        // or missing draw in the spawner would set them apart.
        EXPECT_EQ(s.world.random().nextU32(), r.nextU32()) << "no other draw was made";
    }
}

TEST(RandomStage, AtMostOneBarRaftAlwaysTheLastAndTurnedAQuarterFromItsSlot) {
    int bars = 0;
    for (int seed = 0; seed < 120; ++seed) {
        // A lone slot is also the last one, so every seed gets a bar test.
        RandomStage s(30, {1}, 30.0f);  // a single slot, turned 30 degrees
        s.world.random().seed(seed);
        s.spawner->InitialiseStage(9);
        ASSERT_EQ(s.rafts->childCount(), 1);
        engine::GameObject& raft = *s.rafts->child(0);
        const float yaw = raft.transform().eulerAngles().y;
        if (raft.name() == "BarRaft") {
            ++bars;
            // The slot's 30 degrees plus a quarter turn of 90.
            EXPECT_NEAR(yaw, 120.0f, 1e-3f);
        } else {
            EXPECT_NEAR(yaw, 30.0f, 1e-3f);
        }
    }
    // About 15% of the draws exceed 0.85.
    EXPECT_GT(bars, 5);
    EXPECT_LT(bars, 35);
    for (int seed = 0; seed < 60; ++seed) {
        RandomStage s(30, {6});
        s.world.random().seed(seed);
        s.spawner->InitialiseStage(9);
        // The last raft is left out because it alone may be the bar raft. Writing i + 1 on the
        // left keeps the test valid for an empty parent too.
        for (int i = 0; i + 1 < s.rafts->childCount(); ++i) EXPECT_NE(s.rafts->child(i)->name(), "BarRaft");
    }
}

TEST(RandomStage, AnEmptySlotParentMakesNoRaftAndTheDockManagerKeepsTheRaftParent) {
    RandomStage s(8, {0});
    s.spawner->InitialiseStage(5);
    EXPECT_EQ(s.rafts->childCount(), 0);
    // The fixture gives the raft parent to the spawner only, so finding it on the dock manager
    // shows that it was passed on even though no raft was made.
    EXPECT_EQ(raftline::levelComponent<raftline::DockManager>(s.world)->raftParentObject, s.rafts);
}

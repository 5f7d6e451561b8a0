// LevelComponentsTest.cpp: the one lookup of the level's shared components says which one is missing.
#include "Scripts/Core/DockManager.h"
#include "Scripts/Core/LevelComponents.h"
#include "Scripts/Core/Player.h"
#include "Scripts/Managers/GameManager.h"
#include "engine/core/GameObject.h"
#include "engine/world/RunningWorld.h"

#include <gtest/gtest.h>

#include <string>

// One world is built up step by step: empty, then with a tagged camera, then with a DockManager on
// it, and the lookup is asked again after each step. A null result comes with its reason in the
// string the caller passes; the form without a string gives the null alone.
TEST(LevelComponents, FoundOnTheMainCameraOrNamedAsMissing) {
    engine::RunningWorld world;
    std::string missing;
    EXPECT_EQ(raftline::levelComponent<raftline::DockManager>(world), nullptr);
    EXPECT_EQ(raftline::levelComponent<raftline::DockManager>(world, missing), nullptr);
    EXPECT_EQ(missing, "no object is tagged MainCamera");

    engine::GameObject& camera = world.createObject("Main Camera");
    camera.setTag("MainCamera");
    auto& docks = camera.addComponent<raftline::DockManager>();
    missing.clear();
    EXPECT_EQ(raftline::levelComponent<raftline::DockManager>(world, missing), &docks);
    EXPECT_EQ(missing, "");
    EXPECT_EQ(raftline::levelComponent<raftline::Player>(world, missing), nullptr);
    EXPECT_EQ(missing, "the main camera's object carries no Player");
    // The string still holds the sentence about Player here, so the comparison of the whole text
    // shows that a failed lookup replaces the old reason and does not add to it.
    EXPECT_EQ(raftline::levelComponent<raftline::GameManager>(world, missing), nullptr);
    EXPECT_EQ(missing, "the main camera's object carries no GameManager");

    // Another object's components are not the level's, whatever they are.
    world.createObject("Elsewhere").addComponent<raftline::Player>();
    EXPECT_EQ(raftline::levelComponent<raftline::Player>(world), nullptr);
}

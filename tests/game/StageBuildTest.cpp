// StageBuildTest.cpp: a level builds the stage it plays, and only that one, without moving the game's random draws.
#include "Scripts/EmbeddedScenes.h"
#include "Scripts/GameComponents.h"
#include "engine/core/Random.h"
#include "engine/scene/SceneLibrary.h"
#include "engine/world/RunningWorld.h"
#include "Scripts/Managers/GameManager.h"
#include "app/common/GameApp.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "tests/support/GameRun.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using testing_support::GameRun;

// The stages the level does not play stay data: the level load pays for one
// stage (none for a random level, whose rafts the random stage makes).
TEST(StageBuild, ALevelBuildsOnlyTheStageItPlays) {
    for (const int level : {1, 6, 7, 19, 34}) {
        SCOPED_TRACE(level);
        GameRun run(level);
        run.untilLevelLoaded();
        run.step(3);
        engine::GameObject* stages = run.gameManager().StageParent;
        ASSERT_NE(stages, nullptr);
        ASSERT_GE(stages->childCount(), 20);
        int built = 0;
        for (int i = 0; i < stages->childCount(); ++i) {
            const engine::GameObject& stage = *stages->child(i);
            EXPECT_EQ(stage.isBuildDeferred(), !stage.activeSelf()) << stage.name();
            built += stage.isBuildDeferred() ? 0 : 1;
        }
        const auto starts = run.events("level_start");
        ASSERT_EQ(starts.size(), 1u);
        const std::string played = starts[0]["stage"];
        EXPECT_EQ(built, played == "random" ? 0 : 1) << played;
        if (played != "random") {
            EXPECT_FALSE(stages->child(std::stoi(played.substr(played.find(' ') + 1)))->isBuildDeferred()) << played;
        }
    }
}

// The stage and the random stage are drawn from the game's generator after the
// scene is built: building the level, or any of its stages later, must draw
// nothing from it.
TEST(StageBuild, BuildingTheLevelAndItsStagesDrawsNothingFromTheGamesGenerator) {
    engine::ComponentRegistry registry;
    raftline::registerAllComponents(registry);
    engine::SceneLibrary library(registry);
    std::string error;
    ASSERT_TRUE(library.load(raftline::embeddedSceneFiles(), error)) << error;
    const engine::SceneDesc* level = library.findScene("Level");
    ASSERT_NE(level, nullptr);

    engine::RunningWorld world;
    world.random().seed(12345);
    engine::Scene scene("Level", 2);
    world.suspendLifecycle();
    ASSERT_TRUE(library.buildScene(*level, world, scene, error)) << error;
    engine::GameObject* stages = nullptr;
    for (int i = 0; i < scene.rootCount(); ++i) {
        if (scene.root(i)->name() == "StageParent") stages = scene.root(i);
    }
    ASSERT_NE(stages, nullptr);
    int waited = 0;
    for (int i = 0; i < stages->childCount(); ++i) {
        engine::GameObject& stage = *stages->child(i);
        waited += stage.isBuildDeferred() ? 1 : 0;
        EXPECT_GT(stage.childCount(), 0) << stage.name();  // builds it
    }
    EXPECT_EQ(waited, stages->childCount());
    world.resumeLifecycle({});

    engine::Random untouched(12345);
    for (int i = 0; i < 8; ++i) EXPECT_EQ(world.random().value(), untouched.value());
    std::vector<engine::GameObject*> roots;
    for (int i = 0; i < scene.rootCount(); ++i) roots.push_back(scene.root(i));
    for (engine::GameObject* root : roots) world.discardSubtree(*root);
}

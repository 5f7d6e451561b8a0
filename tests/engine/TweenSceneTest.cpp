// TweenSceneTest.cpp: scene loads stop the unloaded scene's tweens and delayed calls; owners kept across loads go on.
#include "engine/core/FrameStep.h"
#include "engine/core/GameObject.h"
#include "engine/world/RunningWorld.h"
#include "engine/core/Scene.h"
#include "engine/motion/TweenScheduler.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using engine::Vec3;

namespace {

// Scene 0 builds a keeper (moved across loads by the test), scene 1 a raft.
struct TweenSceneUnload : testing::Test {
    engine::RunningWorld world;
    engine::GameObject* keeper = nullptr;
    engine::GameObject* raft = nullptr;
    std::vector<std::string> log;

    // The builders run inside loadSceneNow and set the pointers. The keeper must be marked before
    // scene 1 loads, or it would go with scene 0.
    TweenSceneUnload() {
        std::vector<engine::SceneListEntry> scenes;
        scenes.push_back({"Boot", [this](engine::World& w, engine::Scene& s, std::string&) {
                              keeper = &w.createObjectIn(s, "Keeper", nullptr);
                              return true;
                          }});
        scenes.push_back({"Level", [this](engine::World& w, engine::Scene& s, std::string&) {
                              raft = &w.createObjectIn(s, "Raft", nullptr);
                              return true;
                          }});
        world.setSceneList(std::move(scenes));
        world.loadSceneNow(0);
        world.keepAcrossLoads(*keeper);
        world.loadSceneNow(1);
    }

    // Three entries belong to the raft and two to the keeper, all lasting 0.5 s. Without a load
    // they would end together, so the log shows exactly which ones a load removed.
    void startEverything() {
        engine::TweenScheduler& tweens = world.tweens();
        tweens.scale(raft->transform(), Vec3(2.0f), 0.5f).onComplete([this] { log.push_back("raft scale"); });
        tweens.delayedCall(*raft, 0.5f, [this] { log.push_back("raft call"); });
        tweens.value(*raft, 0.0f, 1.0f, 0.5f, nullptr).onComplete([this] { log.push_back("raft value"); });
        tweens.move(keeper->transform(), Vec3(1.0f, 2.0f, 3.0f), 0.5f).onComplete([this] { log.push_back("keeper move"); });
        tweens.delayedCall(*keeper, 0.5f, [this] { log.push_back("keeper call"); });
    }
};

}  // namespace

TEST_F(TweenSceneUnload, LoadingASceneStopsTheOldScenesTweensWithoutCompletion) {
    startEverything();
    // Ten frames are a sixth of a second, so everything is started and nothing has ended.
    for (int i = 0; i < 10; ++i) world.frame(engine::kFixedStep);
    // Kept only as a registry key; the reload destroys the object and points raft at its
    // replacement.
    engine::Transform* oldRaft = &raft->transform();
    EXPECT_TRUE(world.tweens().isRegistered(oldRaft));
    world.loadSceneNow(1);  // a reload: the old raft goes, a new one is built
    EXPECT_FALSE(world.tweens().isRegistered(oldRaft));
    EXPECT_EQ(world.tweens().activeCount(), 2);
    // Together with the first ten these frames pass 0.5 s, so surviving raft entries would have
    // logged by now.
    for (int i = 0; i < 30; ++i) world.frame(engine::kFixedStep);
    EXPECT_EQ(log, (std::vector<std::string>{"keeper move", "keeper call"}));
    EXPECT_EQ(keeper->transform().position(), Vec3(1.0f, 2.0f, 3.0f));
}

TEST_F(TweenSceneUnload, ALoadRequestedDuringAFrameStopsTweensAfterTheyAdvanced) {
    startEverything();
    // Starts below the tween's range, so a value above zero proves a write took place.
    float lastValue = -1.0f;
    world.tweens().value(*raft, 0.0f, 1.0f, 1.0f, [&](float v) { lastValue = v; });
    // Only records the request; the load waits for the coming frame, unlike loadSceneNow.
    world.requestLoadScene(1);
    world.frame(engine::kFixedStep);  // step 6 advances the raft's tweens once, step 7 reloads
    EXPECT_GT(lastValue, 0.0f);
    const float atUnload = lastValue;
    for (int i = 0; i < 60; ++i) world.frame(engine::kFixedStep);
    // A second of further frames brings no more writes from the unloaded raft's tween.
    EXPECT_EQ(lastValue, atUnload);
    EXPECT_EQ(log, (std::vector<std::string>{"keeper move", "keeper call"}));
}

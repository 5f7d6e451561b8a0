// LifecycleTest.cpp: the order of awake, onEnable, start, update and the frame steps.
#include "engine/core/FrameStep.h"
#include "engine/core/GameObject.h"
#include "engine/world/RunningWorld.h"
#include "engine/core/Scene.h"
#include "tests/support/Probe.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

using testing_support::CallLog;
using testing_support::Probe;

namespace {

CallLog only(const CallLog& log, const std::string& suffix) {
    CallLog out;
    for (const auto& e : log) {
        if (e.size() >= suffix.size() && e.compare(e.size() - suffix.size(), suffix.size(), suffix) == 0) out.push_back(e);
    }
    return out;
}
}  // namespace

TEST(Lifecycle, AwakeAndOnEnableAtOnceStartBeforeTheFirstUpdateOfTheNextFrame) {
    CallLog log;  // outlives the world, which reports onDisable/onDestroy as it goes
    engine::RunningWorld world;
    engine::GameObject& o = world.createObject("o");
    o.addComponent<Probe>(&log, "p");
    EXPECT_EQ(log, (CallLog{"p.awake", "p.onEnable"}));
    world.frame(engine::kFixedStep);
    world.frame(engine::kFixedStep);
    EXPECT_EQ(log, (CallLog{"p.awake", "p.onEnable", "p.start", "p.update", "p.update"}));
}

TEST(Lifecycle, ComponentsOnInactiveObjectsWaitForActivation) {
    CallLog log;  // outlives the world, which reports onDisable/onDestroy as it goes
    engine::RunningWorld world;
    engine::GameObject& parent = world.createObject("parent");
    parent.setActive(false);
    engine::GameObject& child = world.createObject("child", &parent);
    child.addComponent<Probe>(&log, "c");
    world.frame(engine::kFixedStep);
    EXPECT_TRUE(log.empty());
    parent.setActive(true);
    EXPECT_EQ(log, (CallLog{"c.awake", "c.onEnable"}));
    parent.setActive(false);
    parent.setActive(true);
    world.frame(engine::kFixedStep);
    EXPECT_EQ(log, (CallLog{"c.awake", "c.onEnable", "c.onDisable", "c.onEnable", "c.start", "c.update"}));
}

TEST(Lifecycle, DisabledComponentAwakesButStartsOnlyOnceEnabled) {
    CallLog log;  // outlives the world, which reports onDisable/onDestroy as it goes
    engine::RunningWorld world;
    engine::GameObject& o = world.createObject("o");
    o.setActive(false);
    Probe& p = o.addComponent<Probe>(&log, "p");
    p.setEnabled(false);
    o.setActive(true);
    world.frame(engine::kFixedStep);
    EXPECT_EQ(log, (CallLog{"p.awake"}));
    p.setEnabled(true);
    world.frame(engine::kFixedStep);
    EXPECT_EQ(log, (CallLog{"p.awake", "p.onEnable", "p.start", "p.update"}));
}

TEST(Lifecycle, ObjectsCreatedDuringAnUpdateStartAndUpdateFromTheNextFrame) {
    CallLog log;  // outlives the world, which reports onDisable/onDestroy as it goes
    engine::RunningWorld world;
    engine::GameObject& spawner = world.createObject("spawner");
    Probe& p = spawner.addComponent<Probe>(&log, "spawner");
    p.onUpdate = [&](Probe& self) {
        if (self.updates == 1) world.createObject("late").addComponent<Probe>(&log, "late");
    };
    world.frame(engine::kFixedStep);
    world.frame(engine::kFixedStep);
    EXPECT_EQ(log, (CallLog{"spawner.awake", "spawner.onEnable", "spawner.start", "spawner.update", "late.awake",
                            "late.onEnable", "late.start", "spawner.update", "late.update"}));
}

TEST(Lifecycle, UpdatesRunInSceneOrderDepthFirst) {
    CallLog log;  // outlives the world, which reports onDisable/onDestroy as it goes
    engine::RunningWorld world;
    engine::GameObject& a = world.createObject("a");
    engine::GameObject& b = world.createObject("b");
    engine::GameObject& a1 = world.createObject("a1", &a);
    b.addComponent<Probe>(&log, "b");
    a1.addComponent<Probe>(&log, "a1");
    a.addComponent<Probe>(&log, "a");
    world.frame(engine::kFixedStep);
    EXPECT_EQ(only(log, ".update"), (CallLog{"a.update", "a1.update", "b.update"}));
}

TEST(Lifecycle, RemovedComponentGetsDisableAndDestroyAndNoMoreUpdates) {
    CallLog log;  // outlives the world, which reports onDisable/onDestroy as it goes
    engine::RunningWorld world;
    engine::GameObject& o = world.createObject("o");
    Probe& victim = o.addComponent<Probe>(&log, "victim");
    Probe& remover = o.addComponent<Probe>(&log, "remover");
    remover.onUpdate = [&](Probe&) {
        if (o.getComponent<Probe>() == &victim) o.removeComponent(victim);
    };
    world.frame(engine::kFixedStep);  // victim updates first, then is removed
    world.frame(engine::kFixedStep);
    EXPECT_EQ(only(log, ".update"), (CallLog{"victim.update", "remover.update", "remover.update"}));
    EXPECT_EQ(only(log, ".onDestroy"), (CallLog{"victim.onDestroy"}));
    EXPECT_EQ(o.componentCount(), 1);
}

namespace {

// Three root objects a, b and c, each with a probe, all started. Before the
// second frame `before` may change the scene; during it, a's update runs
// `during`. The update pass takes who is due when it begins, in the order the
// scene had then; what changes meanwhile counts from the next frame.
struct MidPassCase {
    const char* what;
    std::function<void(engine::World&, std::map<std::string, engine::GameObject*>&)> before;
    std::function<void(engine::World&, std::map<std::string, engine::GameObject*>&)> during;
    CallLog secondFrame;
    CallLog thirdFrame;
};

}  // namespace

TEST(Lifecycle, ChangesMadeDuringTheUpdatePassCountFromTheNextFrame) {
    using Objects = std::map<std::string, engine::GameObject*>;
    auto probe = [](Objects& o, const char* name) { return o.at(name)->getComponent<Probe>(); };
    const std::vector<MidPassCase> cases = {
        {"disabling a later component", {}, [&](engine::World&, Objects& o) { probe(o, "b")->setEnabled(false); },
         {"a.update", "c.update"}, {"a.update", "c.update"}},
        {"deactivating a later object", {}, [](engine::World&, Objects& o) { o.at("b")->setActive(false); },
         {"a.update", "c.update"}, {"a.update", "c.update"}},
        {"removing a later component", {}, [&](engine::World&, Objects& o) { o.at("b")->removeComponent(*probe(o, "b")); },
         {"a.update", "c.update"}, {"a.update", "c.update"}},
        {"disabling and enabling again before its turn", {},
         [&](engine::World&, Objects& o) {
             probe(o, "b")->setEnabled(false);
             probe(o, "b")->setEnabled(true);
         },
         {"a.update", "b.update", "c.update"}, {"a.update", "b.update", "c.update"}},
        {"enabling a component that was disabled when the pass began",
         [&](engine::World&, Objects& o) { probe(o, "b")->setEnabled(false); },
         [&](engine::World&, Objects& o) { probe(o, "b")->setEnabled(true); }, {"a.update", "c.update"},
         {"a.update", "b.update", "c.update"}},
        {"activating an object that was inactive when the pass began",
         [](engine::World&, Objects& o) { o.at("b")->setActive(false); },
         [](engine::World&, Objects& o) { o.at("b")->setActive(true); }, {"a.update", "c.update"},
         {"a.update", "b.update", "c.update"}},
        {"moving a later object under the first", {}, [](engine::World&, Objects& o) { o.at("c")->setParent(o.at("a")); },
         {"a.update", "b.update", "c.update"}, {"a.update", "c.update", "b.update"}},
        {"moving the first object under the last", {}, [](engine::World&, Objects& o) { o.at("a")->setParent(o.at("c")); },
         {"a.update", "b.update", "c.update"}, {"b.update", "c.update", "a.update"}},
        {"moving a later object under a new, empty one", {},
         [](engine::World& w, Objects& o) { o.at("c")->setParent(&w.createObject("holder")); },
         {"a.update", "b.update", "c.update"}, {"a.update", "b.update", "c.update"}},
        {"moving the last object under the middle one and the middle one under the first", {},
         [](engine::World&, Objects& o) {
             o.at("c")->setParent(o.at("b"));
             o.at("b")->setParent(o.at("a"));
         },
         {"a.update", "b.update", "c.update"}, {"a.update", "b.update", "c.update"}},
        {"keeping the first object across loads", {}, [](engine::World& w, Objects& o) { w.keepAcrossLoads(*o.at("a")); },
         {"a.update", "b.update", "c.update"}, {"b.update", "c.update", "a.update"}},
        {"adding a component to a later object", {},
         [](engine::World&, Objects& o) { o.at("b")->addComponent<Probe>(nullptr, "unlogged"); },
         {"a.update", "b.update", "c.update"}, {"a.update", "b.update", "c.update"}},
    };
    for (const MidPassCase& row : cases) {
        SCOPED_TRACE(row.what);
        CallLog log;  // outlives the world, which reports onDisable/onDestroy as it goes
        engine::RunningWorld world;
        Objects objects;
        for (const char* name : {"a", "b", "c"}) {
            objects[name] = &world.createObject(name);
            objects[name]->addComponent<Probe>(&log, name);
        }
        bool changed = false;
        probe(objects, "a")->onUpdate = [&](Probe&) {
            if (world.frameCount() != 2 || changed) return;
            changed = true;
            row.during(world, objects);
        };
        world.frame(engine::kFixedStep);
        if (row.before) row.before(world, objects);
        log.clear();
        world.frame(engine::kFixedStep);
        EXPECT_EQ(only(log, ".update"), row.secondFrame);
        log.clear();
        world.frame(engine::kFixedStep);
        EXPECT_EQ(only(log, ".update"), row.thirdFrame);
    }
}

namespace {

// A component with nothing to do each frame, and one that adds an update to it.
struct Quiet : engine::Component {};
struct Ticking : Quiet {
    int ticks = 0;

protected:
    void update() override { ++ticks; }
};
// Inherits its update from Ticking.
struct NamedTicking : Ticking {};

}  // namespace

TEST(Lifecycle, AClassKnownToHaveNoUpdateDoesNotSilenceItsSubclasses) {
    engine::RunningWorld world;
    engine::GameObject& o = world.createObject("o");
    o.addComponent<Quiet>();
    world.frame(engine::kFixedStep);
    world.frame(engine::kFixedStep);  // by now the world knows Quiet has no update
    Ticking& ticking = o.addComponent<Ticking>();
    NamedTicking& named = o.addComponent<NamedTicking>();
    o.addComponent<Quiet>();
    world.frame(engine::kFixedStep);
    world.frame(engine::kFixedStep);
    EXPECT_EQ(ticking.ticks, 2);
    EXPECT_EQ(named.ticks, 2);
}

namespace {

// A scene list whose scenes each hold one object with a probe.
std::vector<engine::SceneListEntry> probeScenes(CallLog& log, std::function<void(engine::World&, engine::GameObject&)> extra = {}) {
    std::vector<engine::SceneListEntry> list;
    for (const char* name : {"first", "second"}) {
        list.push_back({name, [&log, name, extra](engine::World& w, engine::Scene& s, std::string&) {
                            engine::GameObject& o = w.createObjectIn(s, name, nullptr);
                            o.addComponent<Probe>(&log, name);
                            if (extra) extra(w, o);
                            return true;
                        }});
    }
    return list;
}

}  // namespace

TEST(SceneLoading, HappensAtTheEndOfTheFrameAndReplacesTheOldScene) {
    CallLog log;  // outlives the world, which reports onDisable/onDestroy as it goes
    engine::RunningWorld world;
    world.setSceneList(probeScenes(log));
    ASSERT_TRUE(world.loadSceneNow(0));
    world.frame(engine::kFixedStep);
    world.requestLoadScene(1);
    log.clear();
    world.frame(engine::kFixedStep);
    EXPECT_EQ(log, (CallLog{"first.update", "first.onDisable", "first.onDestroy", "second.awake", "second.onEnable"}));
    EXPECT_EQ(world.activeScene()->name(), "second");
    EXPECT_EQ(world.activeScene()->buildIndex(), 1);
    world.frame(engine::kFixedStep);
    EXPECT_EQ(only(log, ".start"), (CallLog{"second.start"}));
}

TEST(SceneLoading, ObjectsKeptAcrossLoadsSurviveAReload) {
    CallLog log;  // outlives the world, which reports onDisable/onDestroy as it goes
    engine::RunningWorld world;
    world.setSceneList(probeScenes(log));
    ASSERT_TRUE(world.loadSceneNow(0));
    engine::GameObject& keeper = world.createObject("keeper");
    keeper.addComponent<Probe>(&log, "keeper");
    world.keepAcrossLoads(keeper);
    world.frame(engine::kFixedStep);
    world.requestReloadActiveScene();
    world.frame(engine::kFixedStep);
    world.frame(engine::kFixedStep);
    EXPECT_EQ(only(log, ".start"), (CallLog{"first.start", "keeper.start", "first.start"}));
    EXPECT_EQ(only(log, "keeper.onDestroy"), CallLog{});
    EXPECT_EQ(&keeper.scene(), &world.persistentScene());
}

TEST(SceneLoading, ALoadRequestedWhileLoadingIsServedAtTheNextFrame) {
    CallLog log;  // outlives the world, which reports onDisable/onDestroy as it goes
    engine::RunningWorld world;
    world.setSceneList(probeScenes(log, [](engine::World& w, engine::GameObject& o) {
        if (o.name() == "first") o.getComponent<Probe>()->onAwake = [&w](Probe&) { w.requestLoadScene(1); };
    }));
    ASSERT_TRUE(world.loadSceneNow(0));
    EXPECT_EQ(world.activeScene()->name(), "first");
    world.frame(engine::kFixedStep);
    EXPECT_EQ(world.activeScene()->name(), "second");
}

TEST(SceneLoading, AFailedBuildLeavesAnEmptySceneNotAHalfBuiltOne) {
    engine::RunningWorld world;
    world.setSceneList({{"broken", [](engine::World& w, engine::Scene& s, std::string& error) {
                             w.createObjectIn(s, "made before the fault", nullptr);
                             error = "fault";
                             return false;
                         }}});
    EXPECT_FALSE(world.loadSceneNow(0));
    EXPECT_EQ(world.activeScene()->rootCount(), 0);
}

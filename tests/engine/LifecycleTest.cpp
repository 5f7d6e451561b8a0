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

// Pins down the order in which component callbacks run and the moment at which changes to a scene
// take effect. Probe components write entries such as "a.update" to a shared CallLog while the
// world is stepped with frame(), and the log is compared with the exact sequence expected. Where
// only one kind of callback matters, only() keeps the entries that end in its suffix. The later
// tests use scene lists whose builders add such probes, to show when a load replaces the old
// scene.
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
    EXPECT_EQ(log, (CallLog{"spawner.awake", "spawner.onEnable", "spawner.start", "spawner.update", "late.awake", "late.onEnable",
                            "late.start", "spawner.update", "late.update"}));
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
        {"disabling a later component",
         {},
         [&](engine::World&, Objects& o) { probe(o, "b")->setEnabled(false); },
         {"a.update", "c.update"},
         {"a.update", "c.update"}},
        {"deactivating a later object",
         {},
         [](engine::World&, Objects& o) { o.at("b")->setActive(false); },
         {"a.update", "c.update"},
         {"a.update", "c.update"}},
        {"removing a later component",
         {},
         [&](engine::World&, Objects& o) { o.at("b")->removeComponent(*probe(o, "b")); },
         {"a.update", "c.update"},
         {"a.update", "c.update"}},
        {"disabling and enabling again before its turn",
         {},
         [&](engine::World&, Objects& o) {
             probe(o, "b")->setEnabled(false);
             probe(o, "b")->setEnabled(true);
         },
         {"a.update", "b.update", "c.update"},
         {"a.update", "b.update", "c.update"}},
        {"enabling a component that was disabled when the pass began",
         [&](engine::World&, Objects& o) { probe(o, "b")->setEnabled(false); },
         [&](engine::World&, Objects& o) { probe(o, "b")->setEnabled(true); },
         {"a.update", "c.update"},
         {"a.update", "b.update", "c.update"}},
        {"activating an object that was inactive when the pass began",
         [](engine::World&, Objects& o) { o.at("b")->setActive(false); },
         [](engine::World&, Objects& o) { o.at("b")->setActive(true); },
         {"a.update", "c.update"},
         {"a.update", "b.update", "c.update"}},
        {"moving a later object under the first",
         {},
         [](engine::World&, Objects& o) { o.at("c")->setParent(o.at("a")); },
         {"a.update", "b.update", "c.update"},
         {"a.update", "c.update", "b.update"}},
        {"moving the first object under the last",
         {},
         [](engine::World&, Objects& o) { o.at("a")->setParent(o.at("c")); },
         {"a.update", "b.update", "c.update"},
         {"b.update", "c.update", "a.update"}},
        {"moving a later object under a new, empty one",
         {},
         [](engine::World& w, Objects& o) { o.at("c")->setParent(&w.createObject("holder")); },
         {"a.update", "b.update", "c.update"},
         {"a.update", "b.update", "c.update"}},
        {"moving the last object under the middle one and the middle one under the first",
         {},
         [](engine::World&, Objects& o) {
             o.at("c")->setParent(o.at("b"));
             o.at("b")->setParent(o.at("a"));
         },
         {"a.update", "b.update", "c.update"},
         {"a.update", "b.update", "c.update"}},
        {"keeping the first object across loads",
         {},
         [](engine::World& w, Objects& o) { w.keepAcrossLoads(*o.at("a")); },
         {"a.update", "b.update", "c.update"},
         {"b.update", "c.update", "a.update"}},
        {"adding a component to a later object",
         {},
         [](engine::World&, Objects& o) { o.at("b")->addComponent<Probe>(nullptr, "unlogged"); },
         {"a.update", "b.update", "c.update"},
         {"a.update", "b.update", "c.update"}},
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
// Derives from Quiet so that what the world learned about the base class could wrongly be applied
// to it.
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

// Counts its updates; rests and asks back in when told to.
struct Resting : engine::Component {
    int ticks = 0;
    std::function<void(Resting&)> onUpdate;
    void rest(bool resting) { setUpdating(!resting); }

protected:
    void update() override {
        ++ticks;
        if (onUpdate) onUpdate(*this);
    }
};

// Objects a and b, b under a, each with a counting component; c a sibling of a.
// Frame 1 starts them; then `setup` runs, and frame 2 runs `during` from a's
// update; the table says how many updates b's and c's components have after
// frames 2 and 3.
struct RestCase {
    const char* what;
    std::function<void(std::map<std::string, Resting*>&, std::map<std::string, engine::GameObject*>&)> setup;
    std::function<void(std::map<std::string, Resting*>&, std::map<std::string, engine::GameObject*>&)> during;
    int bAfter2, bAfter3, cAfter2, cAfter3;
};

}  // namespace

// A component that rests is left out of the pass (and a subtree holding only
// resting ones is not walked) until it asks back in; asked back in during the
// pass, it counts from the next frame, as a component enabled then does.
TEST(Lifecycle, AComponentThatRestsIsLeftOutOfThePassUntilItAsksBackIn) {
    using Parts = std::map<std::string, Resting*>;
    using Objects = std::map<std::string, engine::GameObject*>;
    const std::vector<RestCase> cases = {
        {"nothing rests", {}, {}, 2, 3, 2, 3},
        {"resting before the pass", [](Parts& p, Objects&) { p["b"]->rest(true); }, {}, 1, 1, 2, 3},
        {"resting during the pass, before its turn", {}, [](Parts& p, Objects&) { p["c"]->rest(true); }, 2, 3, 1, 1},
        {"asking back in during the pass", [](Parts& p, Objects&) { p["c"]->rest(true); },
         [](Parts& p, Objects&) { p["c"]->rest(false); }, 2, 3, 1, 2},
        {"asking back in between frames",
         [](Parts& p, Objects&) {
             p["b"]->rest(true);
             p["b"]->rest(false);
         },
         {},
         2,
         3,
         2,
         3},
        {"resting, then moved under another object",
         [](Parts& p, Objects& o) {
             p["b"]->rest(true);
             o["b"]->setParent(o["c"]);
         },
         {},
         1,
         1,
         2,
         3},
        {"resting, its object deactivated and activated again",
         [](Parts& p, Objects& o) {
             p["b"]->rest(true);
             o["b"]->setActive(false);
             o["b"]->setActive(true);
         },
         {},
         1,
         1,
         2,
         3},
        {"resting under an object that is moved, then asking back in",
         [](Parts& p, Objects& o) {
             p["b"]->rest(true);
             o["a"]->setParent(o["c"]);
         },
         [](Parts& p, Objects&) { p["b"]->rest(false); }, 1, 2, 2, 3},
    };
    for (const RestCase& row : cases) {
        SCOPED_TRACE(row.what);
        engine::RunningWorld world;
        Objects objects;
        Parts parts;
        objects["a"] = &world.createObject("a");
        objects["b"] = &world.createObject("b", objects["a"]);
        objects["c"] = &world.createObject("c");
        for (const char* name : {"a", "b", "c"}) parts[name] = &objects[name]->addComponent<Resting>();
        bool changed = false;
        parts["a"]->onUpdate = [&](Resting&) {
            if (world.frameCount() != 2 || changed || !row.during) return;
            changed = true;
            row.during(parts, objects);
        };
        world.frame(engine::kFixedStep);
        if (row.setup) row.setup(parts, objects);
        world.frame(engine::kFixedStep);
        EXPECT_EQ(parts["b"]->ticks, row.bAfter2);
        EXPECT_EQ(parts["c"]->ticks, row.cAfter2);
        world.frame(engine::kFixedStep);
        EXPECT_EQ(parts["b"]->ticks, row.bAfter3);
        EXPECT_EQ(parts["c"]->ticks, row.cAfter3);
        EXPECT_EQ(parts["a"]->ticks, 3);
    }
}

namespace {

// Rests when disabled, as an effect stops when its object is hidden.
struct RestsWhenDisabled : engine::Component {
protected:
    void onDisable() override { setUpdating(false); }
    void update() override {}
};

}  // namespace

// Taking away a component that rests as it goes (an effect still playing, its
// onDisable stopping it) counts it out once: what updates beside it goes on
// updating, however the list is rebuilt afterwards.
TEST(Lifecycle, AComponentThatRestsAsItIsTakenAwayIsCountedOutOnce) {
    engine::RunningWorld world;
    engine::GameObject& parent = world.createObject("parent");
    engine::GameObject& effect = world.createObject("effect", &parent);
    engine::GameObject& sibling = world.createObject("sibling", &parent);
    RestsWhenDisabled& going = effect.addComponent<RestsWhenDisabled>();
    Resting& staying = sibling.addComponent<Resting>();
    world.frame(engine::kFixedStep);
    effect.removeComponent(going);
    world.createObject("elsewhere").addComponent<Resting>();  // the list is rebuilt
    world.frame(engine::kFixedStep);
    world.frame(engine::kFixedStep);
    EXPECT_EQ(staying.ticks, 3);
    sibling.setParent(&effect);  // and rebuilt again, with it one level deeper
    world.frame(engine::kFixedStep);
    EXPECT_EQ(staying.ticks, 4);
}

namespace {

// Logs its updates by name; rests and asks back in when told to.
struct LoggedResting : engine::Component {
    LoggedResting(CallLog* log, std::string name) : log(log), name(std::move(name)) {}
    CallLog* log;
    std::string name;
    void rest(bool resting) { setUpdating(!resting); }

protected:
    void update() override { log->push_back(name); }
};

}  // namespace

// Making, moving, activating or deactivating an object that holds nothing to
// update leaves the update list as it is; whatever later gives the object
// something to update puts it in its place in scene order.
TEST(Lifecycle, AnObjectWithNothingToUpdateMovesAndShowsAndWhatItLaterUpdatesTakesItsPlace) {
    using Objects = std::map<std::string, engine::GameObject*>;
    struct Case {
        const char* what;
        std::function<void(engine::World&, Objects&, CallLog&)> during;
    };
    const Case cases[] = {
        {"an empty object made, moved under the first, then given an updater",
         [](engine::World& w, Objects& o, CallLog& log) {
             engine::GameObject& d = w.createObject("d");
             d.setParent(o["a"]);
             d.addComponent<LoggedResting>(&log, "d");
         }},
        {"an object holding a resting component moved under the first, which then asks back in",
         [](engine::World&, Objects& o, CallLog&) {
             o["d"]->setParent(o["a"]);
             o["d"]->getComponent<LoggedResting>()->rest(false);
         }},
        {"an inactive object with nothing to update moved under the first, activated, then given an updater",
         [](engine::World&, Objects& o, CallLog& log) {
             o["e"]->setParent(o["a"]);
             o["e"]->setActive(true);
             o["e"]->addComponent<LoggedResting>(&log, "d");
         }},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.what);
        CallLog log;
        engine::RunningWorld world;
        Objects o;
        for (const char* name : {"a", "b", "c"}) {
            o[name] = &world.createObject(name);
            o[name]->addComponent<LoggedResting>(&log, name);
        }
        o["d"] = &world.createObject("d", o["c"]);
        o["d"]->addComponent<LoggedResting>(&log, "d").rest(true);
        o["e"] = &world.createObject("e", o["c"]);
        o["e"]->setActive(false);
        bool changed = false;
        struct Hook : engine::Component {
            std::function<void()> run;
            void update() override { run(); }
        };
        o["a"]->addComponent<Hook>().run = [&] {
            if (world.frameCount() != 2 || changed) return;
            changed = true;
            row.during(world, o, log);
        };
        world.frame(engine::kFixedStep);
        log.clear();
        world.frame(engine::kFixedStep);
        EXPECT_EQ(log, (CallLog{"a", "b", "c"}));
        log.clear();
        world.frame(engine::kFixedStep);
        EXPECT_EQ(log, (CallLog{"a", "d", "b", "c"}));
    }
}

namespace {

// A scene list whose scenes each hold one object with a probe.
std::vector<engine::SceneListEntry> probeScenes(CallLog& log,
                                                std::function<void(engine::World&, engine::GameObject&)> extra = {}) {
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

// DeferredBuildTest.cpp: a template instance that starts inactive is built when first needed, and nobody can tell.
#include "engine/core/FrameStep.h"
#include "engine/world/RunningWorld.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/scene/SceneLibrary.h"

#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace {

using CallLog = std::vector<std::string>;
CallLog* gLog = nullptr;  // the running case's log; components are made by the registry, with no arguments

// Records its lifecycle under the label the data gives it.
struct Marker : engine::Component {
    std::string label;
    engine::GameObject* target = nullptr;
    Marker* peer = nullptr;

protected:
    void awake() override { record("awake"); }
    void onEnable() override { record("onEnable"); }
    void onDisable() override { record("onDisable"); }
    void start() override { record("start"); }
    void update() override { record("update"); }
    void onDestroy() override { record("onDestroy"); }

private:
    void record(const char* what) {
        if (gLog) gLog->push_back(label + "." + what);
    }
};

engine::ComponentRegistry makeRegistry() {
    engine::ComponentRegistry r;
    r.add<Marker>("Marker").field("label", &Marker::label).field("target", &Marker::target).field("peer", &Marker::peer);
    return r;
}

const char* kBuild = R"({"scenes": ["Harbour"]})";

// Inner references, a nested inactive instance, a disabled component, and an
// inactive plain child.
const char* kCrate = R"({"template": "Crate", "root": {
    "name": "Crate", "id": "top", "tag": "Player", "layer": 3,
    "components": [{"type": "Marker", "label": "crate", "peer": "#lid"}],
    "children": [
        {"name": "Lid", "id": "lid", "components": [{"type": "Marker", "label": "lid", "target": "#top"}]},
        {"name": "Tarp", "active": false, "components": [{"type": "Marker", "label": "tarp"}]}]}})";

// Two stages that start inactive, between objects built at once. A child the
// file adds to an instance may be named by the file: with an id on it, the
// builder builds the instance at once. So the same data, ids aside, gives the
// eager build to compare with.
std::string stageTemplate(bool eager) {
    const std::string strap = eager ? R"("id": "strap", )" : "";
    return R"({"template": "Stage", "root": {
        "name": "Stage", "active": false, "position": [1, 2, 3],
        "components": [{"type": "Marker", "label": "stage"}],
        "children": [
            {"instance": "Crate", "name": "Crate A", "position": [0, 0, 1]},
            {"instance": "Crate", "name": "Crate B", "active": false, "components": [{"type": "Marker", "label": "crate b"}],
             "children": [{)" +
           strap + R"("name": "Strap", "components": [{"type": "Marker", "label": "strap"}]}]},
            {"name": "Floor", "components": [{"type": "Marker", "label": "floor", "enabled": false}]}]}})";
}

std::string harbour(bool eager) {
    const std::string flag1 = eager ? R"("id": "flag1", )" : "";
    const std::string flag2 = eager ? R"("id": "flag2", )" : "";
    return R"({"scene": "Harbour", "objects": [
        {"name": "Keeper", "id": "keeper", "components": [{"type": "Marker", "label": "keeper"}]},
        {"name": "Stages", "id": "stages", "children": [
            {"instance": "Stage", "name": "Stage 1",
             "components": [{"type": "Marker", "label": "stage 1", "target": "#keeper"}],
             "children": [{)" +
           flag1 + R"("name": "Flag", "components": [{"type": "Marker", "label": "flag 1"}]}]},
            {"instance": "Stage", "name": "Stage 2", "tag": "Player", "rotation": [0, 90, 0],
             "children": [{)" +
           flag2 + R"("name": "Flag"}]}]},
        {"name": "After", "components": [{"type": "Marker", "label": "after", "target": "#stages"}]}]})";
}

struct Harbour {
    explicit Harbour(bool eager) {
        gLog = &log;
        std::string error;
        const bool loaded = library.load({{"build.json", kBuild},
                                          {"Crate.template.json", kCrate},
                                          {"Stage.template.json", stageTemplate(eager)},
                                          {"Harbour.scene.json", harbour(eager)}},
                                         error);
        EXPECT_TRUE(loaded) << error;
        world.setSceneList(library.sceneList());
        EXPECT_TRUE(world.loadSceneNow(0));
    }
    ~Harbour() { gLog = nullptr; }

    engine::GameObject& stages() { return *world.activeScene()->root(1); }
    engine::GameObject& stage(int i) { return *stages().child(i); }

    CallLog log;  // outlives the world, which reports onDestroy as it goes
    engine::ComponentRegistry registry = makeRegistry();
    engine::SceneLibrary library{registry};
    engine::RunningWorld world;
};

std::string describe(const engine::Vec3& v) {
    std::ostringstream out;
    out << v.x << "," << v.y << "," << v.z;
    return out.str();
}

void describe(const engine::GameObject& o, int depth, std::vector<std::string>& out) {
    std::ostringstream line;
    line << std::string(static_cast<std::size_t>(depth), ' ') << o.name() << " tag=" << o.tag() << " layer=" << o.layer()
         << " self=" << o.activeSelf() << " hierarchy=" << o.activeInHierarchy() << " at=" << describe(o.transform().position())
         << " turned=" << describe(o.transform().eulerAngles()) << " scale=" << describe(o.transform().lossyScale());
    for (int i = 0; i < o.componentCount(); ++i) {
        const engine::Component& c = *o.componentAt(i);
        line << " [";
        if (const auto* m = dynamic_cast<const Marker*>(&c)) {
            line << "Marker " << m->label << " enabled=" << m->enabled() << " started=" << m->hasStarted()
                 << " target=" << (m->target ? m->target->name() : "-")
                 << " peer=" << (m->peer ? m->peer->label + "@" + m->peer->gameObject().name() : "-");
        } else {
            line << "other";
        }
        line << "]";
    }
    out.push_back(line.str());
    for (int i = 0; i < o.childCount(); ++i) describe(*o.child(i), depth + 1, out);
}

// The hierarchy as the game sees it; looking builds whatever still waits.
std::vector<std::string> describe(engine::World& world) {
    std::vector<std::string> out;
    for (int i = 0; i < world.activeScene()->rootCount(); ++i) describe(*world.activeScene()->root(i), 0, out);
    return out;
}

std::string pathOf(const engine::GameObject* o) {
    if (!o) return "-";
    std::string path = o->name();
    for (const engine::GameObject* p = o->parent(); p; p = p->parent()) path = p->name() + "/" + path;
    return path;
}

// What the scene-wide lookups answer.
std::string lookups(engine::World& world) {
    const Marker* first = world.findFirstActiveInScene<Marker>();
    return "first marker=" + (first ? pathOf(&first->gameObject()) : "-") +
           " player=" + pathOf(world.findFirstActiveWithTag("Player")) +
           " any player=" + (world.anyActiveWithTag("Player") ? "yes" : "no");
}

struct Step {
    const char* name;
    std::function<void(Harbour&)> run;
};

}  // namespace

// Whatever first reaches inside a waiting stage, the stage, the calls its
// components get (and in which order), the lookups and the teardown are those
// of the same stage built with the scene.
TEST(DeferredBuild, AWaitingStageIsIndistinguishableFromOneBuiltWithTheScene) {
    const std::vector<Step> steps = {
        {"nothing reaches inside", [](Harbour&) {}},
        {"activation", [](Harbour& h) { h.stage(0).setActive(true); }},
        {"activation, then a nested waiting crate's",
         [](Harbour& h) {
             h.stage(0).setActive(true);
             h.stage(0).child(1)->setActive(true);
         }},
        {"a look at the children", [](Harbour& h) { (void)h.stage(1).childCount(); }},
        {"a look for a child", [](Harbour& h) { (void)h.stage(1).child(0); }},
        {"a look for a component",
         [](Harbour& h) {
             ASSERT_NE(h.stage(0).getComponent<Marker>(), nullptr);
             EXPECT_EQ(h.stage(0).getComponent<Marker>()->label, "stage 1");
         }},
        {"a component added, then activation",
         [](Harbour& h) {
             h.stage(1).addComponent<Marker>().label = "added";
             h.stage(1).setActive(true);
         }},
        {"a child created under it, then activation",
         [](Harbour& h) {
             h.world.createObject("Late", &h.stage(0)).addComponent<Marker>().label = "late";
             h.stage(0).setActive(true);
         }},
        {"an object moved under it, then activation",
         [](Harbour& h) {
             engine::GameObject& moved = h.world.createObject("Moved");
             moved.addComponent<Marker>().label = "moved";
             moved.setParent(&h.stage(1));
             h.stage(1).setActive(true);
         }},
        {"a template placed under it, then activation",
         [](Harbour& h) {
             h.world.instantiate(*h.library.findTemplate("Crate"), &h.stage(0));
             h.stage(0).setActive(true);
         }},
        {"activation of both, the second first",
         [](Harbour& h) {
             h.stage(1).setActive(true);
             h.stage(0).setActive(true);
         }},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        Harbour eager(true);
        Harbour waiting(false);
        ASSERT_FALSE(eager.stage(0).isBuildDeferred());
        ASSERT_FALSE(eager.stage(0).child(1)->isBuildDeferred());  // the stage's own inactive crate
        ASSERT_TRUE(waiting.stage(0).isBuildDeferred());
        ASSERT_TRUE(waiting.stage(1).isBuildDeferred());
        EXPECT_LT(waiting.world.activeScene()->objectCount(), eager.world.activeScene()->objectCount());

        for (Harbour* h : {&eager, &waiting}) {
            gLog = &h->log;
            step.run(*h);
            h->log.push_back("-- " + lookups(h->world));
            h->world.frame(engine::kFixedStep);
            h->world.frame(engine::kFixedStep);
            h->log.push_back("-- " + lookups(h->world));
        }
        EXPECT_EQ(waiting.log, eager.log);
        EXPECT_EQ(describe(waiting.world), describe(eager.world));

        // A reload tears down built, half-built and never-built stages alike.
        for (Harbour* h : {&eager, &waiting}) {
            gLog = &h->log;
            h->log.clear();
            ASSERT_TRUE(h->world.loadSceneNow(0));
        }
        EXPECT_EQ(waiting.log, eager.log);
        gLog = nullptr;
    }
}

// The point of waiting: a stage nobody reaches stays data through frames, the
// lookups, its siblings' activation and walks over the active hierarchy.
TEST(DeferredBuild, AStageNobodyReachesIsNeverBuilt) {
    Harbour h(false);
    h.stage(0).setActive(true);
    (void)h.world.findFirstActiveInScene<Marker>();
    (void)h.world.anyActiveWithTag("Player");
    (void)h.stages().findInSelfOrActiveDescendants<Marker>();
    h.stages().transform().setPosition({5.0f, 0.0f, 0.0f});
    h.stage(1).setActive(false);
    for (int i = 0; i < 3; ++i) h.world.frame(engine::kFixedStep);
    EXPECT_FALSE(h.stage(0).isBuildDeferred());
    EXPECT_TRUE(h.stage(1).isBuildDeferred());
    // Its placement follows its parent as a built one's does.
    EXPECT_EQ(h.stage(1).transform().position(), (engine::Vec3{6.0f, 2.0f, 3.0f}));
    EXPECT_EQ(h.stage(1).name(), "Stage 2");
    EXPECT_EQ(h.stage(1).tag(), "Player");
}

// A waiting stage could only fail to build on what the reader refuses: its
// fields are checked against the file's objects and the templates when the
// data is read, as a stage built with the scene is. So a bad stage is a
// refusal at load, with the same message whether it would have waited or not.
TEST(DeferredBuild, WhatAWaitingStageCouldFailOnIsRefusedWhenTheDataIsRead) {
    struct Case {
        const char* name;
        const char* override;
        const char* expected;
    };
    const Case cases[] = {
        {"a reference to no object", R"("target": "#nowhere")", "no object has the id \"nowhere\""},
        {"a component reference to an object without one", R"("peer": "#stages")", "has none"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string messages[2];
        for (const bool eager : {true, false}) {
            std::string scene = harbour(eager);
            const std::string at = R"("label": "flag 1")";  // a child built with its waiting stage
            scene.replace(scene.find(at), at.size(), std::string(at) + ", " + c.override);
            engine::ComponentRegistry registry = makeRegistry();
            engine::SceneLibrary library(registry);
            std::string& error = messages[eager ? 0 : 1];
            EXPECT_FALSE(library.load({{"build.json", kBuild},
                                       {"Crate.template.json", kCrate},
                                       {"Stage.template.json", stageTemplate(eager)},
                                       {"Harbour.scene.json", scene}},
                                      error));
            EXPECT_NE(error.find(c.expected), std::string::npos) << error;
            EXPECT_NE(error.find("Harbour.scene.json"), std::string::npos) << error;
        }
        EXPECT_EQ(messages[0], messages[1]);
    }
}

namespace {

// A buoy whose flare waits to be lit, as every raft's and customer's effects
// do: a plain inactive subtree inside a template, with children of its own.
// `flareExtra` goes into the flare's Marker, `sparkExtra` into its first child.
std::string buoyTemplate(const std::string& flareExtra, const std::string& sparkExtra) {
    return R"({"template": "Buoy", "root": {
        "name": "Buoy", "id": "top",
        "components": [{"type": "Marker", "label": "buoy", "target": "#flare"}],
        "children": [
            {"name": "Float", "components": [{"type": "Marker", "label": "float"}]},
            {"name": "Flare", "id": "flare", "active": false, "position": [0, 2, 0],
             "components": [{"type": "Marker", "label": "flare")" +
           flareExtra + R"(}],
             "children": [
                {)" +
           sparkExtra + R"("name": "Spark", "tag": "Player", "components": [{"type": "Marker", "label": "spark"}]},
                {"name": "Smoke", "active": false, "components": [{"type": "Marker", "label": "smoke"}]}]}]}})";
}

const char* kMooring = R"({"scene": "Harbour", "objects": [
    {"name": "Keeper", "components": [{"type": "Marker", "label": "keeper"}]},
    {"instance": "Buoy", "name": "Buoy 1"},
    {"instance": "Buoy", "name": "Buoy 2", "position": [4, 0, 0]}]})";

struct Mooring {
    Mooring(const std::string& flareExtra, const std::string& sparkExtra) {
        gLog = &log;
        std::string error;
        const bool loaded = library.load({{"build.json", kBuild},
                                          {"Buoy.template.json", buoyTemplate(flareExtra, sparkExtra)},
                                          {"Harbour.scene.json", kMooring}},
                                         error);
        EXPECT_TRUE(loaded) << error;
        world.setSceneList(library.sceneList());
        EXPECT_TRUE(world.loadSceneNow(0));
    }
    ~Mooring() { gLog = nullptr; }

    engine::GameObject& buoy(int i) { return *world.activeScene()->root(1 + i); }
    engine::GameObject& flare(int i) { return *buoy(i).child(1); }

    CallLog log;
    engine::ComponentRegistry registry = makeRegistry();
    engine::SceneLibrary library{registry};
    engine::RunningWorld world;
};

const std::string kEagerSpark = R"("id": "spark", )";  // an id below the flare: it cannot wait

}  // namespace

TEST(DeferredBuild, APlainInactiveSubtreeWaitsOnlyWhenNothingInItNamesAnObject) {
    struct Case {
        const char* name;
        std::string flareExtra;
        std::string sparkExtra;
        bool waits;
    };
    const Case cases[] = {
        {"names nothing", "", "", true},
        {"an id below it", "", kEagerSpark, false},
        {"a field naming an object of the template", R"(, "peer": "#top")", "", false},
        {"a field naming its own root", R"(, "target": "#flare")", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Mooring m(c.flareExtra, c.sparkExtra);
        EXPECT_EQ(m.flare(0).isBuildDeferred(), c.waits);
        // The buoy's own reference to the flare holds either way.
        EXPECT_EQ(m.buoy(0).getComponent<Marker>()->target, &m.flare(0));
        EXPECT_FALSE(m.buoy(0).child(0)->isBuildDeferred());
    }
}

// Whatever first reaches inside a waiting flare, the flare, the calls its
// components get, the lookups and the teardown are those of one built at once.
TEST(DeferredBuild, AWaitingEffectIsIndistinguishableFromOneBuiltAtOnce) {
    const std::vector<std::function<void(Mooring&)>> steps = {
        [](Mooring&) {},
        [](Mooring& m) { m.flare(0).setActive(true); },
        [](Mooring& m) {
            m.flare(1).setActive(true);
            m.flare(1).child(1)->setActive(true);
            m.flare(0).setActive(true);
        },
        [](Mooring& m) { EXPECT_EQ(m.flare(0).getComponent<Marker>()->label, "flare"); },
        [](Mooring& m) { EXPECT_EQ(m.flare(1).child(0)->name(), "Spark"); },
        [](Mooring& m) {
            m.world.createObject("Late", &m.flare(0)).addComponent<Marker>().label = "late";
            m.flare(0).setActive(true);
        },
        [](Mooring& m) {
            // One made while the game runs, as the queue's customers are.
            engine::GameObject& made = m.world.instantiate(*m.library.findTemplate("Buoy"));
            made.child(1)->setActive(true);
        },
        [](Mooring& m) {
            engine::GameObject& flare = m.flare(0);
            flare.setParent(&m.buoy(1));
            flare.setActive(true);
        },
    };
    for (std::size_t i = 0; i < steps.size(); ++i) {
        SCOPED_TRACE("step " + std::to_string(i));
        Mooring eager("", kEagerSpark);
        Mooring waiting("", "");
        ASSERT_FALSE(eager.flare(0).isBuildDeferred());
        ASSERT_TRUE(waiting.flare(0).isBuildDeferred());
        for (Mooring* m : {&eager, &waiting}) {
            gLog = &m->log;
            steps[i](*m);
            m->log.push_back("-- " + lookups(m->world));
            m->world.frame(engine::kFixedStep);
            m->world.frame(engine::kFixedStep);
            m->log.push_back("-- " + lookups(m->world));
        }
        EXPECT_EQ(waiting.log, eager.log);
        EXPECT_EQ(describe(waiting.world), describe(eager.world));
        for (Mooring* m : {&eager, &waiting}) {
            gLog = &m->log;
            m->log.clear();
            ASSERT_TRUE(m->world.loadSceneNow(0));
        }
        EXPECT_EQ(waiting.log, eager.log);
        gLog = nullptr;
    }
}

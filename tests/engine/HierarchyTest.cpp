// HierarchyTest.cpp: lookups, activation and the tag index.
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/world/RunningWorld.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <sstream>

namespace {

// A marker component carrying a label, plus a derived type for "is a" lookups.
struct Marker : engine::Component {
    std::string label;
};
struct SpecialMarker : Marker {};

// Builds a tree from a compact description: "name[*][!]" per object, where *
// carries a Marker labelled with the name, ! means inactive, and indentation by
// two spaces gives the depth.
struct Tree {
    engine::RunningWorld world;
    std::map<std::string, engine::GameObject*> byName;

    explicit Tree(const std::string& text) {
        std::istringstream in(text);
        std::string line;
        std::vector<engine::GameObject*> stack;
        while (std::getline(in, line)) {
            if (line.find_first_not_of(' ') == std::string::npos) continue;
            const std::size_t depth = line.find_first_not_of(' ') / 2;
            std::string name = line.substr(depth * 2);
            const bool inactive = name.find('!') != std::string::npos;
            const bool marked = name.find('*') != std::string::npos;
            name = name.substr(0, name.find_first_of("*!"));
            stack.resize(depth);
            engine::GameObject& o = world.createObject(name, depth ? stack.back() : nullptr);
            if (marked) o.addComponent<Marker>().label = name;
            if (inactive) o.setActive(false);
            stack.push_back(&o);
            byName[name] = &o;
        }
    }
    engine::GameObject& operator[](const std::string& name) { return *byName.at(name); }
};

std::string labelOf(const Marker* m) { return m ? m->label : "none"; }

}  // namespace

TEST(Lookups, FirstInSelfOrActiveDescendantsIsDepthFirstAndSkipsInactiveBranches) {
    struct Case {
        const char* tree;
        const char* from;
        const char* expected;
    };
    const Case cases[] = {
        {"root*\n  a*\n", "root", "root"},             // the object itself first
        {"root\n  a\n    a1*\n  b*\n", "root", "a1"},  // depth first beats a later sibling
        {"root\n  a!\n    a1*\n  b*\n", "root", "b"},  // an inactive branch is skipped whole
        {"root\n  a\n    a1!*\n  b*\n", "root", "b"},  // an inactive leaf is skipped
        {"root\n  a\n  b\n", "root", "none"},
        {"root!*\n  a*\n", "root", "none"},  // an inactive start finds nothing
        {"root\n  a*\n  b*\n", "b", "b"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tree);
        Tree t(c.tree);
        EXPECT_EQ(labelOf(t[c.from].findInSelfOrActiveDescendants<Marker>()), c.expected);
    }
}

TEST(Lookups, DisabledComponentsStillCount) {
    Tree t("root\n  a*\n");
    t["a"].getComponent<Marker>()->setEnabled(false);
    EXPECT_EQ(labelOf(t["root"].findInSelfOrActiveDescendants<Marker>()), "a");
}

TEST(Lookups, SelfOrAncestorsIsNearestFirstWhetherActiveOrNot) {
    Tree t("top*\n  mid!*\n    leaf\n");
    EXPECT_EQ(labelOf(t["leaf"].findInSelfOrAncestors<Marker>()), "mid");
    EXPECT_EQ(labelOf(t["top"].findInSelfOrAncestors<Marker>()), "top");
}

TEST(Lookups, GetComponentFindsDerivedTypesOnTheObjectOnly) {
    Tree t("root\n  a*\n");
    t["root"].addComponent<SpecialMarker>().label = "special";
    EXPECT_EQ(labelOf(t["root"].getComponent<Marker>()), "special");
    EXPECT_EQ(t["a"].getComponent<SpecialMarker>(), nullptr);
}

TEST(Lookups, FirstActiveInSceneFollowsSceneOrder) {
    Tree t("one\n  deep!*\n  late*\ntwo*\n");
    EXPECT_EQ(labelOf(t.world.findFirstActiveInScene<Marker>()), "late");
    t["one"].setActive(false);
    EXPECT_EQ(labelOf(t.world.findFirstActiveInScene<Marker>()), "two");
}

TEST(TagIndex, TracksTagChangesAndActivation) {
    Tree t("cluster\n  r1\n  r2\n");
    EXPECT_FALSE(t.world.anyActiveWithTag("Player"));
    t["r1"].setTag("Player");
    t["r2"].setTag("Player");
    EXPECT_TRUE(t.world.anyActiveWithTag("Player"));
    t["r1"].setTag("Untagged");
    EXPECT_EQ(t.world.findFirstActiveWithTag("Player"), &t["r2"]);
    t["cluster"].setActive(false);  // inactive through a parent
    EXPECT_FALSE(t.world.anyActiveWithTag("Player"));
    t["cluster"].setActive(true);
    t["r2"].setParent(nullptr);
    EXPECT_TRUE(t.world.anyActiveWithTag("Player"));
}

// The main camera is found the same way however often it is asked: none
// before any object carries the tag, then the first active one so tagged,
// through tag changes, hiding and a camera made later.
TEST(TagIndex, TheMainCameraIsTheFirstActiveObjectSoTaggedWhenEverItWasTagged) {
    Tree t("a\nb\n");
    EXPECT_EQ(t.world.mainCameraObject(), nullptr);
    t["b"].setTag("MainCamera");
    EXPECT_EQ(t.world.mainCameraObject(), &t["b"]);
    t["a"].setTag("MainCamera");
    EXPECT_EQ(t.world.mainCameraObject(), t.world.findFirstActiveWithTag("MainCamera"));
    t["a"].setActive(false);
    t["b"].setActive(false);
    EXPECT_EQ(t.world.mainCameraObject(), nullptr);
    engine::GameObject& later = t.world.createObject("later");
    later.setTag("MainCamera");
    EXPECT_EQ(t.world.mainCameraObject(), &later);
    later.setTag("Untagged");
    t["b"].setActive(true);
    EXPECT_EQ(t.world.mainCameraObject(), &t["b"]);
}

// Objects share the text of equal names and tags; each still names and tags
// itself alone, and a name is never taken for a tag.
TEST(TagIndex, SharedNamesAndTagsStayEachObjectsOwn) {
    Tree t("cluster\n  Raft\n  Raft2\n");
    engine::GameObject& twin = t.world.createObject("Raft", &t["cluster"]);
    t["Raft2"].setName("Raft");
    t["Raft"].setName("Dinghy");
    EXPECT_EQ(t["Raft"].name(), "Dinghy");
    EXPECT_EQ(t["Raft2"].name(), "Raft");
    EXPECT_EQ(twin.name(), "Raft");

    t["cluster"].setName("Player");
    EXPECT_FALSE(t.world.anyActiveWithTag("Player"));
    twin.setTag("Player");
    t["Raft2"].setTag("Player");
    t["Raft2"].setTag("Dock");
    EXPECT_EQ(twin.tag(), "Player");
    EXPECT_TRUE(twin.compareTag("Player"));
    EXPECT_EQ(t["Raft2"].tag(), "Dock");
    EXPECT_EQ(t["Raft"].tag(), "Untagged");
    EXPECT_EQ(t.world.findFirstActiveWithTag("Player"), &twin);
    EXPECT_EQ(t.world.findFirstActiveWithTag("Dock"), &t["Raft2"]);
    EXPECT_EQ(t.world.findFirstActiveWithTag("Untagged"), nullptr);

    // Kept across loads, in a scene that held nothing before: still in its world.
    t.world.keepAcrossLoads(t["cluster"]);
    EXPECT_EQ(&twin.world(), &t.world);
    twin.setTag("Keeper");
    EXPECT_EQ(t.world.findFirstActiveWithTag("Keeper"), &twin);
    EXPECT_EQ(t.world.findFirstActiveWithTag("Player"), nullptr);
}

TEST(Hierarchy, ReparentingPutsTheObjectLastAndUpdatesSiblingIndices) {
    Tree t("queue\n  c0\n  c1\n  c2\nseat\n  s0\n");
    t["c0"].setParent(&t["seat"]);
    EXPECT_EQ(t["c1"].siblingIndex(), 0);
    EXPECT_EQ(t["c2"].siblingIndex(), 1);
    EXPECT_EQ(t["c0"].siblingIndex(), 1);
    EXPECT_EQ(t["seat"].childCount(), 2);
    EXPECT_EQ(t["queue"].childCount(), 2);
}

TEST(Hierarchy, RefusesToMoveAnObjectUnderItsOwnDescendant) {
    Tree t("a\n  b\n");
    t["a"].setParent(&t["b"]);
    EXPECT_EQ(t["a"].parent(), nullptr);
    EXPECT_EQ(t["b"].parent(), &t["a"]);
}

// A watched subtree's version moves with every change to the shape of that
// subtree (the watched object itself included) and with the scene's whole
// shape, and holds still while objects elsewhere are made, moved, shown and
// given components: a canvas lays out again only when something of its own changed.
TEST(Hierarchy, AWatchedSubtreesVersionMovesOnlyWithChangesInsideIt) {
    using Objects = std::map<std::string, engine::GameObject*>;
    struct Case {
        const char* what;
        std::function<void(engine::World&, Objects&)> change;
        bool moves;
    };
    const Case cases[] = {
        {"an object made under it", [](engine::World& w, Objects& o) { w.createObject("new", o["inside"]); }, true},
        {"an object made elsewhere", [](engine::World& w, Objects& o) { w.createObject("new", o["outside"]); }, false},
        {"an object moved into it", [](engine::World&, Objects& o) { o["outside"]->setParent(o["inside"]); }, true},
        {"an object moved out of it", [](engine::World&, Objects& o) { o["inside"]->setParent(o["outside"]); }, true},
        {"an object moved elsewhere", [](engine::World&, Objects& o) { o["other"]->setParent(o["outside"]); }, false},
        {"an object under it hidden", [](engine::World&, Objects& o) { o["inside"]->setActive(false); }, true},
        {"the watched object hidden", [](engine::World&, Objects& o) { o["root"]->setActive(false); }, true},
        {"an object elsewhere hidden", [](engine::World&, Objects& o) { o["outside"]->setActive(false); }, false},
        {"a component given under it", [](engine::World&, Objects& o) { o["inside"]->addComponent<Marker>(); }, true},
        {"a component given elsewhere", [](engine::World&, Objects& o) { o["outside"]->addComponent<Marker>(); }, false},
        {"a component taken elsewhere (counted as the scene's shape)",
         [](engine::World&, Objects& o) { o["outside"]->removeComponent(*o["outside"]->getComponent<Marker>()); }, true},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.what);
        engine::RunningWorld world;
        Objects o;
        o["root"] = &world.createObject("root");
        o["inside"] = &world.createObject("inside", o["root"]);
        o["outside"] = &world.createObject("outside");
        o["other"] = &world.createObject("other");
        o["outside"]->addComponent<Marker>();
        world.watchSubtree(*o["root"]);
        const std::uint64_t before = world.subtreeVersion(*o["root"]);
        const std::uint64_t whole = world.hierarchyVersion();
        row.change(world, o);
        EXPECT_EQ(world.subtreeVersion(*o["root"]) != before, row.moves);
        EXPECT_NE(world.hierarchyVersion(), whole) << "the whole scene's version moves with every change";
        world.unwatchSubtree(*o["root"]);
    }
}

// HierarchyTest.cpp: lookups, activation and the tag index.
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/world/RunningWorld.h"

#include <gtest/gtest.h>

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
        {"root*\n  a*\n", "root", "root"},                           // the object itself first
        {"root\n  a\n    a1*\n  b*\n", "root", "a1"},                // depth first beats a later sibling
        {"root\n  a!\n    a1*\n  b*\n", "root", "b"},                // an inactive branch is skipped whole
        {"root\n  a\n    a1!*\n  b*\n", "root", "b"},                // an inactive leaf is skipped
        {"root\n  a\n  b\n", "root", "none"},
        {"root!*\n  a*\n", "root", "none"},                          // an inactive start finds nothing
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

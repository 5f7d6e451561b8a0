// LandmarkLookupTest.cpp: lookups of landmarks, which skip subtrees and keep answers, agree with a full walk.
#include "engine/core/GameObject.h"
#include "engine/core/LandmarkComponent.h"
#include "engine/core/Scene.h"
#include "engine/world/RunningWorld.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

// The label lets a failed lookup name the beacon it found. A lookup for Beacon also accepts the
// derived SpecialBeacon, while one for SpecialBeacon passes plain beacons by.
struct Beacon : engine::LandmarkComponent {
    std::string label;
};
struct SpecialBeacon final : Beacon {};

// The answer the lookup must give: every object visited, nothing kept.
template <class T>
T* firstByFullWalk(engine::GameObject& object) {
    // Activity in the hierarchy includes the ancestors', so nothing below an inactive object can
    // be an answer and the whole branch is left out.
    if (!object.activeInHierarchy()) return nullptr;
    // The object's own components come before its children. The cast accepts derived types, and
    // whether a component is enabled is not asked.
    for (int i = 0; i < object.componentCount(); ++i) {
        if (auto* found = dynamic_cast<T*>(object.componentAt(i))) return found;
    }
    for (int i = 0; i < object.childCount(); ++i) {
        if (T* found = firstByFullWalk<T>(*object.child(i))) return found;
    }
    return nullptr;
}

template <class T>
T* firstByFullWalk(engine::World& world) {
    // The active scene is walked before the persistent one, so an object kept across loads falls
    // behind everything in the active scene, wherever it stood before.
    for (engine::Scene* scene : {world.activeScene(), &world.persistentScene()}) {
        for (int i = 0; i < scene->rootCount(); ++i) {
            if (T* found = firstByFullWalk<T>(*scene->root(i))) return found;
        }
    }
    return nullptr;
}

std::string labelOf(const Beacon* b) { return b ? b->label : "none"; }

template <class T = Beacon>
T& addBeacon(engine::GameObject& object, const std::string& label) {
    T& beacon = object.addComponent<T>();
    beacon.label = label;
    return beacon;
}

// A small stage: a hud with a beacon, a cluster of plain rafts, and a tail
// whose child holds a special beacon.
struct Stage {
    // The world must stay the first member: the references below are initialised from it in order
    // of declaration. That order also sets the scene order the expected answers rest on: Hud,
    // Cluster, Tail.
    engine::RunningWorld world;
    engine::GameObject& hud = world.createObject("Hud");
    engine::GameObject& cluster = world.createObject("Cluster");
    engine::GameObject& raft0 = world.createObject("Raft0", &cluster);
    engine::GameObject& raft1 = world.createObject("Raft1", &cluster);
    engine::GameObject& deck1 = world.createObject("Deck1", &raft1);
    engine::GameObject& tail = world.createObject("Tail");
    engine::GameObject& tailEnd = world.createObject("TailEnd", &tail);

    Stage() {
        addBeacon(hud, "hud");
        addBeacon<SpecialBeacon>(tailEnd, "tailEnd");
        // The list's single entry, index 0, fills the new scene with one plain beacon. After
        // loading it a Beacon lookup gives "loaded" and a SpecialBeacon lookup gives nothing.
        world.setSceneList({{"Next", [](engine::World& w, engine::Scene& scene, std::string&) {
                                 addBeacon(w.createObjectIn(scene, "Loaded", nullptr), "loaded");
                                 return true;
                             }}});
    }
};

}  // namespace

// Each step changes the stage, then both lookups are asked (so that a kept
// answer is what the next step starts from) and must match the full walk.
TEST(LandmarkLookups, EveryChangeReachesTheKeptAnswer) {
    // One stage serves all the steps, so changes pile up and each expected label depends on the
    // steps above it. Adding, dropping or reordering a step can change the answers of those that
    // follow.
    Stage s;
    // Set by the step that makes the object and used again by the step after it, so those two must
    // keep their order.
    engine::GameObject* fresh = nullptr;
    const struct {
        const char* what;
        std::function<void()> change;
        const char* first;
        const char* firstSpecial;
    } steps[] = {
        {"as built", [] {}, "hud", "tailEnd"},
        {"a beacon deep in a subtree that held none", [&] { addBeacon<SpecialBeacon>(s.deck1, "deck1"); }, "hud", "deck1"},
        {"the hud deactivated", [&] { s.hud.setActive(false); }, "deck1", "deck1"},
        {"a raft above the beacon deactivated", [&] { s.raft1.setActive(false); }, "tailEnd", "tailEnd"},
        {"the raft activated", [&] { s.raft1.setActive(true); }, "deck1", "deck1"},
        {"the beacon's component removed", [&] { s.deck1.removeComponent(*s.deck1.getComponent<Beacon>()); }, "tailEnd",
         "tailEnd"},
        {"the hud activated", [&] { s.hud.setActive(true); }, "hud", "tailEnd"},
        {"the hud moved behind the tail's beacon", [&] { s.hud.setParent(&s.tail); }, "tailEnd", "tailEnd"},
        {"a plain raft moved to the root", [&] { s.raft0.setParent(nullptr); }, "tailEnd", "tailEnd"},
        {"the tail's beacon moved into the cluster", [&] { s.tailEnd.setParent(&s.raft1); }, "tailEnd", "tailEnd"},
        {"the hud moved to the root, last", [&] { s.hud.setParent(nullptr); }, "tailEnd", "tailEnd"},
        {"the raft holding both beacons moved under the hud", [&] { s.raft1.setParent(&s.hud); }, "hud", "tailEnd"},
        {"a beacon disabled still counts", [&] { s.hud.getComponent<Beacon>()->setEnabled(false); }, "hud", "tailEnd"},
        {"a beacon on an inactive object",
         [&] {
             // By now Cluster is the first root and has no children left, so this beacon would
             // come ahead of the hud's if it counted. It is made inactive before it gets the
             // beacon and before it moves, so it never becomes a valid answer.
             engine::GameObject& hidden = s.world.createObject("Hidden");
             hidden.setActive(false);
             addBeacon(hidden, "hidden");
             hidden.setParent(&s.cluster);
         },
         "hud", "tailEnd"},
        {"a beacon on the tail, ahead of the hud", [&] { addBeacon(s.tail, "tail"); }, "tail", "tailEnd"},
        {"the tail kept across loads", [&] { s.world.keepAcrossLoads(s.tail); }, "hud", "tailEnd"},
        {"a beacon on a new object in the cluster",
         [&] {
             // Cluster is still the first root, and Hidden, its earlier child, is inactive. The
             // new beacon therefore comes before the hud's and must displace the kept answer.
             fresh = &s.world.createObject("Fresh", &s.cluster);
             addBeacon(*fresh, "fresh");
         },
         "fresh", "tailEnd"},
        {"a special beacon on it too", [&] { addBeacon<SpecialBeacon>(*fresh, "freshSpecial"); }, "fresh", "freshSpecial"},
        {"the next scene loaded", [&] { s.world.loadSceneNow(0); }, "loaded", "none"},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        step.change();
        // Pointers are compared here, so the very same component must be found, not merely one
        // with an equal label. The labels below are written by hand and catch a mistake that the
        // lookup and the full walk might share.
        EXPECT_EQ(s.world.findFirstActiveInScene<Beacon>(), firstByFullWalk<Beacon>(s.world));
        EXPECT_EQ(s.world.findFirstActiveInScene<SpecialBeacon>(), firstByFullWalk<SpecialBeacon>(s.world));
        EXPECT_EQ(labelOf(s.world.findFirstActiveInScene<Beacon>()), step.first);
        EXPECT_EQ(labelOf(s.world.findFirstActiveInScene<SpecialBeacon>()), step.firstSpecial);
    }
}

// More landmarks under one object than its count can tell apart (as many as
// would wrap a sixteen-bit count to nought): the lookups must still look
// below it, before and after all but one of them go.
TEST(LandmarkLookups, SubtreesWithVeryManyLandmarksAreStillSearched) {
    engine::RunningWorld world;
    engine::GameObject& group = world.createObject("Group");
    engine::GameObject& crowd = world.createObject("Crowd", &group);
    // Late is a root after Group, so its beacon is the answer only when the search finds nothing
    // below Group. Skipping Group by mistake would show as "late".
    addBeacon(world.createObject("Late"), "late");
    // 512 members with 128 beacons each make 65536, which is 2 to the 16th and leaves 0 in sixteen
    // bits.
    constexpr int kMembers = 512;
    constexpr int kBeaconsEach = 128;
    for (int m = 0; m < kMembers; ++m) {
        engine::GameObject& member = world.createObject("Member", &crowd);
        for (int i = 0; i < kBeaconsEach; ++i) addBeacon(member, "crowd");
    }
    EXPECT_EQ(labelOf(world.findFirstActiveInScene<Beacon>()), "crowd");
    engine::GameObject& elsewhere = world.createObject("Elsewhere");
    // Moving the crowd away and back takes its whole number of landmarks from Group and gives it
    // back, so the count must survive both directions.
    crowd.setParent(&elsewhere);
    crowd.setParent(&group);
    EXPECT_EQ(labelOf(world.findFirstActiveInScene<Beacon>()), "crowd");
    for (int m = 0; m < kMembers; ++m) {
        engine::GameObject& member = *crowd.child(m);
        // The last member keeps one beacon and the others none: 511 * 128 + 127 = 65535 are
        // removed and 1 remains. A count that had lost track on the way up could reach nought too
        // early here.
        const int keep = m == kMembers - 1 ? 1 : 0;
        while (member.componentCount() > keep) member.removeComponent(*member.componentAt(member.componentCount() - 1));
    }
    EXPECT_EQ(labelOf(world.findFirstActiveInScene<Beacon>()), "crowd");
    engine::GameObject& last = *crowd.child(kMembers - 1);
    // Removal above works from the end, so the survivor is at index 0. Once it goes, nothing below
    // Group matches and the search moves on to Late.
    last.removeComponent(*last.componentAt(0));
    EXPECT_EQ(labelOf(world.findFirstActiveInScene<Beacon>()), "late");
}

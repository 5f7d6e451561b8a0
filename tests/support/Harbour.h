// Harbour.h: a small level scene built from the game's real templates, with a fixed queue (tests).
#pragma once

#include "app/common/GameApp.h"
#include "Scripts/Core/DockManager.h"
#include "Scripts/Core/GameEventTrace.h"
#include "Scripts/Core/LevelInvariants.h"
#include "Scripts/Core/Raft.h"
#include "Scripts/Managers/GameManager.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <vector>

namespace testing_support {

// One raft of a fixture: template, palette colour, position.
struct RaftSpec {
    // Name of the template to instance, such as "Raft2".
    std::string tmpl;
    // Written to the selectedColor of the raft's ColorChanger.
    int colour;
    engine::Vec3 position;
};

// A level scene with N docks in a row, the rafts under a stage that fixes its
// queue (so tests know the order), a customer parent, a path, a camera and an
// event system. The level is stored before the scene loads.
class Harbour {
public:

    // With no colour string the queue is built from the rafts, two seconds after the start.
    Harbour(int level, const std::vector<RaftSpec>& rafts, const std::optional<std::string>& colourString,
            const std::string& disabled = "", int docks = 5)
        : library_(registry_) {
        // The types must be registered before library_.load() below, since library_ works from
        // this registry.
        raftline::registerAllComponents(registry_);
        raftline::traceGameEvents(world);
        std::vector<engine::DataFile> files;
        for (engine::DataFile& f : raftline::embeddedSceneFiles()) {
            // The game's own build.json is left out so that the one added below, with the harbour
            // as its sole scene, is the only one in the list. The other embedded files are kept
            // because the harbour instances templates such as "Dock" and "Customer".
            if (f.path == "build.json") continue;
            files.push_back(std::move(f));
        }
        files.push_back({"build.json", R"({"scenes": ["Harbour"]})"});
        files.push_back({"Harbour.scene.json", sceneJson(rafts, colourString, disabled, docks)});
        std::string error;
        // A failed load is reported without stopping, as a constructor cannot use gtest's ASSERT
        // macros.
        EXPECT_TRUE(library_.load(files, error)) << error;
        world.setSceneList(library_.sceneList());
        world.settings().setInt("Level", level);
        world.trace().setLevel(engine::TraceLevel::Debug);
        // Set before loadSceneNow(), so the lines written while the scene loads are captured as
        // well.
        world.trace().setSink([this](const std::string& line) { trace.push_back(nlohmann::json::parse(line)); });
        EXPECT_TRUE(world.loadSceneNow(0));
    }

    // Every frame is followed by the level's invariants.
    void step(int frames = 1) {
        for (int i = 0; i < frames; ++i) {
            world.frame(raftline::GameApp::kFixedStep);
            // Breaks are looked for after every single frame, so a short-lived one shows up with
            // the time it happened. ADD_FAILURE lets the run continue.
            for (const std::string& broken : raftline::FindLevelInvariantBreaks(world)) {
                ADD_FAILURE() << "at t=" << world.time() << ": " << broken;
            }
        }
    }
    void runFor(double seconds) {
        // The margin of 1e-9 absorbs rounding in the summed frame times; without it a clock just
        // short of the end would run one more frame.
        const double end = world.time() + seconds - 1e-9;
        while (world.time() < end) step();
    }
    template <class Predicate>
    bool runUntil(Predicate done, double maxSeconds = 30.0) {
        // The limit is in game time. The condition is tested before the first frame, so one that
        // already holds costs no step, and again at the end, so one that comes true on the last
        // frame counts. It is called repeatedly and should have no side effects.
        const double end = world.time() + maxSeconds;
        while (!done() && world.time() < end) step();
        return done();
    }

    engine::GameObject& camera() { return *world.mainCameraObject(); }
    // Like the accessors around it, this dereferences what it finds without a check, so the
    // harbour scene must have loaded.
    raftline::DockManager& dockManager() { return *camera().getComponent<raftline::DockManager>(); }
    raftline::GameManager& gameManager() { return *camera().getComponent<raftline::GameManager>(); }
    engine::GameObject& rafts() { return *find("Rafts"); }
    // The index is the place among the current children of "Rafts", which starts out as the order
    // of the constructor's list; a raft that leaves the parent shifts those after it.
    raftline::Raft& raft(int index) { return *rafts().child(index)->getComponent<raftline::Raft>(); }
    engine::GameObject& customers() { return *find("Customers"); }
    // Counts every dock in the scene, including the ones with a closed marker: 0 is the dock at x
    // = -4.
    engine::GameObject* dockObject(int sceneIndex) { return find("Docks")->child(sceneIndex); }

    // Searches the roots in scene order, each to its full depth, and returns null when no object
    // has the name.
    engine::GameObject* find(const std::string& name) {
        engine::Scene& s = *world.activeScene();
        for (int i = 0; i < s.rootCount(); ++i) {
            if (engine::GameObject* o = findIn(s.root(i), name)) return o;
        }
        return nullptr;
    }

    // Goes through the whole trace on each call and copies the matches, so the cost grows with the
    // length of the run.
    std::vector<nlohmann::json> events(const std::string& name) const {
        std::vector<nlohmann::json> out;
        for (const auto& line : trace) {
            if (line.value("event", "") == name) out.push_back(line);
        }
        return out;
    }

    // Past the intro: the queue exists and taps are taken.
    void untilPlayable() {
        // Stops at the first customer or at the queue_built event, whichever comes first, and
        // after 3 seconds at the latest. A timeout is not reported here.
        runUntil([this] { return customers().childCount() > 0 || !events("queue_built").empty(); }, 3.0);
        runFor(1.5);
    }

    engine::World world;
    std::vector<nlohmann::json> trace;

    // The level scene's data, for runs that read their scenes from a folder.
    static std::string sceneJson(const std::vector<RaftSpec>& rafts, const std::optional<std::string>& colourString,
                                 const std::string& disabled, int docks) {
        using nlohmann::json;
        json raftList = json::array();
        for (std::size_t i = 0; i < rafts.size(); ++i) {
            const RaftSpec& r = rafts[i];
            // Rafts are named by their place in the list, "Raft 0" onwards, and the colour is laid
            // over the template's own component.
            raftList.push_back({{"instance", r.tmpl}, {"name", "Raft " + std::to_string(i)},
                                {"position", {r.position.x, r.position.y, r.position.z}},
                                {"components", {{{"type", "ColorChanger"}, {"selectedColor", r.colour}}}}});
        }
        json dockList = json::array();
        json dockRefs = json::array();
        for (int i = 0; i < docks; ++i) {
            // x grows by 2 per dock from -4: the default five reach 4, while three end at 0, so
            // the row is centred only for five.
            json d = {{"instance", "Dock"}, {"name", "Dock " + std::to_string(i)}, {"id", "dock" + std::to_string(i)},
                      {"position", {-4.0 + 2.0 * i, 0.0, 3.0}}};
            // The two end docks carry the closed marker; with a single dock both tests pick the
            // same one and it gets one marker.
            if (i == 0 || i == docks - 1) d["children"] = json::array({{{"instance", "ClosedDockMarker"}}});
            dockList.push_back(d);
            dockRefs.push_back("#dock" + std::to_string(i));
        }
        // Objects refer to each other by "#" and an id, so "#rafts" on the camera needs the id
        // "rafts" under Stage. Without a colour string the stage has no components at all, and the
        // disabled list is then ignored.
        json scene = {
            {"scene", "Harbour"},
            {"objects",
             {{{"name", "Main Camera"}, {"tag", "MainCamera"}, {"position", {0, 21, -13}}, {"rotation", {55, 0, 0}},
               {"components",
                {{{"type", "Camera"}, {"fieldOfView", 50}},
                 {{"type", "GameManager"}, {"ResultWonUI", "#won"}, {"ResultLostUI", "#lost"}},
                 {{"type", "DockManager"}, {"Docks", dockRefs}, {"custoemrsLeftText", "#left"}, {"raftParentObject", "#rafts"}},
                 {{"type", "Player"}, {"enabled", false}, {"playerLayer", {8}}},
                 {{"type", "CustomerSpawner"}, {"CustomerParent", "#customers"}, {"CxPrefab", "Customer"}}}}},
              {{"name", "Stage"},
               {"components",
                colourString ? json::array({{{"type", "CustomerPredefinedSpawner"}, {"CustomerParent", "#customers"},
                                             {"CxPrefab", "Customer"}, {"customerSpawnerColorString", *colourString},
                                             {"customerSpawnerColorDisabled", disabled}}})
                             : json::array()},
               {"children", {{{"name", "Rafts"}, {"id", "rafts"}, {"children", raftList}}}}},
              {{"name", "Docks"}, {"children", dockList}},
              {{"name", "Left"}, {"id", "left"}, {"components", {{{"type", "WorldText"}, {"text", "-"}}}}},
              {{"name", "Customers"}, {"id", "customers"}},
              {{"name", "Path"},
               {"components", {{{"type", "SplinePath"}, {"points", {{-4, 0.3, -6}, {4, 0.3, -6}, {4, 0.3, -1}, {0, 0.3, -1}}}}}}},
              {{"name", "Won"}, {"id", "won"}, {"active", false}, {"components", {{{"type", "Image"}, {"color", {0, 0, 0, 0}}}}}},
              {{"name", "Lost"}, {"id", "lost"}, {"active", false}, {"components", {{{"type", "Image"}, {"color", {0, 0, 0, 0}}}}}},
              {{"name", "EventSystem"}, {"components", {{{"type", "EventSystem"}}}}}}}};
        return scene.dump();
    }

private:
    // Checks the object before its children, and each child's whole branch before the next
    // sibling.
    static engine::GameObject* findIn(engine::GameObject* o, const std::string& name) {
        if (o->name() == name) return o;
        for (int i = 0; i < o->childCount(); ++i) {
            if (engine::GameObject* f = findIn(o->child(i), name)) return f;
        }
        return nullptr;
    }

    // Declared before library_, whose constructor takes it by name; members are built in this
    // order.
    engine::ComponentRegistry registry_;
    engine::SceneLibrary library_;
};

}  // namespace testing_support

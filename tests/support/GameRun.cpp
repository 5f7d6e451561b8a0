// GameRun.cpp: the game driven by tests on the fixed step; the harbour scene made from the game's templates.
#include "tests/support/GameRun.h"

#include "Scripts/Core/LevelComponents.h"
#include "app/common/GameApp.h"
#include "app/common/Options.h"
#include "Scripts/Core/DockManager.h"
#include "Scripts/Core/GameEventTrace.h"
#include "Scripts/Core/LevelInvariants.h"
#include "Scripts/Core/Raft.h"
#include "Scripts/Managers/GameManager.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Settings.h"
#include "engine/core/Trace.h"
#include "engine/input/Input.h"
#include "engine/platform/MemoryPlatform.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/SceneLibrary.h"
#include "engine/services/Analytics.h"
#include "engine/world/RunningWorld.h"
#include "tests/support/BuiltInScenes.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <unordered_map>

namespace testing_support {

// Drives the game one fixed step at a time for tests, either as the whole app or as a small
// generated level. Both kinds of run supply a world and a way to advance one frame; the shared
// base turns these into stepping, timed waits and rule checks after each frame. Trace lines arrive
// through a sink, are parsed and stored in order, and are indexed by event name so lookups need
// not scan them all. The sink is attached before the app starts or the scene loads, so lines from
// the start are kept too.
struct TracedRun::Index {
    std::unordered_map<std::string, std::vector<std::size_t>> lines;
};

TracedRun::TracedRun() : linesOfEvent_(std::make_unique<Index>()), rules_(std::make_unique<raftline::LevelInvariantCheck>()) {}

// Defined here, where Index and LevelInvariantCheck are complete types; the header only declares
// them, and unique_ptr needs the full type to delete one.
TracedRun::~TracedRun() = default;

double TracedRun::now() { return steppedWorld().time(); }

// The sink holds `this`, so the run must stay at one address while its world can trace; the
// deleted copy operations help keep that so.
void TracedRun::captureTrace(engine::World& world) {
    world.trace().setSink([this](const std::string& line) {
        trace.push_back(nlohmann::json::parse(line));
        // Stores a position, not a pointer, since `trace` moves its lines when it grows. A line
        // without an event is filed under the empty name.
        linesOfEvent_->lines[trace.back().value("event", "")].push_back(trace.size() - 1);
    });
}

// A broken rule is a non-fatal failure, so the remaining frames still run and a rule that stays
// broken can be reported again in each.
void TracedRun::step(int frames) {
    for (int i = 0; i < frames; ++i) {
        advanceOneFrame();
        if (!checksRules_) continue;
        for (const std::string& broken : rules_->run(steppedWorld())) {
            ADD_FAILURE() << "at t=" << now() << ": " << broken;
        }
    }
}

void TracedRun::runFor(double seconds) {
    // The small slack absorbs rounding in the summed steps: with an end of 0.5 and a clock at
    // 0.4999999999, the loop stops instead of running one frame too many.
    const double end = now() + seconds - 1e-9;
    while (now() < end) step();
}

// Looks the name up with find, so asking after an event that never came gives an empty list and
// adds no entry to the index.
std::vector<nlohmann::json> TracedRun::events(const std::string& name) const {
    std::vector<nlohmann::json> out;
    if (auto found = linesOfEvent_->lines.find(name); found != linesOfEvent_->lines.end()) {
        for (std::size_t line : found->second) out.push_back(trace[line]);
    }
    return out;
}

namespace {

// Works on its own copy of the options. Headless and debug tracing override what the caller set,
// while an empty level leaves options.level as it came.
raftline::Options headlessWithLevel(raftline::Options options, std::optional<int> level) {
    options.headless = true;
    options.trace = engine::TraceLevel::Debug;
    if (level) options.level = *level;
    return options;
}

}  // namespace

GameRun::GameRun(std::optional<int> level) : GameRun(level, raftline::Options{}) {}

GameRun::GameRun(std::optional<int> level, const raftline::Options& options) : GameRun(level, options, nullptr) {}

// A null platform means an in-memory one. The platform is built before the app, which is given a
// reference to it.
GameRun::GameRun(std::optional<int> level, const raftline::Options& options, std::unique_ptr<engine::Platform> platform)
    : platform_(platform ? std::move(platform) : std::make_unique<engine::MemoryPlatform>()),
      app_(std::make_unique<raftline::GameApp>(headlessWithLevel(options, level), *platform_)) {
    captureTrace(app_->world());
    app_->setBrokenRules(
        raftline::GameApp::BrokenRules::LeftToTheCaller);  // step() names a broken rule as the test's failure instead
    // Handed over before init, and only when no folder is named, so a run with scenesDir set does
    // not get the shared library.
    if (options.scenesDir.empty()) app_->setSceneLibrary(builtInScenes());
    std::string error;
    EXPECT_TRUE(app_->init(error)) << error;
    app_->world().trace().setLevel(engine::TraceLevel::Debug);
    app_->world().analytics().initialise();
}

GameRun::~GameRun() = default;

engine::RunningWorld& GameRun::world() { return app_->world(); }

engine::MemoryPlatform* GameRun::memoryPlatform() { return dynamic_cast<engine::MemoryPlatform*>(platform_.get()); }

engine::World& GameRun::steppedWorld() { return world(); }

void GameRun::advanceOneFrame() { app_->frame(raftline::GameApp::kFixedStep); }

// Runs no frame if the level is already live, and gives up quietly after 60; a test that depends
// on the level should check levelLive itself.
void GameRun::untilLevelLoaded() {
    for (int i = 0; i < 60 && !levelLive(); ++i) step();
}

void GameRun::untilPlayable() {
    untilLevelLoaded();
    // Counted from the moment the level is live, so boot time does not eat into the wait.
    runFor(3.5);
}

bool GameRun::levelLive() { return world().activeScene() && world().activeScene()->name() == "Level"; }

// Press and release go into separate frames, so each tap moves the game on by two steps, with the
// rules checked after both.
void GameRun::tapAt(const engine::Vec2& point) {
    world().input().pushPointerDown(point);
    step();
    world().input().pushPointerUp(point);
    step();
}

// Needs a loaded level: the lookup result is dereferenced unchecked.
raftline::GameManager& GameRun::gameManager() { return *raftline::levelComponent<raftline::GameManager>(world()); }

// Components are registered before the library loads, since the library is built on that registry
// and the scene names its components by type.
Harbour::Harbour(int level, const std::vector<RaftPlacement>& rafts, const std::optional<std::string>& colorString,
                 const std::string& disabled, int docks)
    : ownWorld_(std::make_unique<engine::RunningWorld>()),
      world(*ownWorld_),
      registry_(std::make_unique<engine::ComponentRegistry>()),
      library_(std::make_unique<engine::SceneLibrary>(*registry_)) {
    raftline::registerAllComponents(*registry_);
    raftline::traceGameEvents(world);
    // The scene places only the game's pieces; the stages and the game's own
    // scenes are checked once per process, by builtInScenes().
    std::vector<engine::DataFile> files = builtInPieceTemplates();
    // Lists Harbour as the only scene, which is why index 0 loads it below.
    files.push_back({"build.json", R"({"scenes": ["Harbour"]})"});
    files.push_back({"Harbour.scene.json", sceneJson(rafts, colorString, disabled, docks)});
    std::string error;
    EXPECT_TRUE(library_->load(files, error)) << error;
    world.setSceneList(library_->sceneList());
    world.settings().setInt("Level", level);
    world.trace().setLevel(engine::TraceLevel::Debug);
    // Attached before the scene loads, so what the level traces while starting is captured.
    captureTrace(world);
    EXPECT_TRUE(world.loadSceneNow(0));
}

// The world goes first: what it built reads the library.
Harbour::~Harbour() { ownWorld_.reset(); }

engine::World& Harbour::steppedWorld() { return world; }

void Harbour::advanceOneFrame() { world.frame(raftline::GameApp::kFixedStep); }

engine::GameObject& Harbour::camera() { return *world.mainCameraObject(); }

raftline::DockManager& Harbour::dockManager() { return *camera().getComponent<raftline::DockManager>(); }

raftline::GameManager& Harbour::gameManager() { return *camera().getComponent<raftline::GameManager>(); }

engine::GameObject& Harbour::rafts() { return *find("Rafts"); }

// The index counts the current children of Rafts, which the scene lists in the order of the
// placements given to the constructor.
raftline::Raft& Harbour::raft(int index) { return *rafts().child(index)->getComponent<raftline::Raft>(); }

engine::GameObject& Harbour::customers() { return *find("Customers"); }

engine::GameObject* Harbour::dockObject(int sceneIndex) { return find("Docks")->child(sceneIndex); }

namespace {

// Searches depth first, testing the object before its children, and does not skip inactive ones,
// so the hidden result screens can be found as well.
engine::GameObject* findIn(engine::GameObject* o, const std::string& name) {
    if (o->name() == name) return o;
    for (int i = 0; i < o->childCount(); ++i) {
        if (engine::GameObject* f = findIn(o->child(i), name)) return f;
    }
    return nullptr;
}

}  // namespace

// Names need not be unique: roots are searched in scene order and the first match wins. Gives null
// when nothing matches, which callers such as rafts() do not check for.
engine::GameObject* Harbour::find(const std::string& name) {
    engine::Scene& s = *world.activeScene();
    for (int i = 0; i < s.rootCount(); ++i) {
        if (engine::GameObject* o = findIn(s.root(i), name)) return o;
    }
    return nullptr;
}

void Harbour::untilPlayable() {
    // Either sign of a queue ends the wait. The limit of 3 seconds leaves room for a queue built
    // from the rafts, which comes two seconds after the start.
    runUntil([this] { return customers().childCount() > 0 || !events("queue_built").empty(); }, 3.0);
    runFor(1.5);
}

// Objects refer to each other by id with a leading "#", so renaming an id means changing each
// reference to it. Without a colour string the Stage gets no predefined spawner.
std::string Harbour::sceneJson(const std::vector<RaftPlacement>& rafts, const std::optional<std::string>& colorString,
                               const std::string& disabled, int docks) {
    using nlohmann::json;
    // A result screen's way on, as the level scene's Next and Retry.
    const auto playOn = [](const char* name) {
        // In these brace lists, json makes an object when every element is a pair starting with a
        // string, and an array otherwise. The extra braces around a component make the one-element
        // array that "components" holds.
        return json{
            {"name", name},
            {"components", {{{"type", "Button"}, {"onClick", {{"target", "#camera"}, {"call", "GameManager.ReplayScene"}}}}}}};
    };
    // Starts as an explicit array so that no rafts gives [] and not null.
    json raftList = json::array();
    for (std::size_t i = 0; i < rafts.size(); ++i) {
        const RaftPlacement& r = rafts[i];
        // The ColorChanger entry sets this raft's palette colour on top of its template.
        raftList.push_back({{"instance", r.tmpl},
                            {"name", "Raft " + std::to_string(i)},
                            {"position", {r.position.x, r.position.y, r.position.z}},
                            {"components", {{{"type", "ColorChanger"}, {"selectedColor", r.color}}}}});
    }
    json dockList = json::array();
    json dockRefs = json::array();
    // Docks stand two units apart from x = -4: five give -4, -2, 0, 2 and 4. The row is centred on
    // zero only for five.
    for (int i = 0; i < docks; ++i) {
        json d = {{"instance", "Dock"},
                  {"name", "Dock " + std::to_string(i)},
                  {"id", "dock" + std::to_string(i)},
                  {"position", {-4.0 + 2.0 * i, 0.0, 3.0}}};
        // Only the two end docks carry a marker, so of five these are 0 and 4; a single dock is
        // both ends and gets one.
        if (i == 0 || i == docks - 1) d["children"] = json::array({{{"instance", "ClosedDockMarker"}}});
        dockList.push_back(d);
        // Kept in the same order as the dock objects, so an index into DockManager's list starts
        // out matching dockObject's.
        dockRefs.push_back("#dock" + std::to_string(i));
    }
    json scene = {
        {"scene", "Harbour"},
        {"objects",
         {{{"name", "Main Camera"},
           {"id", "camera"},
           {"tag", "MainCamera"},
           {"position", {0, 21, -13}},
           {"rotation", {55, 0, 0}},
           {"components",
            {{{"type", "Camera"}, {"fieldOfView", 50}},
             {{"type", "GameManager"}, {"ResultWonUI", "#won"}, {"ResultLostUI", "#lost"}},
             {{"type", "DockManager"}, {"Docks", dockRefs}, {"custoemrsLeftText", "#left"}, {"raftParentObject", "#rafts"}},
             {{"type", "LevelOutlook"}},
             {{"type", "Player"}, {"enabled", false}, {"playerLayer", {8}}},
             {{"type", "RaftNudge"}},
             {{"type", "CustomerSpawner"}, {"CustomerParent", "#customers"}, {"CxPrefab", "Customer"}}}}},
          {{"name", "Stage"},
           {"components", colorString ? json::array({{{"type", "CustomerPredefinedSpawner"},
                                                      {"CustomerParent", "#customers"},
                                                      {"CxPrefab", "Customer"},
                                                      {"customerSpawnerColorString", *colorString},
                                                      {"customerSpawnerColorDisabled", disabled}}})
                                      : json::array()},
           {"children", {{{"name", "Rafts"}, {"id", "rafts"}, {"children", raftList}}}}},
          {{"name", "Docks"}, {"children", dockList}},
          {{"name", "Left"}, {"id", "left"}, {"components", {{{"type", "WorldText"}, {"text", "-"}}}}},
          {{"name", "Customers"}, {"id", "customers"}},
          {{"name", "Path"},
           {"components", {{{"type", "SplinePath"}, {"points", {{-4, 0.3, -6}, {4, 0.3, -6}, {4, 0.3, -1}, {0, 0.3, -1}}}}}}},
          {{"name", "Won"},
           {"id", "won"},
           {"active", false},
           {"components", {{{"type", "Image"}, {"color", {0, 0, 0, 0}}}}},
           {"children", {playOn("Next")}}},
          {{"name", "Lost"},
           {"id", "lost"},
           {"active", false},
           {"components", {{{"type", "Image"}, {"color", {0, 0, 0, 0}}}}},
           {"children", {playOn("Retry")}}},
          {{"name", "EventSystem"}, {"components", {{{"type", "EventSystem"}}}}}}}};
    return scene.dump();
}

}  // namespace testing_support

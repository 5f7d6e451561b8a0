// LevelDataTest.cpp: scene data that would make a level that can never end, or ends wrongly, refused or warned of as the scenes are read.
#include "app/common/GameApp.h"
#include "engine/core/Log.h"
#include "engine/platform/MemoryPlatform.h"
#include "engine/scene/SceneLibrary.h"
#include "tests/support/GameRun.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>

#include <unistd.h>

using nlohmann::json;
using testing_support::Harbour;

namespace {

// The shipped files, each edit applied to the parsed file it names; new files
// are added whole.
using Edits = std::map<std::string, std::function<void(json&)>>;

std::vector<engine::DataFile> shippedWith(const Edits& edits, const std::vector<engine::DataFile>& added = {}) {
    std::vector<engine::DataFile> files = raftline::embeddedSceneFiles();
    for (engine::DataFile& f : files) {
        const auto edit = edits.find(f.path);
        if (edit == edits.end()) continue;
        json doc = json::parse(f.text);
        edit->second(doc);
        f.text = doc.dump();
    }
    files.insert(files.end(), added.begin(), added.end());
    return files;
}

json& camera(json& level) { return level["objects"][0]; }
json& dockManager(json& level) { return camera(level)["components"][2]; }
json& randomSpawner(json& level) { return level["objects"][3]["components"][0]; }
// The first stress stage's description (stress-100).
json& firstStressStage(json& level) { return level["objects"][11]["children"][0]["components"][0]; }
json& firstLayoutSlots(json& level) { return level["objects"][3]["children"][1]["children"][0]["children"][0]; }
json& stage05Rafts(json& stage) { return stage["root"]["children"][0]; }

// A raft of one object: a stress stage of many rafts stays far below the
// object limit with it (each shipped raft builds 16 to 20 objects).
const engine::DataFile kPebble{"Templates/Pebble.template.json",
                               R"({"template": "Pebble", "root": {"name": "Pebble", "tag": "Player", "components": [{"type": "Raft"}]}})"};

json pebbles(std::size_t count) {
    json list = json::array();
    for (std::size_t i = 0; i < count; ++i) list.push_back({{"instance", "Pebble"}, {"position", {0.01 * static_cast<double>(i), 0, 9}}});
    return list;
}

json slots(std::size_t count) {
    json list = json::array();
    for (std::size_t i = 0; i < count; ++i) list.push_back({{"name", "Slot"}});
    return list;
}

}  // namespace

TEST(LevelData, DataThatMakesALevelThatCannotEndIsRefusedWithOneMessage) {
    struct Case {
        const char* what;
        Edits edits;
        std::vector<engine::DataFile> added;
        const char* refusal;  // "" when the data loads, with no warning
    };
    const Case cases[] = {
        {"the shipped scenes", {}, {}, ""},
        {"no docks",
         {{"Level.scene.json", [](json& l) { dockManager(l)["Docks"] = json::array(); }}},
         {},
         "Level.scene.json: objects[0].components[2].Docks: expected at least 3 docks, so that every level keeps one once the row is cut "
         "(levels 1 to 10 leave out the first and the last), but there are 0"},
        {"two docks, both cut from levels 1 to 10",
         {{"Level.scene.json", [](json& l) { dockManager(l)["Docks"] = {"#dock1", "#dock2"}; }}},
         {},
         "Level.scene.json: objects[0].components[2].Docks: expected at least 3 docks"},
        {"three docks keep one for every level",
         {{"Level.scene.json", [](json& l) { dockManager(l)["Docks"] = {"#dock0", "#dock1", "#dock4"}; }}},
         {},
         ""},
        {"a stage whose raft parent is empty",
         {{"Stages/Stage05.template.json", [](json& s) { stage05Rafts(s)["children"] = json::array(); }}},
         {},
         "Level.scene.json: objects[2].children[4]: expected a stage with at least one raft (a level without rafts can never be won), "
         "but \"Stage 05\" (rafts in Stages/Stage05.template.json) holds none"},
        {"a stage that is a bare object",
         {{"Level.scene.json", [](json& l) { l["objects"][2]["children"][5] = {{"name", "Stage 06"}}; }}},
         {},
         "Level.scene.json: objects[2].children[5]: expected a stage with at least one raft (a level without rafts can never be won), "
         "but \"Stage 06\" holds none"},
        {"a raft scaled to nothing",
         {{"Stages/Stage05.template.json", [](json& s) { stage05Rafts(s)["children"][2]["scale"] = 0; }}},
         {},
         "Stages/Stage05.template.json: root.children[0].children[2].scale: expected a scale of at least 0.001 either way on every axis "
         "(a raft scaled to nothing can never be tapped), but the raft has [0, 0, 0]"},
        {"a raft template flat on one axis",
         {{"Templates/Rafts/Raft3.template.json", [](json& r) { r["root"]["scale"] = {1, 0, 1}; }}},
         {},
         "Templates/Rafts/Raft3.template.json: root.scale: expected a scale of at least 0.001 either way on every axis "
         "(a raft scaled to nothing can never be tapped), but the raft has [1, 0, 1]"},
        {"a raft parent scaled to nothing",
         {{"Stages/Stage05.template.json", [](json& s) { stage05Rafts(s)["scale"] = {0.0001, 1, 1}; }}},
         {},
         "Stages/Stage05.template.json: root.children[0].scale: expected a scale of at least 0.001 either way on every axis "
         "(a raft scaled to nothing can never be tapped), but \"Rafts\", above the raft \"Raft 1\", has [0.0001, 1, 1]"},
        {"rafts mirrored and small, but there",
         {{"Stages/Stage05.template.json", [](json& s) { stage05Rafts(s)["scale"] = {-0.5, 0.002, 1}; }}},
         {},
         ""},
        {"other objects may start at scale 0",
         {{"Level.scene.json", [](json& l) { l["objects"][5]["scale"] = 0; }}},
         {},
         ""},
        {"a camera with no field of view",
         {{"Level.scene.json", [](json& l) { camera(l)["components"][0]["fieldOfView"] = 0; }}},
         {},
         "Level.scene.json: objects[0].components[0].fieldOfView: expected a perspective camera's field of view between 0 and 180 degrees"},
        {"a random stage with no raft templates",
         {{"Level.scene.json", [](json& l) { randomSpawner(l)["ReferenceRaft"] = json::array(); }}},
         {},
         "Level.scene.json: objects[3].components[0].ReferenceRaft: expected at least one raft template for the random stage to draw"},
        {"a random stage with no layouts",
         {{"Level.scene.json", [](json& l) { randomSpawner(l)["SpawnerReferenceTransforms"] = json::array(); }}},
         {},
         "Level.scene.json: objects[3].components[0].SpawnerReferenceTransforms: expected at least one layout for the random stage to draw"},
        {"a layout without slots",
         {{"Level.scene.json", [](json& l) { firstLayoutSlots(l)["children"] = json::array(); }}},
         {},
         "Level.scene.json: objects[3].children[1].children[0].children[0]: expected at least one slot under the layout \"Layout 01\""},
        {"a layout without its slot parent",
         {{"Level.scene.json", [](json& l) { l["objects"][3]["children"][1]["children"][1].erase("children"); }}},
         {},
         "Level.scene.json: objects[3].children[1].children[1]: expected a layout whose first child holds its slots, but the layout "
         "\"Layout 02\" has no child"},
        // Stress stages of exactly the most rafts a stage may hold must load.
        {"a stage of 10000 rafts",
         {{"Stages/Stage05.template.json", [](json& s) { stage05Rafts(s)["children"] = pebbles(10000); }}},
         {kPebble},
         ""},
        {"a stage of 10001 rafts",
         {{"Stages/Stage05.template.json", [](json& s) { stage05Rafts(s)["children"] = pebbles(10001); }}},
         {kPebble},
         "Level.scene.json: objects[2].children[4]: expected a stage of at most 10000 rafts, but \"Stage 05\" "
         "(rafts in Stages/Stage05.template.json) holds more"},
        {"a layout of 10000 slots", {{"Level.scene.json", [](json& l) { firstLayoutSlots(l)["children"] = slots(10000); }}}, {}, ""},
        {"a stress stage of 10000 rafts", {{"Level.scene.json", [](json& l) { firstStressStage(l)["rafts"] = 10000; }}}, {}, ""},
        {"a stress stage of 10001 rafts",
         {{"Level.scene.json", [](json& l) { firstStressStage(l)["rafts"] = 10001; }}},
         {},
         "Level.scene.json: objects[11].children[0].components[0].rafts: expected from 1 to 10000 rafts (a stage without rafts "
         "can never be won), but it is 10001"},
        {"a stress stage without rafts",
         {{"Level.scene.json", [](json& l) { firstStressStage(l)["rafts"] = 0; }}},
         {},
         "Level.scene.json: objects[11].children[0].components[0].rafts: expected from 1 to 10000 rafts"},
        {"a stress stage in more colours than the palette holds",
         {{"Level.scene.json", [](json& l) { firstStressStage(l)["colors"] = 9; }}},
         {},
         "Level.scene.json: objects[11].children[0].components[0].colors: expected from 1 to 8 palette colours, but it is 9"},
        {"a stress stage with no raft templates",
         {{"Level.scene.json", [](json& l) { firstStressStage(l)["RaftTemplates"] = json::array(); }}},
         {},
         "Level.scene.json: objects[11].children[0].components[0].RaftTemplates: expected at least one raft template for the stress stage to draw"},
        {"a stress stage of rafts too small to tap",
         {{"Level.scene.json", [](json& l) { firstStressStage(l)["raftScale"] = 0.0001; }}},
         {},
         "Level.scene.json: objects[11].children[0].components[0].raftScale: expected a scale of at least 0.001"},
        {"a layout of 10001 slots",
         {{"Level.scene.json", [](json& l) { firstLayoutSlots(l)["children"] = slots(10001); }}},
         {},
         "Level.scene.json: objects[3].children[1].children[0].children[0]: expected at most 10000 slots under the layout \"Layout 01\", "
         "but it has 10001"},
    };
    engine::ComponentRegistry registry;
    raftline::registerAllComponents(registry);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        engine::SceneLibrary library(registry);
        std::string error;
        std::vector<std::string> warnings;
        const bool loaded = library.load(shippedWith(c.edits, c.added), error, &warnings);
        if (*c.refusal == '\0') {
            EXPECT_TRUE(loaded) << error;
            EXPECT_TRUE(warnings.empty()) << warnings.front();
        } else {
            EXPECT_FALSE(loaded);
            EXPECT_NE(error.find(c.refusal), std::string::npos) << error;
            EXPECT_EQ(error.find('\n'), std::string::npos) << "one message, one line";
            EXPECT_TRUE(library.buildOrder().empty());
        }
    }
}

TEST(LevelData, TheGameDoesNotStartIntoALevelItsDataWouldBreak) {
    namespace fs = std::filesystem;
    const testing_support::TempFolder temp("level-data");
    const fs::path& folder = temp.path();
    for (const engine::DataFile& f : shippedWith({{"Level.scene.json", [](json& l) { dockManager(l)["Docks"] = json::array(); }}})) {
        fs::create_directories((folder / f.path).parent_path());
        std::ofstream(folder / f.path, std::ios::binary) << f.text;
    }
    engine::MemoryPlatform platform;
    raftline::Options options;
    options.headless = true;
    options.scenesDir = folder.string();
    raftline::GameApp app(options, platform);
    std::string error;
    EXPECT_FALSE(app.init(error));
    EXPECT_NE(error.find("Level.scene.json: objects[0].components[2].Docks: expected at least 3 docks"), std::string::npos) << error;
    EXPECT_EQ(app.world().sceneCount(), 0) << "no scene is listed, so none can load";
    fs::remove_all(folder);
}

// Nothing at run time compares the colour string with the rafts: the game plays
// it as written, and the reading says once what does not add up.
TEST(LevelData, AFixedQueueThatDoesNotFillItsSeatsIsWarnedOfOnceAndPlayedAsWritten) {
    struct Case {
        const char* colors;
        int raftColor;
        const char* warning;  // "" for none
    };
    const Case cases[] = {
        {"0", 0, "the fixed queue of the stage \"Stage\" does not fill its rafts' seats (colour 0: 1 customer(s) for 2 seat(s))"},
        {"000", 0, "the fixed queue of the stage \"Stage\" does not fill its rafts' seats (colour 0: 3 customer(s) for 2 seat(s))"},
        {"01", 0, "(colour 0: 1 customer(s) for 2 seat(s); colour 1: 1 customer(s) for 0 seat(s))"},
        {"00", 0, ""},
        {"44", 7, ""},  // colours 4 and 7 board each other
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.colors);
        engine::ScopedLogCapture log;
        Harbour h(1, {{"Raft2", c.raftColor, {0, 0, 9}}}, c.colors);
        h.step();
        EXPECT_EQ(h.customers().childCount(), static_cast<int>(std::string(c.colors).size()));
        if (*c.warning == '\0') {
            EXPECT_EQ(log.count(), 0) << log.text();
        } else {
            EXPECT_EQ(log.count(), 1) << log.text();
            EXPECT_NE(log.text().find("Harbour.scene.json: objects[1].components[0].customerSpawnerColorString: "), std::string::npos) << log.text();
            EXPECT_NE(log.text().find(c.warning), std::string::npos) << log.text();
        }
    }
}

// LevelDataTest.cpp: scene data that would make a level that can never end, or ends wrongly, refused or warned of as the scenes are read.
#include "app/common/GameApp.h"
#include "engine/core/Log.h"
#include "engine/platform/MemoryPlatform.h"
#include "engine/scene/SceneLibrary.h"
#include "tests/support/BuiltInScenes.h"
#include "tests/support/GameRun.h"
#include "tests/support/LevelScreen.h"
#include "Scripts/Core/Player.h"
#include "Scripts/UI/SettingsPanel.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <stdexcept>

#include <unistd.h>

using nlohmann::json;
using testing_support::Harbour;

namespace {

// The shipped files, each edit applied to the parsed file it names; new files
// are added whole.
using Edits = std::map<std::string, std::function<void(json&)>>;

// Copies the embedded scene files and runs each edit on the parsed JSON of the file it names, so a
// case states only how it differs from the shipped data. The lookup is by exact path: a key that
// matches no shipped file changes nothing and raises no error. Files without an edit keep their
// text untouched, and the added ones go in at the end without a check for a path already there.
std::vector<engine::DataFile> shippedWith(const Edits& edits, const std::vector<engine::DataFile>& added = {}) {
    std::vector<engine::DataFile> files = raftline::embeddedSceneFiles();
    for (engine::DataFile& f : files) {
        const auto edit = edits.find(f.path);
        if (edit == edits.end()) continue;
        json doc = json::parse(f.text);
        edit->second(doc);
        // The edited document is turned back into text because the library loads text, so an edit
        // goes through the same parsing as a file written by hand.
        f.text = doc.dump();
    }
    files.insert(files.end(), added.begin(), added.end());
    return files;
}

// Hands back a reference into the parsed document, so assigning to the result changes the document
// itself. The helpers with fixed indices depend on the order of objects in the shipped scene, and
// the refusals quote the same paths, so reordering the scene means changing both.
json& camera(json& level) { return level["objects"][0]; }
// The camera's component of a type, wherever the scene lists it.
json& cameraComponent(json& level, const std::string& type) {
    for (json& component : camera(level)["components"]) {
        if (component["type"] == type) return component;
    }
    // Reached when no component matched. Throwing ends the test with the type's name, where
    // returning some other component would let the edit go to the wrong one.
    throw std::runtime_error("the camera carries no " + type);
}
// The index 2 is the one quoted by the dock refusals as objects[0].components[2].Docks, so this
// helper and the expected texts have to move together.
json& dockManager(json& level) { return camera(level)["components"][2]; }
// The random stage is objects[3]. Its own first component is the spawner edited here, and its
// second child holds the layouts that firstLayoutSlots goes into.
json& randomSpawner(json& level) { return level["objects"][3]["components"][0]; }
// The first stress stage's description (stress-100).
json& firstStressStage(json& level) { return level["objects"][11]["children"][0]["components"][0]; }
// The path runs from the random stage to its list of layouts, to Layout 01, and to that layout's
// first child, whose children are the slots. The loader expects the same nesting, as the case of a
// layout without its slot parent shows.
json& firstLayoutSlots(json& level) { return level["objects"][3]["children"][1]["children"][0]["children"][0]; }
// The first child of the stage's root is the raft parent, named Rafts, and the rafts are its
// children. Some cases replace, scale or switch off this object as a whole, while others reach
// into its children.
json& stage05Rafts(json& stage) { return stage["root"]["children"][0]; }

// A raft of four objects (a seat, a place to sit, a collider on the tap
// layer): a stress stage of many rafts stays far below the object limit with
// it (each shipped raft builds 16 to 20 objects).
const engine::DataFile kPebble{"Templates/Pebble.template.json",
                               R"({"template": "Pebble", "root": {"name": "Pebble", "tag": "Player", "layer": 8,
                                   "components": [{"type": "Raft", "ReferenceCxPositionParent": "#seats", "CxPositionParent": "#sitting"},
                                                  {"type": "BoxCollider"}],
                                   "children": [{"name": "Seats", "id": "seats", "children": [{"name": "Seat"}]},
                                                {"name": "Sitting", "id": "sitting"}]}})"};

// The stages stand in order below this object, so stage n is child n - 1: Stage 05 is children[4]
// in the refusals and Stage 13 is children[12].
json& stageParent(json& level) { return level["objects"][2]; }
json& stage13Spawner(json& level) { return stageParent(level)["children"][12]["components"][0]; }
json& canvas(json& level) { return level["objects"][9]; }
// In Raft3 the body carries the raft's collider as component 2, so erasing that one entry leaves
// the whole raft with nothing for a tap to meet.
json& raftTemplateBody(json& raft) { return raft["root"]["children"][0]; }

// Makes the children of a stage from count placed Pebble rafts, 0.01 apart along x: 10000 of them
// run from 0 to 99.99. An instance is found by its template's name, so a case that uses this must
// also add kPebble to its files.
json pebbles(std::size_t count) {
    json list = json::array();
    for (std::size_t i = 0; i < count; ++i)
        list.push_back({{"instance", "Pebble"}, {"position", {0.01 * static_cast<double>(i), 0, 9}}});
    return list;
}

// A slot needs no more than an object of its own, so a bare name is enough to try the limits on a
// layout's size.
json slots(std::size_t count) {
    json list = json::array();
    for (std::size_t i = 0; i < count; ++i) list.push_back({{"name", "Slot"}});
    return list;
}

}  // namespace

// A case edits the shipped data, loads it into a new library and compares the outcome: a refusal
// must contain the expected text, and an empty text means that the load succeeds without a
// warning. Cases that load stand beside refused ones to mark a limit from both sides, such as
// 10000 rafts against 10001. Only the loader runs here; no level is played.
TEST(LevelData, DataThatMakesALevelThatCannotEndIsRefusedWithOneMessage) {
    struct Case {
        const char* what;
        Edits edits;
        // Whole files that go in beside the edited ones, for cases whose stage places a template
        // that does not ship.
        std::vector<engine::DataFile> added;
        const char* refusal;  // "" when the data loads, with no warning
    };
    const Case cases[] = {
        {"the shipped scenes", {}, {}, ""},
        {"no docks",
         {{"Level.scene.json", [](json& l) { dockManager(l)["Docks"] = json::array(); }}},
         {},
         "Level.scene.json: objects[0].components[2].Docks: expected at least 3 docks, so that every level keeps one once the "
         "row is cut "
         "(levels 1 to 10 leave out the first and the last), but there are 0"},
        {"two docks, both cut from levels 1 to 10",
         {{"Level.scene.json",
           [](json& l) {
               // Levels 1 to 10 leave out the first and the last dock, so two docks come to 2 - 2
               // = 0. A brace list of plain strings becomes a JSON array; it would become an
               // object only if each entry were a pair that starts with a string.
               dockManager(l)["Docks"] = {"#dock1", "#dock2"};
           }}},
         {},
         "Level.scene.json: objects[0].components[2].Docks: expected at least 3 docks"},
        {"three docks keep one for every level",
         {{"Level.scene.json",
           [](json& l) {
               // The smallest row that is accepted: with the first and the last left out, dock1
               // remains for levels 1 to 10.
               dockManager(l)["Docks"] = {"#dock0", "#dock1", "#dock4"};
           }}},
         {},
         ""},
        // A dock holds every raft below it: one that is, holds or lies in another dock or the rafts holds two at once.
        {"a dock listed twice",
         {{"Level.scene.json",
           [](json& l) {
               // The id dock1 stands second and fourth. With five entries the row is long enough,
               // so it is the repeat alone that is refused.
               dockManager(l)["Docks"] = {"#dock0", "#dock1", "#dock2", "#dock1", "#dock4"};
           }}},
         {},
         "Level.scene.json: objects[0].components[2].Docks: expected docks that stand apart, each listed once and neither in nor "
         "holding "
         "another dock, a raft or the level's rafts and stages (a dock holds every raft below it, so it would hold two at once), "
         "but the "
         "dock \"Dock 1\" is listed twice"},
        {"a dock inside another",
         {{"Level.scene.json",
           [](json& l) {
               // Moves Dock 1 into Dock 0. The copy is pushed first and the original erased after
               // it, so the dock still exists once and the id in the Docks list still leads to a
               // single object; only its place in the hierarchy has changed.
               json& row = l["objects"][4]["children"];
               row[0]["children"].push_back(row[1]);
               row.erase(1);
           }}},
         {},
         "Level.scene.json: objects[0].components[2].Docks: expected docks that stand apart, each listed once and neither in nor "
         "holding "
         "another dock, a raft or the level's rafts and stages (a dock holds every raft below it, so it would hold two at once), "
         "but the "
         "dock \"Dock 1\" lies in the dock \"Dock 0\""},
        {"the stages listed as a dock",
         {{"Level.scene.json", [](json& l) { dockManager(l)["Docks"][4] = "#stages"; }}},
         {},
         "but the dock \"StageParent\" holds the raft \"Raft 1\""},
        {"the random stage's rafts listed as a dock, empty until it draws",
         {{"Level.scene.json", [](json& l) { dockManager(l)["Docks"][4] = "#randomRafts"; }}},
         {},
         "but the dock \"Rafts\" lies in the RandomStageParent \"RandomStageParent\""},
        {"a raft placed in a dock",
         {{"Templates/Dock.template.json",
           [](json& d) {
               // The edit is in the template, so every dock placed from it gains a raft. The
               // refusal names Dock 0 alone, since a load that fails gives one message and not a
               // list.
               d["root"]["children"].push_back({{"instance", "Raft2"}});
           }}},
         {},
         "but the dock \"Dock 0\" holds the raft \"Raft2\""},
        {"a stage whose raft parent is empty",
         {{"Stages/Stage05.template.json", [](json& s) { stage05Rafts(s)["children"] = json::array(); }}},
         {},
         "Level.scene.json: objects[2].children[4]: expected a stage with at least one raft that plays (a level without rafts "
         "can "
         "never be won; a raft below an object that starts inactive never plays), but \"Stage 05\" (rafts in "
         "Stages/Stage05.template.json) "
         "holds none"},
        {"a stage that is a bare object",
         {{"Level.scene.json",
           [](json& l) {
               // The double braces make an object with one key, not a list. This stage comes from
               // no template file, so the expected text lacks the words about where its rafts are,
               // which the refusals for template stages carry.
               l["objects"][2]["children"][5] = {{"name", "Stage 06"}};
           }}},
         {},
         "Level.scene.json: objects[2].children[5]: expected a stage with at least one raft that plays (a level without rafts "
         "can "
         "never be won; a raft below an object that starts inactive never plays), but \"Stage 06\" holds none"},
        {"a stage's raft parent placed again from another stage, whose rafts never play",
         {{"Stages/Stage05.template.json",
           [](json& s) {
               // Rafts do exist below the new raft parent, but the instance of Stage07 brings a
               // root that starts inactive, so none of them plays. A count that ignored the active
               // flag would let this stage through.
               stage05Rafts(s) = {{"instance", "Stage07"}};
           }}},
         {},
         "Level.scene.json: objects[2].children[4]: expected a stage with at least one raft that plays"},
        {"a stage whose rafts all start inactive",
         {{"Stages/Stage05.template.json", [](json& s) { stage05Rafts(s)["active"] = false; }}},
         {},
         "but \"Stage 05\" (rafts in Stages/Stage05.template.json) holds none"},
        // Rafts that could never be sent: outside the raft parent, in another raft, outside the stages.
        {"a raft inside another raft",
         {{"Stages/Stage05.template.json",
           [](json& s) { stage05Rafts(s)["children"][0]["children"] = {stage05Rafts(s)["children"][1]}; }}},
         {},
         "Stages/Stage05.template.json: root.children[0].children[0].children[0]: expected no raft inside another (a docked raft "
         "takes "
         "those in it into the dock), but the raft \"Raft 2\" lies in the raft \"Raft 1\""},
        {"a raft placed inside a raft template's effect, as the random stage draws it",
         {{"Templates/Rafts/Raft6.template.json",
           [](json& r) {
               // The list held two children already, so the added raft is children[2] in the
               // refusal. The message points at the template where the nested raft is written, not
               // at a stage that places the template.
               r["root"]["children"][3]["children"].push_back({{"instance", "Raft4"}});
           }}},
         {},
         "Templates/Rafts/Raft6.template.json: root.children[3].children[2]: expected no raft inside another (a docked raft "
         "takes "
         "those in it into the dock), but the raft \"Raft4\" lies in the raft \"Raft6\""},
        {"a raft beside the raft parent",
         {{"Stages/Stage05.template.json", [](json& s) { s["root"]["children"].push_back(stage05Rafts(s)["children"][1]); }}},
         {},
         "Stages/Stage05.template.json: root.children[1]: expected the rafts of a stage under one raft parent (the level's "
         "cluster is "
         "the first raft's parent, and the others could never be sent), but in the stage \"Stage 05\" the raft \"Raft 2\" lies "
         "under "
         "\"Stage 05\", not \"Rafts\""},
        {"a raft on an interface object",
         {{"Level.scene.json",
           [](json& l) {
               // The outer braces are the list of children and the inner two pairs make one object
               // in it. With one pair fewer, the children would be an object instead of a list.
               canvas(l)["children"][0]["children"] = {{{"instance", "Raft2"}}};
           }}},
         {},
         "Level.scene.json: objects[9].children[0].children[0]: expected a raft only in a stage of the level (a child of the "
         "stage "
         "parent), where the level's rafts are, but the raft \"Raft2\" lies outside every stage"},
        {"an object tagged as a raft in play that is none",
         {{"Level.scene.json", [](json& l) { l["objects"][1]["tag"] = "Player"; }}},
         {},
         "Level.scene.json: objects[1]: expected the tag \"Player\" only on rafts (the level is won when no active object "
         "carries it), "
         "but \"Water\" carries it"},
        // Rafts that can never fill, seat or be met by a tap.
        {"a raft template without seats",
         {{"Templates/Rafts/Raft3.template.json", [](json& r) { r["root"]["children"][1]["children"] = json::array(); }}},
         {},
         "Templates/Rafts/Raft3.template.json: root.components[0].ReferenceCxPositionParent: expected the object that holds the "
         "raft's "
         "seats, with a seat at least (a raft without seats never fills, so it never sails), but the raft \"Raft3\" has no seat "
         "under \"Seats\""},
        {"a raft template whose customers have nowhere to sit",
         {{"Templates/Rafts/Raft3.template.json", [](json& r) { r["root"]["components"][0]["CxPositionParent"] = nullptr; }}},
         {},
         "Templates/Rafts/Raft3.template.json: root.components[0].CxPositionParent: expected the object that the customers who "
         "board "
         "sit under (without it they are neither queued nor seated), but the raft \"Raft3\" has none"},
        {"a raft template whose seated customers' place holds something already",
         {{"Templates/Rafts/Raft4.template.json", [](json& r) { r["root"]["components"][0]["CxPositionParent"] = "#finish"; }}},
         {},
         "Templates/Rafts/Raft4.template.json: root.components[0].CxPositionParent: expected an empty object for the customers "
         "who "
         "board to sit under (its children count as seated), but \"FinishVFX\" of the raft \"Raft4\" holds 2 already"},
        {"a customer template placed from a stage",
         {{"Templates/Customer.template.json", [](json& c) { c["root"]["instance"] = "Stage16"; }}},
         {},
         "Templates/Customer.template.json: root: expected a customer that starts active (one built inactive never joins the "
         "queue, "
         "and the level waits for it for ever), but the customer \"Customer\" starts inactive"},
        {"a customer placed in a layout of the random stage",
         {{"Level.scene.json", [](json& l) { firstLayoutSlots(l)["children"][0]["instance"] = "Customer"; }}},
         {},
         "Level.scene.json: objects[3].children[1].children[0].children[0].children[0]: expected customers only as the queue "
         "builders "
         "make them (one placed in the level scene is neither queued nor seated), but the customer \"Slot 1\" is placed here"},
        {"a customer inside a raft template",
         {{"Templates/Rafts/Raft3.template.json", [](json& r) { raftTemplateBody(r)["instance"] = "Customer"; }}},
         {},
         "Templates/Rafts/Raft3.template.json: root.children[0]: expected no customer in a raft but those who board (one placed "
         "there is "
         "neither queued nor seated), but the customer \"Body\" lies in the raft \"Raft3\""},
        {"a customer template holding a raft",
         {{"Templates/Customer.template.json",
           [](json& c) {
               // Customers are built from this template, so a raft in it would come into play
               // again with each of them, and the level is won only when no active raft is left.
               c["root"]["children"].push_back({{"instance", "Raft2"}});
           }}},
         {},
         "expected no raft in a customer (it would count as a raft in play wherever the customer goes), but the customer "
         "\"Customer\" "
         "holds the raft \"Raft2\""},
        {"a raft template without a collider",
         {{"Templates/Rafts/Raft3.template.json", [](json& r) { raftTemplateBody(r)["components"].erase(2); }}},
         {},
         "Templates/Rafts/Raft3.template.json: root.components[0]: expected a collider on the raft or an object below it (the "
         "tap's ray meets "
         "nothing else), but the raft \"Raft3\" has none"},
        {"a raft template whose collider is off the tap layers",
         {{"Templates/Rafts/Raft2.template.json", [](json& r) { raftTemplateBody(r)["layer"] = 0; }}},
         {},
         "Templates/Rafts/Raft2.template.json: root.children[0]: expected a raft's collider on a layer the taps see (Player's "
         "playerLayer), but \"Body\" of the raft \"Raft 1\" is on layer 0"},
        {"taps that see another layer than the rafts'",
         {{"Level.scene.json", [](json& l) { cameraComponent(l, "Player")["playerLayer"] = {9}; }}},
         {},
         "expected a raft's collider on a layer the taps see (Player's playerLayer), but \"Body\" of the raft"},
        // A fixed queue short of a colour leaves a raft that never sails; over, it wins with customers still waiting.
        {"a fixed queue a customer short",
         {{"Level.scene.json",
           [](json& l) { stage13Spawner(l)["customerSpawnerColorString"] = "11011 11330 10111 10100 00300 23220 30322 2222"; }}},
         {},
         "Level.scene.json: objects[2].children[12].components[0].customerSpawnerColorString: expected a fixed queue that fills "
         "its "
         "stage's seats exactly (a raft left short never sails, and the level never ends), but the fixed queue of the stage "
         "\"Stage 13\" "
         "(rafts in Stages/Stage13.template.json) does not (colour 2: 9 customer(s) for 10 seat(s))"},
        {"a fixed queue a customer over",
         {{"Level.scene.json",
           [](json& l) {
               // Each digit is one customer's colour, and the blanks only group them. Colour 2
               // comes three times in 23220, twice in 30322 and six times at the end, which makes
               // 11 customers for 10 seats. The case before this one ends in four and so has 9.
               stage13Spawner(l)["customerSpawnerColorString"] = "11011 11330 10111 10100 00300 23220 30322 222222";
           }}},
         {},
         "does not (colour 2: 11 customer(s) for 10 seat(s))"},
        // The scenes from the first must lead to a level, and a level must be able to move on.
        {"a build list without the level scene",
         {{"build.json",
           [](json& b) {
               // Boot still opens build index 2, but a list of two scenes ends at index 1. The
               // refusal is placed at scenes[1], the entry that asks for the index, and not at the
               // end of the list.
               b["scenes"] = {"Startup", "Boot"};
           }}},
         {},
         "build.json: scenes[1]: expected the build index of a scene of the list (0 to 1), but \"Boot\" opens build index 2"},
        {"a build list that opens the start-up scene for ever",
         {{"build.json",
           [](json& b) {
               // Index 2 exists again, but it is Startup once more, so the walk goes through the
               // indices 0, 1, 2 and back to 1. The names in the refusal follow that walk: it ends
               // when an index comes round a second time, not at the first repeated name.
               b["scenes"] = {"Startup", "Boot", "Startup"};
           }}},
         {},
         "Startup.scene.json: objects[0].components[0].nextSceneIndex: expected scenes that lead from the first to a level, but "
         "they "
         "go round in a circle without one (Startup, Boot, Startup, Boot)"},
        {"a start-up scene that opens itself",
         {{"Startup.scene.json", [](json& s) { s["objects"][0]["components"][0]["nextSceneIndex"] = 0; }}},
         {},
         "Startup.scene.json: objects[0].components[0].nextSceneIndex: expected scenes that lead from the first to a level, but "
         "they go "
         "round in a circle without one (Startup, Startup)"},
        {"a start-up scene that opens nothing",
         {{"Startup.scene.json", [](json& s) { s["objects"][0]["components"] = json::array(); }}},
         {},
         "build.json: scenes[0]: expected a scene that plays a level (its main camera carries a GameManager) or opens the next "
         "one, but "
         "\"Startup\" does neither, so the game would stand there"},
        {"a raft kept from the boot scene",
         {{"Boot.scene.json",
           [](json& s) {
               // Boot has one object already, so the raft becomes objects[1]. An object can be
               // kept when the next scene loads, and this raft would then count as one in play
               // although no stage of the level holds it.
               s["objects"].push_back({{"instance", "Raft2"}});
           }}},
         {},
         "Boot.scene.json: objects[1]: expected rafts, customers and the tag \"Player\" only in the level scene (an object kept "
         "from an "
         "earlier scene would count as one in play), but \"Raft2\" of the scene \"Boot\" has a Raft"},
        {"a level scene whose main camera takes no taps",
         {{"Level.scene.json",
           [](json& l) {
               {
                   json& list = camera(l)["components"];
                   for (std::size_t i = 0; i < list.size(); ++i) {
                       // The entry is found by type, so the place of Player among the camera's
                       // components does not matter. The loop reads the size anew on every pass,
                       // which keeps the index in range once the list has become shorter.
                       if (list[i]["type"] == "Player") list.erase(i);
                   }
               }
           }}},
         {},
         "Level.scene.json: objects[0]: expected the level scene's main camera to carry GameManager, DockManager, Player and "
         "CustomerSpawner (the level cannot be played without each), but \"Main Camera\" has no Player"},
        {"a win screen that is not one",
         {{"Level.scene.json", [](json& l) { cameraComponent(l, "GameManager")["ResultWonUI"] = "#levelLabel"; }}},
         {},
         "Level.scene.json: objects[0].components[1].ResultWonUI: expected a result screen holding a button that calls "
         "GameManager.ReplayScene (a level that has ended moves on only through it), but \"LevelLabel\" holds no such button"},
        {"no loss screen",
         {{"Level.scene.json", [](json& l) { cameraComponent(l, "GameManager").erase("ResultLostUI"); }}},
         {},
         "Level.scene.json: objects[0].components[1].ResultLostUI: expected a result screen holding a button that calls "
         "GameManager.ReplayScene (a level that has ended moves on only through it), but there is none"},
        {"the win screen and the loss screen one",
         {{"Level.scene.json", [](json& l) { cameraComponent(l, "GameManager")["ResultWonUI"] = "#lost"; }}},
         {},
         ""},
        {"a raft scaled to nothing",
         {{"Stages/Stage05.template.json", [](json& s) { stage05Rafts(s)["children"][2]["scale"] = 0; }}},
         {},
         "Stages/Stage05.template.json: root.children[0].children[2].scale: expected a scale of at least 0.001 either way on "
         "every axis "
         "(a raft scaled to nothing can never be tapped), but the raft has [0, 0, 0]"},
        {"a raft template flat on one axis",
         {{"Templates/Rafts/Raft3.template.json",
           [](json& r) {
               // Each axis is measured by itself: the two axes at 1 do not make up for the one at
               // 0, which is below the limit of 0.001.
               r["root"]["scale"] = {1, 0, 1};
           }}},
         {},
         "Templates/Rafts/Raft3.template.json: root.scale: expected a scale of at least 0.001 either way on every axis "
         "(a raft scaled to nothing can never be tapped), but the raft has [1, 0, 1]"},
        {"a raft parent scaled to nothing",
         {{"Stages/Stage05.template.json",
           [](json& s) {
               // The rafts keep their own scale here, but scales multiply down the hierarchy, so a
               // parent at 0.0001 on x flattens all the rafts below it. The check therefore looks
               // above the raft as well, and the refusal names both the parent and a raft it
               // affects.
               stage05Rafts(s)["scale"] = {0.0001, 1, 1};
           }}},
         {},
         "Stages/Stage05.template.json: root.children[0].scale: expected a scale of at least 0.001 either way on every axis "
         "(a raft scaled to nothing can never be tapped), but \"Rafts\", above the raft \"Raft 1\", has [0.0001, 1, 1]"},
        {"rafts mirrored and small, but there",
         {{"Stages/Stage05.template.json",
           [](json& s) {
               // The size of a scale counts and not its sign: -0.5 is 0.5 away from 0, and 0.002
               // is just over the limit of 0.001. A raft that is mirrored or thin can still be
               // tapped, so this loads.
               stage05Rafts(s)["scale"] = {-0.5, 0.002, 1};
           }}},
         {},
         ""},
        {"other objects may start at scale 0", {{"Level.scene.json", [](json& l) { l["objects"][5]["scale"] = 0; }}}, {}, ""},
        {"a camera with no field of view",
         {{"Level.scene.json", [](json& l) { camera(l)["components"][0]["fieldOfView"] = 0; }}},
         {},
         "Level.scene.json: objects[0].components[0].fieldOfView: expected a perspective camera's field of view between 0 and "
         "180 degrees"},
        {"a camera whose near plane lies beyond its far one",
         {{"Level.scene.json", [](json& l) { cameraComponent(l, "Camera")["nearClipPlane"] = 150; }}},
         {},
         "Level.scene.json: objects[0].components[0].nearClipPlane: expected a near clip plane nearer than the far one (nothing "
         "lies "
         "between them, so the camera sees nothing), but the near one is at 150 and the far one at 100"},
        {"a camera whose near plane is at the eye",
         {{"Level.scene.json", [](json& l) { cameraComponent(l, "Camera")["nearClipPlane"] = 0; }}},
         {},
         "Level.scene.json: objects[0].components[0].nearClipPlane: expected a perspective camera's near clip plane in front of "
         "it (above 0), not 0"},
        {"a random stage with no raft templates",
         {{"Level.scene.json", [](json& l) { randomSpawner(l)["ReferenceRaft"] = json::array(); }}},
         {},
         "Level.scene.json: objects[3].components[0].ReferenceRaft: expected at least one raft template for the random stage to "
         "draw"},
        {"a random stage with no layouts",
         {{"Level.scene.json", [](json& l) { randomSpawner(l)["SpawnerReferenceTransforms"] = json::array(); }}},
         {},
         "Level.scene.json: objects[3].components[0].SpawnerReferenceTransforms: expected at least one layout for the random "
         "stage to draw"},
        {"a layout without slots",
         {{"Level.scene.json", [](json& l) { firstLayoutSlots(l)["children"] = json::array(); }}},
         {},
         "Level.scene.json: objects[3].children[1].children[0].children[0]: expected at least one slot under the layout \"Layout "
         "01\""},
        {"a layout without its slot parent",
         {{"Level.scene.json", [](json& l) { l["objects"][3]["children"][1]["children"][1].erase("children"); }}},
         {},
         "Level.scene.json: objects[3].children[1].children[1]: expected a layout whose first child holds its slots, but the "
         "layout "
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
        {"a layout of 10000 slots",
         {{"Level.scene.json", [](json& l) { firstLayoutSlots(l)["children"] = slots(10000); }}},
         {},
         ""},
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
         "Level.scene.json: objects[11].children[0].components[0].RaftTemplates: expected at least one raft template for the "
         "stress stage to draw"},
        {"a stress stage of rafts too small to tap",
         {{"Level.scene.json", [](json& l) { firstStressStage(l)["raftScale"] = 0.0001; }}},
         {},
         "Level.scene.json: objects[11].children[0].components[0].raftScale: expected a scale of at least 0.001"},
        {"a layout of 10001 slots",
         {{"Level.scene.json", [](json& l) { firstLayoutSlots(l)["children"] = slots(10001); }}},
         {},
         "Level.scene.json: objects[3].children[1].children[0].children[0]: expected at most 10000 slots under the layout "
         "\"Layout 01\", "
         "but it has 10001"},
    };
    // One registry serves all the cases. It has to be filled before the first load, as the scenes
    // name their components by type, and it stands outside the loop so that it outlives each
    // library built on it.
    engine::ComponentRegistry registry;
    raftline::registerAllComponents(registry);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new library for each case keeps the scenes of one case out of the next. It also gives
        // the empty build order after a refusal its meaning: this load listed nothing.
        engine::SceneLibrary library(registry);
        std::string error;
        std::vector<std::string> warnings;
        // The result says whether the data was accepted, and error holds the reason if it was not.
        // Warnings come back in a list of their own, so data that loads with something to report
        // can be told from data that simply loads.
        const bool loaded = library.load(shippedWith(c.edits, c.added), error, &warnings);
        if (*c.refusal == '\0') {
            EXPECT_TRUE(loaded) << error;
            // Calling front on an empty list would be undefined, but the text after the check is
            // evaluated only when the check fails, and then the list holds at least one warning.
            EXPECT_TRUE(warnings.empty()) << warnings.front();
        } else {
            EXPECT_FALSE(loaded);
            // The text may stand anywhere in the message, so a case can give just the part that
            // concerns it, such as the words from "but the dock" onward, when other cases already
            // hold the full sentence.
            EXPECT_NE(error.find(c.refusal), std::string::npos) << error;
            EXPECT_EQ(error.find('\n'), std::string::npos) << "one message, one line";
            // A refused load must list no scene, or a caller that went on regardless could open
            // part of a broken build.
            EXPECT_TRUE(library.buildOrder().empty());
        }
    }
}

// Takes a broken dock list through the game's own start: the files are written to a folder,
// GameApp is pointed at it by scenesDir, and init has to fail with the loader's message. The table
// of cases hands its files straight to the library, so the way from disk through the app is
// covered here.
TEST(LevelData, TheGameDoesNotStartIntoALevelItsDataWouldBreak) {
    namespace fs = std::filesystem;
    const testing_support::TempFolder temp("level-data");
    const fs::path& folder = temp.path();
    for (const engine::DataFile& f :
         shippedWith({{"Level.scene.json", [](json& l) { dockManager(l)["Docks"] = json::array(); }}})) {
        // The paths contain folders such as Stages and Templates, which an output stream does not
        // create. Without this call the files in them would not be written, and the game would
        // fail for another reason than its docks.
        fs::create_directories((folder / f.path).parent_path());
        // The stream is a temporary that closes at the end of the statement, so each file is
        // complete before the game reads the folder. Binary mode writes the text byte for byte,
        // without changing line ends.
        std::ofstream(folder / f.path, std::ios::binary) << f.text;
    }
    engine::MemoryPlatform platform;
    raftline::Options options;
    options.headless = true;
    options.scenesDir = folder.string();
    raftline::GameApp app(options, platform);
    std::string error;
    EXPECT_FALSE(app.init(error));
    EXPECT_NE(error.find("Level.scene.json: objects[0].components[2].Docks: expected at least 3 docks"), std::string::npos)
        << error;
    EXPECT_EQ(app.world().sceneCount(), 0) << "no scene is listed, so none can load";
    fs::remove_all(folder);
}

// A colour string that does not fill its stage's seats is refused, whichever
// colour is short or over; colours that board each other count as one.
TEST(LevelData, AFixedQueueThatDoesNotFillItsSeatsIsRefused) {
    // Each case is one Raft2, which has two seats, and a queue string with one digit per customer.
    // So "0" is a customer short and "000" a customer over.
    struct Case {
        const char* colors;
        int raftColor;
        const char* refusal;  // "" when the data loads
    };
    // The case "01" has two customers for two seats, so comparing the totals would accept it.
    // Counted by colour, colour 0 has one customer for two seats and colour 1 has one customer and
    // no seat, and one message lists both.
    const Case cases[] = {
        {"0", 0, "(colour 0: 1 customer(s) for 2 seat(s))"},
        {"000", 0, "(colour 0: 3 customer(s) for 2 seat(s))"},
        {"01", 0, "(colour 0: 1 customer(s) for 2 seat(s); colour 1: 1 customer(s) for 0 seat(s))"},
        {"00", 0, ""},
        {"44", 7, ""},  // colours 4 and 7 board each other
    };
    engine::ComponentRegistry registry;
    raftline::registerAllComponents(registry);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.colors);
        // The build is put together from the piece templates, a build list of one scene and that
        // scene, written for the case. The name in build.json has to match the file name before
        // .scene.json, as with the shipped scenes.
        std::vector<engine::DataFile> files = testing_support::builtInPieceTemplates();
        files.push_back({"build.json", R"({"scenes": ["Harbour"]})"});
        files.push_back({"Harbour.scene.json", Harbour::sceneJson({{"Raft2", c.raftColor, {0, 0, 9}}}, c.colors, "", 5)});
        engine::SceneLibrary library(registry);
        std::string error;
        std::vector<std::string> warnings;
        const bool loaded = library.load(files, error, &warnings);
        // This holds for the refused cases too: a queue that does not fit its seats is an error
        // and is not reported a second time as a warning.
        EXPECT_TRUE(warnings.empty());
        if (*c.refusal == '\0') {
            EXPECT_TRUE(loaded) << error;
        } else {
            EXPECT_FALSE(loaded);
            // This part is the same for every refused case and ties the refusal to the spawner's
            // field. The counts differ from case to case and are looked for separately.
            EXPECT_NE(
                error.find("Harbour.scene.json: objects[1].components[0].customerSpawnerColorString: expected a fixed queue that "
                           "fills its stage's seats exactly (a raft left short never sails, and the level never ends), but the "
                           "fixed queue of the stage \"Stage\" does not "),
                std::string::npos)
                << error;
            EXPECT_NE(error.find(c.refusal), std::string::npos) << error;
        }
    }
}

// What the data cannot show the game checks as the level's taps open: every
// raft within a tap's reach (on the screen, clear of the interface, the tap's
// ray meeting it once the rafts above it have gone). A level that fails is
// refused with one line, logged, and the game stops on it.
TEST(LevelData, ALevelWithARaftNoTapCanReachIsRefusedAsItsTapsOpen) {
    // Wraps an edit of Stage 03's first raft in the form that shippedWith takes. The inner
    // function keeps its own copy of the edit, because the result is stored in the table and used
    // after the argument given here is gone.
    const auto raft1 = [](const std::function<void(json&)>& edit) {
        return Edits{{"Stages/Stage03.template.json", [edit](json& s) { edit(s["root"]["children"][0]["children"][0]); }}};
    };
    struct Case {
        const char* what;
        Edits edits;
        const char* reason;  // "" when the level plays
    };
    const std::string offScreen = "outside the 540x960 screen";
    const Case cases[] = {
        {"the shipped level", {}, ""},
        {"a raft far away across", raft1([](json& r) {
             // A float reaches about 3.4e38, so this position is still a finite number. The raft
             // can be placed, and what it is refused for is where it appears.
             r["position"] = {1e38, 0, 8};
         }),
         "outside the 540x960 screen"},
        {"a raft near the float's limit, whose box no float can measure", raft1([](json& r) {
             // The number fits a float, but sums and products with it may not: twice 3e38 is 6e38,
             // past the limit of about 3.4e38. The expected text is only the end of the sentence
             // common to all these refusals, so the case asks for a refusal and leaves the reason
             // open.
             r["position"] = {0, 0, 3e38};
         }),
         "cannot be: "},
        {"a raft far away ahead", raft1([](json& r) {
             r["position"] = {0, 0, 1e6};
         }),
         "outside the 540x960 screen"},
        {"a raft far below", raft1([](json& r) {
             r["position"] = {0, -1e6, 8};
         }),
         "outside the 540x960 screen"},
        {"a raft behind the camera", raft1([](json& r) {
             // A point behind a perspective camera has no true place on the screen: dividing by
             // its negative depth would mirror it, perhaps back into view. Such a raft is
             // therefore refused with a reason of its own and not measured against the screen's
             // edges.
             r["position"] = {0, 40, -60};
         }),
         "it lies behind the camera"},
        {"a raft out of the camera's view", raft1([](json& r) {
             // An ordinary number, only too far to the side, shows that the check does not depend
             // on extreme positions like those in the cases before.
             r["position"] = {12, 0, 8};
         }),
         "outside the 540x960 screen"},
        {"a collider over the stage that no tap gets past",
         {{"Stages/Stage03.template.json",
           [](json& s) {
               // A flat box, 20 by 0.2 by 20 at height 3, on the layer of the rafts' colliders, so
               // a tap's ray from above meets it first. Rafts that lie over others are allowed
               // for, since they leave in play; the lid is no raft and stays.
               s["root"]["children"].push_back({{"name", "Lid"},
                                                {"layer", 8},
                                                {"position", {0, 3, 8}},
                                                {"components", {{{"type", "BoxCollider"}, {"size", {20, 0.2, 20}}}}}});
           }}},
         "a tap's ray there meets \"Lid\", which is no raft, first"},
        {"the interface over the stage",
         {{"Level.scene.json",
           [](json& l) {
               // Anchors from 0, 0 to 1, 1 stretch the image over the whole canvas. At an alpha of
               // 0.1 the rafts can still be seen through it, but the image takes the tap however
               // faint it is.
               canvas(l)["children"].push_back({{"name", "Fog"},
                                                {"components",
                                                 {{{"type", "RectTransform"}, {"anchorMin", {0, 0}}, {"anchorMax", {1, 1}}},
                                                  {{"type", "Image"}, {"color", {1, 1, 1, 0.1}}}}}});
           }}},
         "the interface's \"Fog\" lies over it, and takes the tap"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Made before the app, so that lines logged at the start are counted along with those
        // logged in play.
        engine::ScopedLogCapture log;
        engine::MemoryPlatform platform;
        raftline::Options options;
        options.headless = true;
        options.level = 3;
        options.seed = 1;
        raftline::GameApp app(options, platform);
        // The edited files have to be handed over before init, which loads the scenes.
        app.setSceneFiles(shippedWith(c.edits));
        std::string error;
        // The loader accepts all of these cases, since the files alone do not tell where a raft
        // ends up on the screen. A failure here would mean that a case was refused too early and
        // never reached the check it is for.
        ASSERT_TRUE(app.init(error)) << error;
        // The check runs when the taps open, so the level has to play for a while first. A refusal
        // finishes the app and ends the loop early; 600 frames is the bound for a level that plays
        // on.
        for (int frame = 0; frame < 600 && !app.finished(); ++frame) app.frame(raftline::GameApp::kFixedStep);
        if (*c.reason == '\0') {
            EXPECT_FALSE(app.refusal()) << *app.refusal();
            EXPECT_FALSE(app.finished());
            continue;
        }
        // This one ends the test on failure, because the checks after it read the text of the
        // refusal.
        ASSERT_TRUE(app.refusal());
        EXPECT_TRUE(app.finished());
        // Searching backwards from position 0 can match only at the very start, so a result of 0
        // means that the refusal begins with this text. It names the level, the raft and the
        // stage, and the reason follows the colon.
        EXPECT_EQ(
            app.refusal()->rfind("level 3: expected every raft within a tap's reach once the rafts above it have gone, but the "
                                 "raft \"Raft 1\" of the stage \"Stage 03\" cannot be: ",
                                 0),
            0u)
            << *app.refusal();
        EXPECT_NE(app.refusal()->find(c.reason), std::string::npos) << *app.refusal();
        EXPECT_EQ(log.count(), 1) << log.text();
        // The logged line is the refusal and a newline, so the log and refusal() give the same
        // account of why the game stopped.
        EXPECT_EQ(log.text(), *app.refusal() + "\n");
    }
}

// The settings panel, opened in the frame the intro ends, lies over every raft
// while it is open: the level is checked once a finger can tap it, when the
// panel has closed, and is not refused for it (a chaos run tapped the gear in
// the very frame the taps opened).
TEST(LevelData, TheReachOfALevelIsCheckedOnceNoPanelHoldsItStill) {
    // The taps count as open once the Player component on the main camera is active and enabled,
    // which happens at the end of the intro.
    const auto tapsOpen = [](testing_support::GameRun& run) {
        return run.world().mainCameraObject()->getComponent<raftline::Player>()->isActiveAndEnabled();
    };
    // Measured in a first game that only watches. The second game is built with the same level and
    // defaults and is expected to match it frame for frame; the checks after the click would show
    // it if the two had drifted apart.
    std::int64_t opening = 0;  // the frame the intro's last call opens the taps in
    {
        testing_support::GameRun run(3);
        run.untilLevelLoaded();
        ASSERT_TRUE(run.runUntil([&] { return tapsOpen(run); }, 10.0));
        opening = run.world().frameCount();
    }
    // Starts when the first game is already gone, so the count at the end covers the second game
    // alone.
    engine::ScopedLogCapture log;
    testing_support::GameRun run(3);
    run.untilLevelLoaded();
    // The press a frame before, the release (which clicks) in that frame.
    while (run.world().frameCount() < opening - 2) run.step();
    engine::GameObject* gear = testing_support::findNamed(run.world(), "SettingsButton");
    ASSERT_NE(gear, nullptr);
    // If the taps open in frame 300, the loop above stops at 298, the step after this press makes
    // it 299 and the step after the release 300. The release is what clicks, so the panel opens in
    // the very frame that opens the taps.
    run.world().input().pushPointerDown(testing_support::screenCentreOf(*gear));
    run.step();
    run.world().input().pushPointerUp(testing_support::screenCentreOf(*gear));
    run.step();
    // This check and the two after it hold the setup: the right frame, the panel open and the taps
    // open. If one of them failed, the rest could pass without having tried the case, so each ends
    // the test.
    ASSERT_EQ(run.world().frameCount(), opening);
    ASSERT_TRUE(run.world().paused()) << "the panel opened";
    ASSERT_TRUE(tapsOpen(run)) << "in the frame the taps opened";
    // For this second the panel lies over the rafts. A check made now would find the interface in
    // the way and refuse the level, as it does in the case with the fog.
    run.runFor(1.0);
    EXPECT_FALSE(run.app().refusal()) << *run.app().refusal();
    // With the panel closed nothing lies over the rafts any more, so the check that was put off
    // can run in the second that follows, and the shipped level has to pass it.
    run.world().findFirstActiveInScene<raftline::SettingsPanel>()->Close();
    run.runFor(1.0);
    EXPECT_FALSE(run.app().refusal()) << *run.app().refusal();
    // A refusal is logged as well as kept by the app, so an empty log confirms from the other side
    // that none was made at any point of this run.
    EXPECT_EQ(log.count(), 0) << log.text();
}

// SceneLibraryTest.cpp: building scenes and templates from data, and refusing bad files.
#include "engine/core/Log.h"
#include "engine/world/RunningWorld.h"
#include "engine/render/ParticleEffect.h"
#include "engine/render/RenderComponents.h"
#include "engine/render/Renderer.h"
#include "engine/scene/EventBinding.h"
#include "engine/scene/PlacedComponent.h"
#include "engine/scene/SceneDataReport.h"
#include "engine/scene/SceneLibrary.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/UiComponents.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <fstream>

#include <unistd.h>

namespace {

// Holds no data; it is there so that a field can refer to a component of a given type.
struct Seat : engine::Component {};

// Has a field for each kind of value the tests write in data: numbers, a flag, text, a vector, a
// colour, a layer mask, references, a list, a template and a map. The defaults matter as well,
// since a field the data leaves out keeps the value given here.
struct Boat : engine::Component {
    std::int32_t seats = 0;
    float speed = 0.0f;
    bool fast = false;
    std::string label;
    engine::Vec3 heading{0.0f};
    engine::Color paint;
    engine::LayerMask mask;
    engine::GameObject* seatParent = nullptr;
    // The data names an object by its id and the loader looks up the Seat on it. An object that
    // exists but carries no Seat is refused, not read as null.
    Seat* firstSeat = nullptr;
    // A null inside this list is refused, so code that walks a loaded crew finds no gaps.
    std::vector<engine::GameObject*> crew;
    const engine::Template* spare = nullptr;
    // An override adds its keys to those of the template; it does not replace the whole map.
    std::map<std::string, float> floats;
    int calls = 0;
    std::string lastText;
    void Ring() { ++calls; }
    // Receives the text passed to the binding's invoke, and stores it so that a test can see the
    // call arrived.
    void Name(const std::string& text) { lastText = text; }
};

struct Bell : engine::Component {
    engine::EventBinding onRing;
};

engine::ComponentRegistry makeRegistry() {
    // The strings are what the data files write; a member that is not listed here cannot be set
    // from data and is reported as an unknown field. Only the listed methods can be bound to an
    // event.
    engine::ComponentRegistry r;
    r.add<Seat>("Seat");
    r.add<Boat>("Boat")
        .field("seats", &Boat::seats)
        .field("speed", &Boat::speed)
        .field("fast", &Boat::fast)
        .field("label", &Boat::label)
        .field("heading", &Boat::heading)
        .field("paint", &Boat::paint)
        .field("mask", &Boat::mask)
        .field("seatParent", &Boat::seatParent)
        .field("firstSeat", &Boat::firstSeat)
        .field("crew", &Boat::crew)
        .field("spare", &Boat::spare)
        .field("floats", &Boat::floats)
        .method("Ring", &Boat::Ring)
        .method("Name", &Boat::Name);
    r.add<Bell>("Bell").field("onRing", &Bell::onRing);
    // Needed by the rows below that use Camera, ParticleEffect and SpriteRenderer. The user
    // interface types are not included; the tests that use Image add them first.
    engine::registerRenderComponents(r);
    return r;
}

// The boat's fields refer to ids that appear further down in the text, so references can be
// resolved only when the whole tree is known. Speed, label and the like are left out, which lets a
// test tell overridden values from the template's own.
const char* kBoatTemplate = R"({"template": "Boat", "root": {
    "name": "Boat", "id": "root", "tag": "Player", "layer": 8,
    "components": [{"type": "Boat", "seats": 2, "seatParent": "#seats", "firstSeat": "#s0",
                    "crew": ["#s0", "#s1"], "floats": {"_OutlineScale": 1.0}}],
    "children": [{"name": "Seats", "id": "seats", "children": [
        {"name": "S0", "id": "s0", "components": [{"type": "Seat"}]},
        {"name": "S1", "id": "s1", "position": [1, 0, 0], "components": [{"type": "Seat"}]}]}]}})";

// Names a scene, so a load that uses this list must also bring a Harbour scene file, or it is
// refused for the missing scene.
const char* kBuild = R"({"scenes": ["Harbour"]})";

// The library is built from the registry and therefore stands after it. The world comes later
// still and is destroyed before both, so its objects go before the templates they were made from.
struct Fixture {
    engine::ComponentRegistry registry = makeRegistry();
    engine::SceneLibrary library{registry};
    engine::RunningWorld world;
    std::string error;

    // May be called again on the same library; several tests load good data first and bad data
    // after it, to see what the second load leaves behind.
    bool load(std::vector<engine::DataFile> files) { return library.load(files, error); }
};

}  // namespace

TEST(SceneLibrary, InstancesGetTheirOwnTreeAndOverrides) {
    Fixture f;
    // The first instance overrides as much as it can and the second almost nothing. Comparing them
    // shows that overrides stay with the instance they were written for.
    ASSERT_TRUE(f.load({{"build.json", kBuild},
                        {"Boat.template.json", kBoatTemplate},
                        {"Harbour.scene.json", R"({"scene": "Harbour", "objects": [
        {"name": "Cluster", "id": "cluster", "children": [
            {"instance": "Boat", "name": "Red", "position": [0, 1, 2], "rotation": [0, 90, 0], "scale": 2,
             "components": [{"type": "Boat", "paint": [1, 0, 0], "speed": 2.5, "label": "red", "fast": true,
                             "heading": [0, 0, 1], "mask": [0, 8], "spare": "Boat", "floats": {"_Extra": 3}}]},
            {"instance": "Boat", "active": false, "children": [{"name": "Flag", "id": "flag"}]}]}]})"}}))
        << f.error;
    // The library only describes the scenes. Objects come into being when the world, given this
    // list, loads one by its index.
    f.world.setSceneList(f.library.sceneList());
    ASSERT_TRUE(f.world.loadSceneNow(0));

    engine::GameObject* cluster = f.world.activeScene()->root(0);
    ASSERT_EQ(cluster->childCount(), 2);
    engine::GameObject& red = *cluster->child(0);
    engine::GameObject& other = *cluster->child(1);
    EXPECT_EQ(red.name(), "Red");
    // Without a name of its own the instance takes the one of the template's root.
    EXPECT_EQ(other.name(), "Boat");
    EXPECT_EQ(red.tag(), "Player");
    EXPECT_EQ(red.layer(), 8);
    EXPECT_FALSE(other.activeSelf());
    // A single number for the scale is used for all three axes.
    EXPECT_EQ(red.transform().localScale(), engine::Vec3(2.0f));

    const Boat& redBoat = *red.getComponent<Boat>();
    const Boat& otherBoat = *other.getComponent<Boat>();
    EXPECT_EQ(red.componentCount(), 1);  // overridden, not added
    EXPECT_EQ(redBoat.paint, (engine::Color{1, 0, 0, 1}));
    EXPECT_EQ(redBoat.seats, 2);  // kept from the template
    EXPECT_FLOAT_EQ(redBoat.speed, 2.5f);
    EXPECT_TRUE(redBoat.fast);
    EXPECT_EQ(redBoat.label, "red");
    // The mask is written as a list of layer numbers, [0, 8], so it must hold 8 and not 2, a
    // number nobody listed.
    EXPECT_TRUE(redBoat.mask.contains(8));
    EXPECT_FALSE(redBoat.mask.contains(2));
    // A template field points at the library's own template and makes no object.
    EXPECT_EQ(redBoat.spare, f.library.findTemplate("Boat"));
    // The outline value comes from the template and the extra one from the instance; both in one
    // map show that the two were merged.
    EXPECT_EQ(redBoat.floats.at("_OutlineScale"), 1.0f);
    EXPECT_EQ(redBoat.floats.at("_Extra"), 3.0f);
    // References inside a template point inside each instance's own tree.
    EXPECT_EQ(redBoat.seatParent, red.child(0));
    EXPECT_EQ(otherBoat.seatParent, other.child(0));
    // The id "s0" leads to an object, and the field receives the Seat component on it.
    EXPECT_EQ(redBoat.firstSeat, red.child(0)->child(0)->getComponent<Seat>());
    ASSERT_EQ(redBoat.crew.size(), 2u);
    EXPECT_EQ(redBoat.crew[1], red.child(0)->child(1));
    // Children given to an instance come after the template's.
    EXPECT_EQ(other.child(1)->name(), "Flag");
}

TEST(SceneLibrary, RuntimeInstancesAwakeAtOnceUnderTheirParent) {
    Fixture f;
    // No scene is listed: templates can be loaded and placed without one.
    ASSERT_TRUE(f.load({{"build.json", R"({"scenes": []})"}, {"Boat.template.json", kBoatTemplate}})) << f.error;
    engine::GameObject& parent = f.world.createObject("Queue");
    parent.transform().setLocalPosition({10, 0, 0});
    // Both calls go below one parent, so the second boat is its child number 1 and each must get
    // references into its own tree, although they share a template.
    engine::GameObject& a = f.world.instantiate(*f.library.findTemplate("Boat"), &parent);
    engine::GameObject& b = f.world.instantiate(*f.library.findTemplate("Boat"), &parent);
    EXPECT_EQ(a.parent(), &parent);
    EXPECT_EQ(b.siblingIndex(), 1);
    // The second seat lies 1 along x inside the boat, and the boat lies at its parent's origin,
    // which is at 10; together they make 11.
    EXPECT_EQ(a.child(0)->child(1)->transform().position(), engine::Vec3(11, 0, 0));
    EXPECT_NE(a.getComponent<Boat>()->seatParent, b.getComponent<Boat>()->seatParent);
    // No frame has run. The tag must be found as soon as the instance is made.
    EXPECT_TRUE(f.world.anyActiveWithTag("Player"));
}

TEST(SceneLibrary, BoundActionsCallTheirMethod) {
    Fixture f;
    ASSERT_TRUE(f.load({{"build.json", kBuild}, {"Harbour.scene.json", R"({"scene": "Harbour", "objects": [
        {"name": "Boat", "id": "boat", "components": [{"type": "Boat"}]},
        {"name": "Bell", "components": [{"type": "Bell", "onRing": {"target": "#boat", "call": "Boat.Name"}}]}]})"}}))
        << f.error;
    f.world.setSceneList(f.library.sceneList());
    ASSERT_TRUE(f.world.loadSceneNow(0));
    // The bell's data names the boat by its id and the method by type and name. The binding was
    // resolved during the load, so the call below needs no further set-up.
    const Bell& bell = *f.world.activeScene()->root(1)->getComponent<Bell>();
    EXPECT_TRUE(bell.onRing.invoke("twelve"));
    EXPECT_EQ(f.world.activeScene()->root(0)->getComponent<Boat>()->lastText, "twelve");
    // A target that has lost its component is a quiet no-op, not a crash.
    engine::GameObject& boat = *f.world.activeScene()->root(0);
    // Only the component goes; the object that the binding was aimed at is still there. The
    // binding therefore has to notice the missing component itself and answer false.
    boat.removeComponent(*boat.getComponent<Boat>());
    EXPECT_FALSE(bell.onRing.invoke("again"));
}

namespace {

// An object whose children nest `depth` levels down.
std::string nested(int depth) {
    std::string text;
    for (int i = 0; i < depth; ++i) text += R"({"name": "N", "children": [)";
    text += R"({"name": "Leaf"})";
    for (int i = 0; i < depth; ++i) text += "]}";
    return text;
}

// Templates T0..Tn-1, each holding two instances of the next: 2^n objects from a few kilobytes.
std::vector<engine::DataFile> doubling(int count) {
    std::vector<engine::DataFile> files;
    for (int i = 0; i < count; ++i) {
        // The last template has no children, which ends the series; naming one more would be
        // refused as a missing template before the count mattered.
        const std::string next = i + 1 < count ? R"(, "children": [{"instance": "T)" + std::to_string(i + 1) +
                                                     R"("}, {"instance": "T)" + std::to_string(i + 1) + R"("}])"
                                               : "";
        files.push_back({"T" + std::to_string(i) + ".template.json",
                         R"({"template": "T)" + std::to_string(i) + R"(", "root": {"name": "N")" + next + "}}"});
    }
    // The scene itself places a single object, so the size comes wholly from the templates.
    files.push_back({"Harbour.scene.json", R"({"scene": "Harbour", "objects": [{"instance": "T0"}]})"});
    return files;
}

// Templates placed one inside the next, `count` deep.
std::vector<engine::DataFile> chain(int count) {
    std::vector<engine::DataFile> files;
    for (int i = 0; i < count; ++i) {
        const std::string next = i + 1 < count ? R"(, "children": [{"instance": "C)" + std::to_string(i + 1) + R"("}])" : "";
        files.push_back({"C" + std::to_string(i) + ".template.json",
                         R"({"template": "C)" + std::to_string(i) + R"(", "root": {"name": "N")" + next + "}}"});
    }
    files.push_back({"Harbour.scene.json", R"({"scene": "Harbour", "objects": [{"instance": "C0"}]})"});
    return files;
}

}  // namespace

TEST(SceneLibrary, RefusesBadFilesWithOneMessageNamingFilePathAndExpectation) {
    struct Case {
        const char* what;
        // Added to a build list and a sound Boat template, so a row gives only what is wrong and
        // whatever that needs.
        std::vector<engine::DataFile> extra;
        // A row that gives only the middle of the message leaves the rest open, such as the file
        // name in front or the found value behind.
        const char* message;  // the whole message must contain this
    };
    // Takes the text of the objects array and wraps a scene around it, so that paths in the
    // messages begin at objects[0].
    auto scene = [](const std::string& objects) {
        return engine::DataFile{"Harbour.scene.json", R"({"scene": "Harbour", "objects": )" + objects + "}"};
    };
    // Built from the library's own constant so that the text follows the limit. The rows keep a
    // pointer into this string, so it must be declared before them and live as long.
    const std::string tooManyObjects = "expected at most " + std::to_string(engine::SceneLibrary::kMaxObjects) +
                                       " objects once its templates are placed";
    // Some numbers here are exact. The layer 4294967304 is 2^32 + 8 and would become a valid 8 if
    // it were cut to 32 bits before the range check. Column 288 is where the 257th level opens:
    // the outer brace is the first, the objects array at column 33 the second, and 33 + 255 = 288.
    // The value 1e999 is too large even for a double, so the JSON parser itself refuses it, with
    // no path to a field.
    const Case cases[] = {
        {"syntax error",
         {{"Harbour.scene.json", "{\"scene\": \"Harbour\",\n \"objects\": [}"}},
         "Harbour.scene.json: line 2, column 14: expected valid JSON"},
        {"unknown component",
         {scene(R"([{"name": "A", "components": [{"type": "Sail"}]}])")},
         "Harbour.scene.json: objects[0].components[0].type: expected a known component type, but there is no component "
         "\"Sail\""},
        {"unknown field",
         {scene(R"([{"name": "A", "components": [{"type": "Boat", "sails": 2}]}])")},
         "Harbour.scene.json: objects[0].components[0].sails: expected a field of Boat"},
        {"wrong type",
         {scene(R"([{"name": "A", "components": [{"type": "Boat", "seats": "two"}]}])")},
         "Harbour.scene.json: objects[0].components[0].seats: expected a whole number (32-bit), found a text"},
        {"number out of range",
         {scene(R"([{"name": "A", "components": [{"type": "Boat", "seats": 3000000000}]}])")},
         "objects[0].components[0].seats: expected a whole number (32-bit)"},
        {"reference that leads nowhere",
         {scene(R"([{"name": "A", "components": [{"type": "Boat", "crew": ["#a", "#ghost"]}], "id": "a"}])")},
         "Harbour.scene.json: objects[0].components[0].crew[1]: expected a reference to an object of this file, but no object "
         "has the id \"ghost\""},
        {"reference to an object without the component",
         {scene(R"([{"name": "A", "id": "a", "components": [{"type": "Boat", "firstSeat": "#a"}]}])")},
         "objects[0].components[0].firstSeat: expected a reference to an object that carries the right kind of component"},
        {"missing template",
         {scene(R"([{"instance": "Ferry"}])")},
         "Harbour.scene.json: objects[0].instance: expected the name of a template, but there is no template \"Ferry\""},
        {"template field naming a missing template",
         {scene(R"([{"name": "A", "components": [{"type": "Boat", "spare": "Ferry"}]}])")},
         "objects[0].components[0].spare: expected the name of a template, but there is no template \"Ferry\""},
        {"unknown object key",
         {scene(R"([{"name": "A", "colour": 3}])")},
         "Harbour.scene.json: objects[0].colour: expected one of name"},
        {"object without a name", {scene(R"([{"children": []}])")}, "Harbour.scene.json: objects[0]: expected a \"name\""},
        {"bad layer", {scene(R"([{"name": "A", "layer": 40}])")}, "objects[0].layer: expected a layer number from 0 to 31"},
        {"bad position",
         {scene(R"([{"name": "A", "position": [1, 2]}])")},
         "objects[0].position: expected an array of 3 numbers (finite, at most 3.4e38 either way), found an array of 2 values"},
        // A fault inside an array names its element and what that was.
        {"a word among a position's numbers",
         {scene(R"([{"name": "A", "position": [1, "two", 3]}])")},
         "objects[0].position[1]: expected a number (in an array of 3 numbers (finite, at most 3.4e38 either way)), found a "
         "text"},
        {"a scale's number past what a float holds",
         {scene(R"([{"name": "A", "scale": [1, 1, 3.5e38]}])")},
         "objects[0].scale[2]: expected a number (in an array of 3 numbers, or one number (finite, at most 3.4e38 either way)), "
         "found 3.5e+38"},
        {"a vector field's element of the wrong type",
         {scene(R"([{"name": "A", "components": [{"type": "Boat", "heading": [0, [1], 0]}]}])")},
         "objects[0].components[0].heading[1]: expected a number (in an array of 3 numbers (finite, at most 3.4e38 either way)), "
         "found an array of 1 value"},
        {"a mask's layer past 31",
         {scene(R"([{"name": "A", "components": [{"type": "Boat", "mask": [8, 40]}]}])")},
         "objects[0].components[0].mask[1]: expected a layer number from 0 to 31 (in an array of layer numbers 0 to 31), found "
         "40"},
        {"a reference list's element of the wrong type",
         {scene(R"([{"name": "A", "id": "a", "components": [{"type": "Boat", "crew": ["#a", 7]}]}])")},
         "objects[0].components[0].crew[1]: expected a reference such as \"#id\" to an object of this file, or null, found 7"},
        {"duplicate id",
         {scene(R"([{"name": "A", "id": "x"}, {"name": "B", "id": "x"}])")},
         "objects[1].id: expected an id used once"},
        {"bound method that does not exist",
         {scene(
             R"([{"name": "A", "id": "a", "components": [{"type": "Boat"}, {"type": "Bell", "onRing": {"target": "#a", "call": "Boat.Sink"}}]}])")},
         "objects[0].components[1].onRing.call: expected a method that controls may call, but Boat has no method Sink"},
        {"template that contains itself",
         {{"Loop.template.json", R"({"template": "Loop", "root": {"name": "L", "children": [{"instance": "Loop"}]}})"},
          scene("[]")},
         "Loop.template.json: root.children[0].instance: expected a template that does not contain itself"},
        {"unknown kind of file", {{"notes.json", "{}"}, scene("[]")}, "notes.json: (top): expected a file named build.json"},
        {"scene missing from the build list",
         {{"Other.scene.json", R"({"scene": "Other", "objects": []})"}},
         "build.json: scenes[0]: expected the name of a scene, but there is no scene \"Harbour\""},
        // One edited value that used to crash the game, or to pass as nonsense.
        {"position past what a float holds",
         {scene(R"([{"name": "A", "position": [1e39, 0, 0]}])")},
         "objects[0].position[0]: expected a number (in an array of 3 numbers (finite"},
        {"scale past what a float holds",
         {scene(R"([{"name": "A", "scale": -1e39}])")},
         "objects[0].scale: expected an array of 3 numbers, or one number (finite"},
        {"float field past what a float holds",
         {scene(R"([{"name": "A", "components": [{"type": "Boat", "speed": 1e39}]}])")},
         "objects[0].components[0].speed: expected a number (finite"},
        {"vector field past what a float holds",
         {scene(R"([{"name": "A", "components": [{"type": "Boat", "heading": [0, 3.5e38, 0]}]}])")},
         "objects[0].components[0].heading[1]: expected a number (in an array of 3 numbers (finite"},
        {"a number no type holds",
         {scene(R"([{"name": "A", "components": [{"type": "Boat", "speed": 1e999}]}])")},
         "Harbour.scene.json: expected valid JSON (number overflow"},
        {"colour channel far out of range",
         {scene(R"([{"name": "A", "components": [{"type": "Boat", "paint": [1e40, 0, 0, 1]}]}])")},
         "objects[0].components[0].paint[0]: expected a number from 0 to 1 (in a colour: an array of 3 or 4 numbers from 0 to 1"},
        {"colour channel above one",
         {scene(R"([{"name": "A", "components": [{"type": "Boat", "paint": [0, 2, 0]}]}])")},
         "objects[0].components[0].paint[1]: expected a number from 0 to 1 (in a colour: an array of 3 or 4 numbers from 0 to 1 "
         "(red, green, blue, alpha)), found 2"},
        {"a colour of five channels",
         {scene(R"([{"name": "A", "components": [{"type": "Boat", "paint": [0, 0, 0, 1, 1]}]}])")},
         "objects[0].components[0].paint: expected a colour: an array of 3 or 4 numbers from 0 to 1 (red, green, blue, alpha), "
         "found an array of 5 values"},
        {"a hole in a list of references",
         {scene(R"([{"name": "A", "id": "a", "components": [{"type": "Boat", "crew": ["#a", null]}]}])")},
         "objects[0].components[0].crew[1]: expected a reference, not null"},
        {"an empty template name", {scene(R"([{"instance": ""}])")}, "objects[0].instance: expected the name of a template"},
        {"a layer that wraps to a small one",
         {scene(R"([{"name": "A", "layer": 4294967304}])")},
         "objects[0].layer: expected a layer number from 0 to 31"},
        {"a mask layer that wraps to a small one",
         {scene(R"([{"name": "A", "components": [{"type": "Boat", "mask": [4294967304]}]}])")},
         "objects[0].components[0].mask[0]: expected a layer number from 0 to 31 (in an array of layer numbers 0 to 31), found "
         "4294967304"},
        // Values of the right type that make no working object.
        {"a camera with no field of view",
         {scene(R"([{"name": "A", "components": [{"type": "Camera", "fieldOfView": 0}]}])")},
         "Harbour.scene.json: objects[0].components[0].fieldOfView: expected a perspective camera's field of view between 0 and "
         "180 degrees (both excluded), not 0"},
        {"a camera that sees all round",
         {scene(R"([{"name": "A", "components": [{"type": "Camera", "fieldOfView": 180}]}])")},
         "objects[0].components[0].fieldOfView: expected a perspective camera's field of view between 0 and 180 degrees"},
        {"a camera turned inside out",
         {scene(R"([{"name": "A", "components": [{"type": "Camera", "fieldOfView": -30}]}])")},
         "objects[0].components[0].fieldOfView: expected a perspective camera's field of view"},
        {"an orthographic camera made perspective with a view it never used",
         {{"Eye.template.json",
           R"({"template": "Eye", "root": {"name": "Eye", "components": [{"type": "Camera", "orthographic": true, "fieldOfView": 0}]}})"},
          scene(R"([{"instance": "Eye", "components": [{"type": "Camera", "orthographic": false}]}])")},
         "Eye.template.json: root.components[0].fieldOfView: expected a perspective camera's field of view"},
        // Limits that no designer meets.
        {"children nested deeper than any scene", {scene("[" + nested(70) + "]")}, "expected objects nested at most 64 deep"},
        {"a value nested in a million arrays",
         {scene("[" + std::string(1000000, '[') + std::string(1000000, ']') + "]")},
         "Harbour.scene.json: line 1, column 288: expected values nested at most 256 deep"},
        {"templates that each hold two of the next", doubling(22), tooManyObjects.c_str()},
        // 262,143 objects: just past room for a stage of 10,000 rafts written out.
        {"templates that build just past the most objects a scene may hold", doubling(18), tooManyObjects.c_str()},
        {"templates placed in each other deeper than any scene", chain(70),
         "expected objects nested at most 64 deep once its templates are placed"},
        {"an unknown key that holds a line break",
         {scene(R"([{"name": "A", "co\nlour": 3}])")},
         "Harbour.scene.json: objects[0].co\\nlour: expected one of name"},
        {"a template name that holds control characters",
         {scene(R"([{"instance": "Fe\r\u0001rry"}])")},
         "expected the name of a template, but there is no template \"Fe\\r\\x01rry\""},
        {"a component type twice on one object",
         {scene(R"([{"name": "A", "components": [{"type": "Boat"}, {"type": "Seat"}, {"type": "Boat"}]}])")},
         "Harbour.scene.json: objects[0].components[2].type: expected each component type once on an object, but \"Boat\" is "
         "there twice"},
        {"a component type twice on a template instance",
         {scene(R"([{"instance": "Boat", "components": [{"type": "Boat", "speed": 1}, {"type": "Boat", "speed": 2}]}])")},
         "Harbour.scene.json: objects[0].components[1].type: expected each component type once on an object"},
        {"a file larger than any scene",
         {{"Harbour.scene.json",
           R"({"scene": "Harbour", "objects": [], "x": ")" + std::string(17u * 1024u * 1024u, 'x') + "\"}"}},
         "Harbour.scene.json: expected a file of at most 16 MB"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new library for each row, so that no row can profit from what an earlier one loaded.
        Fixture f;
        ASSERT_TRUE(f.load({{"build.json", R"({"scenes": []})"}}));  // a library that works...
        // These two files are sound. A refusal must therefore come from the row's own data, and
        // the Boat template here is also what the check at the end looks for.
        std::vector<engine::DataFile> files = {{"build.json", kBuild}, {"Boat.template.json", kBoatTemplate}};
        files.insert(files.end(), c.extra.begin(), c.extra.end());
        EXPECT_FALSE(f.load(files));
        // On failure this prints the whole message found, which is easier to compare than a
        // position.
        EXPECT_NE(f.error.find(c.message), std::string::npos) << f.error;
        // Names and keys from the files may hold line breaks themselves, as two of the rows do, so
        // they have to be escaped before they go into the message.
        EXPECT_EQ(f.error.find('\n'), std::string::npos) << "one message, one line";
        EXPECT_TRUE(f.library.buildOrder().empty());  // ...is left as it was
        // The Boat template came with the refused files and has no fault. Finding it here would
        // mean that a refused load kept the part it had read before the error.
        EXPECT_EQ(f.library.findTemplate("Boat"), nullptr);
    }
}

// How an effect or a sprite is drawn is a word of the data; a word the
// renderer does not know is refused at load, not drawn as some default.
TEST(SceneLibrary, LooksAndShapesAreWordsTheRendererKnows) {
    // A row is one field of one component, set to one value.
    struct Case {
        const char* component;
        const char* field;
        // Put into the scene text as it stands, quotes included, so that a row can also write a
        // number or null where a word belongs.
        const char* value;    // JSON
        const char* refusal;  // "" when the data loads
    };
    // The comparison is exact as to capitals: "splash" loads and "Splash" does not. The full
    // refusals list the known words in order, so adding a look or a shape means changing these
    // rows.
    const Case cases[] = {
        {"ParticleEffect", "look", R"("splash")", ""},
        {"ParticleEffect", "look", R"("puff")", ""},
        {"ParticleEffect", "look", R"("Splash")",
         R"(Harbour.scene.json: objects[0].components[0].look: expected one of "splash", "ring", "sparkle", "confetti", "foam", "puff")"},
        {"ParticleEffect", "look", R"("smoke")", "objects[0].components[0].look: expected one of \"splash\""},
        {"ParticleEffect", "look", "2", "objects[0].components[0].look: expected one of"},
        {"SpriteRenderer", "shape", R"("circle")", ""},
        {"SpriteRenderer", "shape", R"("Circle")",
         R"(Harbour.scene.json: objects[0].components[0].shape: expected one of "plain", "rounded", "circle", "ring")"},
        {"SpriteRenderer", "shape", "null", "objects[0].components[0].shape: expected one of"},
        {"Image", "shape", R"("rounded")", ""},
        {"Image", "shape", R"("RoundedRect")", "objects[0].components[0].shape: expected one of \"plain\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.component) + "." + c.field + " = " + c.value);
        Fixture f;
        // Image is one of these types. They are added after the library was built from the
        // registry but before the load, which is early enough because types are looked up when
        // files are read.
        engine::registerUiComponents(f.registry);
        // For the first row this gives {"type": "ParticleEffect", "look": "splash"} as the single
        // component of object A. The path in a refusal is therefore the same for each row except
        // for the field.
        const std::string scene = std::string(R"({"scene": "Harbour", "objects": [{"name": "A", "components": [{"type": ")") +
                                  c.component + R"(", ")" + c.field + R"(": )" + c.value + "}]}]}";
        const bool loaded = f.load({{"build.json", kBuild}, {"Harbour.scene.json", scene}});
        if (*c.refusal == '\0') {
            EXPECT_TRUE(loaded) << f.error;
            // The checks below are for refusals; a row that ought to load is finished here.
            continue;
        }
        EXPECT_FALSE(loaded);
        EXPECT_NE(f.error.find(c.refusal), std::string::npos) << f.error;
        EXPECT_EQ(f.error.find('\n'), std::string::npos) << "one message, one line";
    }
}

TEST(SceneLibrary, LooksAndShapesReachTheirComponents) {
    Fixture f;
    engine::registerUiComponents(f.registry);
    // Objects with the word and objects without it stand side by side, so that a value read from
    // the data can be told from a default.
    ASSERT_TRUE(f.load({{"build.json", kBuild}, {"Harbour.scene.json", R"({"scene": "Harbour", "objects": [
        {"name": "Burst", "components": [{"type": "ParticleEffect", "look": "confetti"}]},
        {"name": "Plain burst", "components": [{"type": "ParticleEffect"}]},
        {"name": "Dot", "components": [{"type": "SpriteRenderer", "shape": "ring"}, {"type": "Image", "shape": "circle"}]},
        {"name": "Plain dot", "components": [{"type": "SpriteRenderer", "sprite": "Circle"}, {"type": "Image", "sprite": "Circle"}]}]})"}}))
        << f.error;
    f.world.setSceneList(f.library.sceneList());
    ASSERT_TRUE(f.world.loadSceneNow(0));
    const engine::Scene& scene = *f.world.activeScene();
    EXPECT_EQ(scene.root(0)->getComponent<engine::ParticleEffect>()->look(), engine::ParticleLook::Confetti);
    // The data gives no look here, so this is the default of the component.
    EXPECT_EQ(scene.root(1)->getComponent<engine::ParticleEffect>()->look(), engine::ParticleLook::Sparkle);
    EXPECT_EQ(scene.root(2)->getComponent<engine::SpriteRenderer>()->shape(), engine::SpriteShape::Ring);
    // The sprite renderer and the image sit on the same object and have a shape each, from one
    // shared list of shapes: the ring of the one must not reach the other.
    EXPECT_EQ(scene.root(2)->getComponent<engine::Image>()->shape(), engine::SpriteShape::Circle);
    // A sprite's name is only its name: the shape is what the data says.
    EXPECT_EQ(scene.root(3)->getComponent<engine::SpriteRenderer>()->shape(), engine::SpriteShape::Plain);
    EXPECT_EQ(scene.root(3)->getComponent<engine::Image>()->shape(), engine::SpriteShape::Plain);
}

// Whatever the folder holds, reading it ends in one line naming what is wrong,
// before the files' contents are read into memory.
TEST(SceneLibrary, AFolderThatCannotBeReadWholeIsRefusedWithOneLine) {
    namespace fs = std::filesystem;
    // A row fills an empty folder with its fault and names the text the refusal must contain.
    struct Case {
        const char* what;
        std::function<void(const fs::path&)> make;
        const char* expected;
    };
    // Makes a file of any size quickly: it is one byte long at first and is then stretched. The
    // size is what the reader must go by, since the contents are no proper JSON and would fail
    // later in another way.
    const auto sparse = [](const fs::path& file, std::uintmax_t bytes) {
        // The stream is a temporary, closed at the end of this statement, so the byte is in the
        // file before it is resized.
        std::ofstream(file).put('{');
        fs::resize_file(file, bytes);  // nothing is written
    };
    // In bytes, 100 * 1024 * 1024 is 104857600 and five files of 15 MB make 78643200. Each of the
    // five is below 16 MB, so only the sum, held against 64 MB (67108864), can refuse them. The
    // text about symbolic links is the operating system's own wording for a link that cannot be
    // resolved.
    const Case cases[] = {
        {"a file over the limit", [&](const fs::path& d) { sparse(d / "Harbour.scene.json", 100u * 1024u * 1024u); },
         "Harbour.scene.json: expected a file of at most 16 MB, but it holds 104857600 bytes"},
        {"files under the limit each, over the folder's in all",
         [&](const fs::path& d) {
             for (int i = 0; i < 5; ++i) sparse(d / ("Big" + std::to_string(i) + ".tool.json"), 15u * 1024u * 1024u);
         },
         "expected scene data of at most 64 MB in all, but its .json files hold 78643200 bytes"},
        {"a link that leads round in a circle",
         [](const fs::path& d) { fs::create_symlink(d / "Loop.template.json", d / "Loop.template.json"); },
         "Loop.template.json: cannot be read (Too many levels of symbolic links)"},
        {"a link to a file, deep down, that leads to itself",
         [](const fs::path& d) {
             fs::create_directories(d / "Stages" / "Old");
             // A relative link is resolved from the folder it lies in, so going up and into "Old"
             // again leads back to the link itself. It lies two folders down, which shows that the
             // reader goes into subfolders and names files by their path from the top.
             fs::create_symlink("../Old/Stage.template.json", d / "Stages" / "Old" / "Stage.template.json");
         },
         "Stages/Old/Stage.template.json: cannot be read (Too many levels of symbolic links)"},
        {"a folder named with a line break",
         [](const fs::path& d) {
             // The line break is in the folder's name and another is in the link's. Both must come
             // out as a backslash and an n, or the message would run over several lines.
             fs::create_directories(d / "Two\nlines");
             fs::create_symlink("Loop\n.json", d / "Two\nlines" / "Loop\n.json");
         },
         "Two\\nlines/Loop\\n.json: cannot be read"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A folder of its own for each row keeps the files of one row out of the sum taken in the
        // next.
        const testing_support::TempFolder temporary("scene-folder");
        const fs::path& folder = temporary.path();
        c.make(folder);
        std::vector<engine::DataFile> files;
        std::string error;
        // Called on the class, with no library: reading a folder gives a list of files and does
        // not yet build anything from them.
        EXPECT_FALSE(engine::SceneLibrary::readFolder(folder.string(), files, error));
        EXPECT_NE(error.find(c.expected), std::string::npos) << error;
        EXPECT_EQ(error.find('\n'), std::string::npos) << error;
        // A caller who overlooked the result would still not go on with half a folder.
        EXPECT_TRUE(files.empty());
    }
}

// The same limit for data handed over whole (a fuzzer's folder).
TEST(SceneLibrary, DataHandedOverWholeIsHeldToTheFolderLimit) {
    Fixture f;
    std::vector<engine::DataFile> files = {{"build.json", kBuild},
                                           {"Harbour.scene.json", R"({"scene": "Harbour", "objects": []})"}};
    // The small set loads first, which shows that the two base files are not what the second call
    // refuses.
    ASSERT_TRUE(f.load(files)) << f.error;
    for (int i = 0; i < 5; ++i) {
        // Blanks between brackets are valid JSON, so neither the syntax nor the 16 MB limit for
        // one file can be the reason for the refusal.
        files.push_back({"Big" + std::to_string(i) + ".tool.json", "[" + std::string(14u * 1024u * 1024u, ' ') + "]"});
    }
    EXPECT_FALSE(f.load(files));
    // The whole message is compared, so the sum must be right to the byte: five files of 14680066
    // make 73400330, the build list adds 23 and the scene 35, in all 73400388. A change to either
    // small text changes this number.
    EXPECT_EQ(f.error, "expected scene data of at most 64 MB in all, but its files hold 73400388 bytes");
}

TEST(SceneLibrary, ReadsAFolderOfJsonFiles) {
    // The build has to define the macro as the source folder. The test reads the real scene files,
    // so it fails if one of them cannot be read or if they outgrow the limits.
    const std::string folder = std::string(RAFTLINE_SOURCE_DIR) + "/Scenes";
    std::vector<engine::DataFile> files;
    std::string error;
    // This checks the reading alone; the contents are not loaded into a library here.
    ASSERT_TRUE(engine::SceneLibrary::readFolder(folder, files, error)) << error;
    EXPECT_FALSE(files.empty());
    EXPECT_FALSE(engine::SceneLibrary::readFolder(folder + "/no-such-folder", files, error));
}

TEST(SceneLibrary, ToolDataMustBeJsonAndBuildsNothing) {
    Fixture f;
    // Kept apart so that the second half can start again from it; adding to the first list would
    // give two files of the same name.
    const std::vector<engine::DataFile> base = {{"build.json", kBuild},
                                                {"Harbour.scene.json", R"({"scene": "Harbour", "objects": []})"}};
    std::vector<engine::DataFile> files = base;
    // The contents follow no scheme of the loader's. A file of this kind has to be valid JSON and
    // nothing more.
    files.push_back({"LevelChecker.tool.json", R"({"anything": [1, 2]})"});
    ASSERT_TRUE(f.load(files)) << f.error;
    // The tool file must appear neither among the scenes nor, under its own name, among the
    // templates.
    EXPECT_EQ(f.library.buildOrder(), std::vector<std::string>{"Harbour"});
    EXPECT_EQ(f.library.findTemplate("LevelChecker"), nullptr);

    files = base;
    // The value after the colon is missing. Tool data is parsed like the rest, so the refusal
    // names the file and the line.
    files.push_back({"LevelChecker.tool.json", "{\"anything\": }"});
    EXPECT_FALSE(f.load(files));
    EXPECT_NE(f.error.find("LevelChecker.tool.json: line 1"), std::string::npos) << f.error;
}

namespace {

// A type with a rule, to see what rules are shown: its seat count must match the
// children of the object its seat parent leads to, and an empty label is suspect.
struct Dinghy : engine::Component {
    // With no places and no count both sides are 0, so a bare Dinghy keeps the rule.
    std::int32_t seats = 0;
    engine::GameObject* seatParent = nullptr;
    std::string label;
};

engine::ComponentRegistry makeRuledRegistry() {
    // The rule added below works on the placed data, not on live objects: it gets a component as
    // its template and overrides together describe it, so a fault can be refused before anything
    // is built.
    engine::ComponentRegistry r;
    r.add<Dinghy>("Dinghy")
        .field("seats", &Dinghy::seats)
        .field("seatParent", &Dinghy::seatParent)
        .field("label", &Dinghy::label)
        .rule([](const engine::PlacedComponent& dinghy, engine::SceneDataReport& report) {
            // Null when neither the template nor the instance writes the field, so it has to be
            // tested before its value is read.
            const nlohmann::json* seats = dinghy.field("seats");
            // Empty when the field leads to no object. Otherwise it is the object as placed, with
            // the children of its template and those added by the instance.
            const std::optional<engine::PlacedObject> parent = dinghy.object("seatParent");
            const std::size_t places = parent ? parent->children().size() : 0;
            // A count that is left out is taken as 0, the default in the struct. With one place
            // and no count, 0 differs from 1 and the data is refused for "1 seats".
            if ((seats ? seats->get<std::size_t>() : 0u) != places) {
                // The location is where the value in force was written: in the scene if an
                // instance overrides it, and on the component where the field would stand if
                // nobody wrote it. The message puts "expected" in front, so the text here is only
                // what was wanted.
                report.refuse(dinghy.fieldLocation("seats"), std::to_string(places) + " seats");
            }
            const nlohmann::json* label = dinghy.field("label");
            // Only a label that is written and empty is reported. One that is left out is empty in
            // the struct too, but passes without a word, which is what lets the template leave it
            // to its instances.
            if (label && label->get<std::string>().empty()) {
                // A warning does not stop the load, unlike the refusal above. The owner's name is
                // the one it has after overrides.
                report.warn(dinghy.fieldLocation("label"), "\"" + dinghy.owner().name() + "\" has an empty label");
            }
        });
    return r;
}

// Two places in the template; the label is left for instances.
const char* kDinghyTemplate = R"({"template": "Dinghy", "root": {
    "name": "Dinghy", "components": [{"type": "Dinghy", "seats": 2, "seatParent": "#places"}],
    "children": [{"name": "Places", "id": "places", "children": [{"name": "P0"}, {"name": "P1"}]}]}})";

}  // namespace

TEST(SceneDataRules, ReadEachComponentAsItWillBeBuilt) {
    struct Case {
        const char* what;
        // The text of the objects array. The files around it are the same in each row, so only
        // this decides the outcome.
        const char* objects;
        const char* refusal;  // "" when the data loads
    };
    // The added child "Extra" goes under the instance's root and not under "Places", so the count
    // there stays 2 and a written 3 is refused. When "#other" leads to an instance, its children
    // are "Places" from the template and its own "Extra", 2 in all, so a count of 1 is refused.
    // The name "#mine" is looked up in the scene because the scene wrote it, while "#places"
    // belongs to the template.
    const Case cases[] = {
        {"the template as it stands", R"([{"instance": "Dinghy"}])", ""},
        {"an override of the count is read where it is written",
         R"([{"instance": "Dinghy", "components": [{"type": "Dinghy", "seats": 3}]}])",
         "Harbour.scene.json: objects[0].components[0].seats: expected 2 seats"},
        {"children added to an instance are not the template's places",
         R"([{"instance": "Dinghy", "children": [{"name": "Extra"}], "components": [{"type": "Dinghy", "seats": 3}]}])",
         "Harbour.scene.json: objects[0].components[0].seats: expected 2 seats"},
        {"a reference is followed in the file that writes it",
         R"([{"name": "Mine", "id": "mine", "children": [{"name": "A"}, {"name": "B"}, {"name": "C"}]},
             {"instance": "Dinghy", "components": [{"type": "Dinghy", "seats": 3, "seatParent": "#mine"}]}])",
         ""},
        {"a reference into an instance counts its template's children and its own",
         R"([{"instance": "Dinghy", "id": "other", "children": [{"name": "Extra"}]},
             {"name": "Plain", "components": [{"type": "Dinghy", "seats": 1, "seatParent": "#other"}]}])",
         "Harbour.scene.json: objects[1].components[0].seats: expected 2 seats"},
        {"a field left at its default is named where it would go",
         R"([{"name": "Mine", "id": "mine", "children": [{"name": "A"}]}, {"name": "Plain", "components": [{"type": "Dinghy", "seatParent": "#mine"}]}])",
         "Harbour.scene.json: objects[1].components[0].seats: expected 1 seats"},
        {"a template placed inside a template",
         R"([{"instance": "Fleet", "children": [{"instance": "Dinghy", "components": [{"type": "Dinghy", "seats": 0}]}]}])",
         "Harbour.scene.json: objects[0].children[0].components[0].seats: expected 2 seats"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const engine::ComponentRegistry registry = makeRuledRegistry();
        engine::SceneLibrary library(registry);
        std::string error;
        // The Fleet template is present in each row, though one row places it. Its own Dinghy has
        // 2 seats for 2 places, so it cannot be the cause of a refusal.
        const bool loaded = library.load(
            {{"build.json", kBuild},
             {"Dinghy.template.json", kDinghyTemplate},
             {"Fleet.template.json", R"({"template": "Fleet", "root": {"name": "Fleet", "children": [{"instance": "Dinghy"}]}})"},
             {"Harbour.scene.json", std::string(R"({"scene": "Harbour", "objects": )") + c.objects + "}"}},
            error);
        if (*c.refusal == '\0') {
            EXPECT_TRUE(loaded) << error;
        } else {
            EXPECT_FALSE(loaded);
            EXPECT_NE(error.find(c.refusal), std::string::npos) << error;
            // Refusal by a rule must leave the library as empty as refusal by a wrong type does.
            EXPECT_TRUE(library.buildOrder().empty());
        }
    }
}

TEST(SceneDataRules, EachWarningIsGivenOnceToTheCallerOrElseToTheLog) {
    const engine::ComponentRegistry registry = makeRuledRegistry();
    // The empty label sits in a template that the scene places twice.
    const std::vector<engine::DataFile> files = {
        {"build.json", kBuild},
        {"Dinghy.template.json", kDinghyTemplate},
        {"Quiet.template.json",
         R"({"template": "Quiet", "root": {"instance": "Dinghy", "name": "Quiet", "components": [{"type": "Dinghy", "label": ""}]}})"},
        {"Harbour.scene.json",
         R"({"scene": "Harbour", "objects": [{"instance": "Quiet"}, {"instance": "Quiet"}, {"instance": "Dinghy"}]})"}};
    // The warning names the template that writes the empty label, not the scene that places it.
    // The root of that template is itself an instance with a new name, and "Quiet" in the text is
    // that new name, not "Dinghy".
    const std::string expected = "Quiet.template.json: root.components[0].label: \"Quiet\" has an empty label";
    {
        engine::SceneLibrary library(registry);
        std::string error;
        std::vector<std::string> warnings;
        // Closed at the end of this block, so the two halves of the test count their log lines
        // apart.
        engine::ScopedLogCapture log;
        ASSERT_TRUE(library.load(files, error, &warnings)) << error;
        // The label is met more than once, since the scene places the template twice, but it was
        // written in one place and is reported once. The plain Dinghy in the scene has no label
        // written and adds nothing.
        EXPECT_EQ(warnings, std::vector<std::string>{expected});
        // A caller who passes a list gets the warnings there, and the log must not repeat them.
        EXPECT_EQ(log.count(), 0);
    }
    {
        engine::SceneLibrary library(registry);
        std::string error;
        engine::ScopedLogCapture log;
        // The same files without a list: the load still succeeds, and the warning goes to the log
        // so that it is not lost.
        ASSERT_TRUE(library.load(files, error)) << error;
        EXPECT_EQ(log.count(), 1);
        // Looks for the text within the log, which leaves the log free to put something before or
        // after it.
        EXPECT_NE(log.text().find(expected), std::string::npos) << log.text();
    }
}

// CompiledScenesTest.cpp: a checked library written as bytes and read back builds what its JSON builds, and damaged bytes are refused.
#include "engine/world/RunningWorld.h"
#include "engine/scene/CompiledScenes.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/scene/SceneLibrary.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

// Has no data of its own. It gives Boat a component type to refer to, and it is the type left out
// of the registry to provoke a refusal.
struct Seat : engine::Component {};

// Carries one field for each kind of value the files use. A field added here is compared only if
// it is also registered in makeRegistry, given a value in kFiles and printed by describe.
struct Boat : engine::Component {
    std::int32_t seats = 0;
    float speed = 0.0f;
    bool fast = false;
    std::string label;
    engine::Vec3 heading{0.0f};
    engine::Color paint;
    engine::GameObject* seatParent = nullptr;
    // The data names an object ("#s0"), while the field holds the Seat on that object, so this
    // covers references resolved to a component as well as to an object.
    Seat* firstSeat = nullptr;
    std::vector<engine::GameObject*> crew;
    // Points at a template that belongs to the library, so the library must outlive any boat that
    // names one.
    const engine::Template* spare = nullptr;
    std::map<std::string, float> floats;
};

// Without Seat the registry still knows Boat, so bytes that are otherwise intact fail on the one
// missing type.
engine::ComponentRegistry makeRegistry(bool withSeat = true) {
    engine::ComponentRegistry r;
    if (withSeat) r.add<Seat>("Seat");
    r.add<Boat>("Boat")
        .field("seats", &Boat::seats)
        .field("speed", &Boat::speed)
        .field("fast", &Boat::fast)
        .field("label", &Boat::label)
        .field("heading", &Boat::heading)
        .field("paint", &Boat::paint)
        .field("seatParent", &Boat::seatParent)
        .field("firstSeat", &Boat::firstSeat)
        .field("crew", &Boat::crew)
        .field("spare", &Boat::spare)
        .field("floats", &Boat::floats);
    return r;
}

// Every kind of value and description the loader keeps: whole numbers of both
// signs, numbers no float holds exactly, texts, arrays, maps, references,
// templates placed in templates (one named before it is defined), inactive
// subtrees that wait, disabled components, tags, layers and placements.
const std::vector<engine::DataFile> kFiles = {
    {"build.json", R"({"scenes": ["Harbour", "Empty"]})"},
    {"A.template.json", R"({"template": "Convoy", "root": {"name": "Convoy", "children": [
        {"instance": "Boat", "name": "Lead", "position": [0.1, -2, 1e-7]},
        {"instance": "Boat", "active": false}]}})"},
    {"Boat.template.json", R"({"template": "Boat", "root": {
        "name": "Boat", "id": "root", "tag": "Player", "layer": 8,
        "components": [{"type": "Boat", "seats": 2, "seatParent": "#seats", "firstSeat": "#s0",
                        "crew": ["#s0", "#s1"], "floats": {"_OutlineScale": 1.035, "_B": -0.5}}],
        "children": [{"name": "Seats", "id": "seats", "children": [
            {"name": "S0", "id": "s0", "components": [{"type": "Seat", "enabled": false}]},
            {"name": "S1", "id": "s1", "position": [1, 0, 0], "rotation": [0, 33.3, 0], "components": [{"type": "Seat"}]}]},
            {"name": "Splash", "active": false, "scale": 0.25}]}})"},
    {"Empty.scene.json", R"({"scene": "Empty", "objects": []})"},
    {"Harbour.scene.json", R"({"scene": "Harbour", "objects": [
        {"name": "Cluster", "id": "cluster", "children": [
            {"instance": "Boat", "name": "Red", "position": [0, 1, 2], "rotation": [0, 90, 0], "scale": 2,
             "components": [{"type": "Boat", "paint": [1, 0, 0.3], "speed": 0.1, "seats": -3, "label": "r\u00e9d \"x\"",
                             "fast": true, "heading": [0, 0, 1], "spare": "Convoy"}]},
            {"instance": "Convoy", "tag": "Fleet"},
            {"instance": "Boat", "active": false, "children": [{"name": "Flag", "id": "flag"}]}]},
        {"name": "Crew", "layer": 31, "components": [{"type": "Boat", "crew": ["#cluster", "#flag"], "label": ""}]}]})"},
};

// The built hierarchy as text: every object (waiting subtrees built, so their
// contents are compared too), its placement to the last bit, and each Boat's
// fields, references written as the names they lead to.
void describe(engine::GameObject& o, std::ostringstream& out, int depth) {
    const engine::Transform& t = o.transform();
    // Hexfloat writes a float exactly, so two values that differ in the last bit give different
    // text. The setting stays on the stream, which is why the paint and the map values further
    // down come out exact too.
    auto v = [&out](const engine::Vec3& x) { out << std::hexfloat << x.x << ',' << x.y << ',' << x.z << ' '; };
    out << std::string(depth, ' ') << o.name() << " tag=" << o.tag() << " layer=" << o.layer() << " active=" << o.activeSelf()
        << ' ';
    v(t.localPosition());
    v(t.localScale());
    // The rotation is written as the raw quaternion rather than as angles, so no conversion can
    // hide a difference.
    out << std::hexfloat << t.localRotation().w << ',' << t.localRotation().x << ',' << t.localRotation().y << ','
        << t.localRotation().z;
    for (int i = 0; i < o.componentCount(); ++i) {
        engine::Component* c = o.componentAt(i);
        out << " [" << (c->enabled() ? "on" : "off");
        // Only a Boat has fields to show. Another component, such as a Seat, leaves just its on or
        // off mark, which is still enough to catch a lost "enabled": false.
        if (const Boat* b = dynamic_cast<const Boat*>(c)) {
            out << " seats=" << b->seats << " speed=" << std::hexfloat << b->speed << " fast=" << b->fast << " label=" << b->label
                << " paint=" << b->paint.r << ',' << b->paint.g << ',' << b->paint.b << ',' << b->paint.a << " heading=";
            v(b->heading);
            // References are written as names because the addresses differ between two worlds. An
            // unset one shows as "-", and an empty crew shows as nothing after the equals sign.
            out << "seatParent=" << (b->seatParent ? b->seatParent->name() : "-")
                << " firstSeat=" << (b->firstSeat ? b->firstSeat->gameObject().name() : "-") << " crew=";
            for (const engine::GameObject* m : b->crew) out << m->name() << ';';
            out << " spare=" << (b->spare ? b->spare->name() : "-") << " floats=";
            for (const auto& [k, x] : b->floats) out << k << ':' << x << ';';
        }
        out << ']';
    }
    out << '\n';
    // Children follow their parent in order, one space deeper, so a changed order or nesting
    // changes the text as well.
    for (int i = 0; i < o.childCount(); ++i) describe(*o.child(i), out, depth + 1);
}

// Builds the first scene of the library's list, which is Harbour in kFiles, in a world of its own
// and returns its description. Two libraries that both failed would return the same text, so a
// caller comparing results must also check that one of them holds real content.
std::string built(const engine::SceneLibrary& library) {
    engine::RunningWorld world;
    world.setSceneList(library.sceneList());
    if (!world.loadSceneNow(0)) return "(failed to build)";
    std::ostringstream out;
    engine::Scene& scene = *world.activeScene();
    for (int i = 0; i < scene.rootCount(); ++i) describe(*scene.root(i), out, 0);
    return out.str();
}

}  // namespace

TEST(CompiledScenes, ReadBackTheyBuildWhatTheirJsonBuildsAndWriteTheSameBytes) {
    const engine::ComponentRegistry registry = makeRegistry();
    engine::SceneLibrary fromJson(registry);
    std::string error;
    ASSERT_TRUE(fromJson.load(kFiles, error)) << error;
    // The line break inside the second warning shows that texts are kept whole and not split at
    // line ends.
    const std::vector<std::string> warnings = {"first warning", "second, with a line\nbreak"};
    const std::vector<std::uint8_t> bytes = engine::CompiledScenes::write(fromJson, warnings);

    engine::SceneLibrary fromBytes(registry);
    std::vector<std::string> readWarnings;
    ASSERT_TRUE(engine::CompiledScenes::read(bytes.data(), bytes.size(), fromBytes, readWarnings, error)) << error;
    EXPECT_EQ(readWarnings, warnings);
    EXPECT_EQ(fromBytes.buildOrder(), fromJson.buildOrder());
    ASSERT_NE(fromBytes.findTemplate("Convoy"), nullptr);
    EXPECT_EQ(fromBytes.findTemplate("Boat")->tagAssignments(), fromJson.findTemplate("Boat")->tagAssignments());
    // A template must belong to the library it was read into; one still pointing at another
    // library would depend on that one's lifetime.
    EXPECT_EQ(&fromBytes.findTemplate("Boat")->library(), &fromBytes);
    // Writing the read library again must give identical bytes. This covers whatever the writer
    // keeps that describe does not print, and it requires the output to be the same from one write
    // to the next.
    EXPECT_EQ(engine::CompiledScenes::write(fromBytes, readWarnings), bytes);

    const std::string expected = built(fromJson);
    // Red sets neither tag nor layer in the scene, so "Player" and 8 can only come from the Boat
    // template's root. Finding them also proves that the build succeeded, which the comparison of
    // two texts alone would not.
    EXPECT_NE(expected.find("Red tag=Player layer=8"), std::string::npos) << expected;
    EXPECT_EQ(built(fromBytes), expected);
    // A template placed at run time from the read library builds as the loaded one's does.
    engine::RunningWorld a, b;
    // Neither world loads a scene first: the template goes into the active scene a new world
    // already has, so the placed Convoy is root 0 there.
    ASSERT_NE(fromJson.buildTemplate(*fromJson.findTemplate("Convoy"), a, *a.activeScene(), nullptr, error), nullptr);
    ASSERT_NE(fromBytes.buildTemplate(*fromBytes.findTemplate("Convoy"), b, *b.activeScene(), nullptr, error), nullptr);
    std::ostringstream da, db;
    describe(*a.activeScene()->root(0), da, 0);
    describe(*b.activeScene()->root(0), db, 0);
    EXPECT_EQ(db.str(), da.str());
}

TEST(CompiledScenes, DamagedBytesAreRefusedWithOneMessageAndTheLibraryStaysAsItWas) {
    const engine::ComponentRegistry registry = makeRegistry();
    engine::SceneLibrary source(registry);
    std::string error;
    ASSERT_TRUE(source.load(kFiles, error)) << error;
    // One warning is written so that the check for an empty warning list means something: a reader
    // that handed over warnings before it failed would be caught.
    const std::vector<std::uint8_t> bytes = engine::CompiledScenes::write(source, {"a warning"});

    // True only if the read failed and left nothing behind: no build order, no Boat template and
    // no warnings. Each call starts from a fresh library, so one case cannot affect the next. The
    // reader's message goes back through the last parameter.
    auto refused = [](const std::vector<std::uint8_t>& damaged, const engine::ComponentRegistry& types, std::string& message) {
        engine::SceneLibrary library(types);
        std::vector<std::string> warnings;
        const bool read = engine::CompiledScenes::read(damaged.data(), damaged.size(), library, warnings, message);
        return !read && library.buildOrder().empty() && !library.findTemplate("Boat") && warnings.empty();
    };
    // Cut short anywhere.
    for (std::size_t size = 0; size < bytes.size(); ++size) {
        std::string message;
        ASSERT_TRUE(refused(std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(size)), registry,
                            message))
            << "cut to " << size << " bytes";
        ASSERT_EQ(message.find('\n'), std::string::npos);
        // Searching backwards from position 0 can match only at the very start, so this asks
        // whether the message begins with the prefix.
        ASSERT_EQ(message.rfind("compiled scenes: ", 0), 0u) << message;
    }
    // One kind of damage: the bytes to read, whether the registry knows Seat, and a piece of text
    // the message must contain.
    struct Case {
        const char* what;
        std::vector<std::uint8_t> bytes;
        bool withSeat;
        const char* says;
    };
    // Each variant starts as its own full copy, so it differs from good bytes in one respect and
    // the message can be tied to that cause.
    std::vector<std::uint8_t> otherMagic = bytes, otherVersion = bytes, hugeCount = bytes;
    otherMagic[0] = 'X';
    // Byte 4 belongs to the version, after the four bytes of the magic. The sum is cut to one
    // byte, and even if it wrapped it would still differ from the current value.
    otherVersion[4] = static_cast<std::uint8_t>(engine::CompiledScenes::kVersion + 1);
    // The warning count claims more warnings than the bytes could hold.
    hugeCount[8] = hugeCount[9] = hugeCount[10] = 0xFF;
    const Case cases[] = {
        {"another file", otherMagic, true, "not compiled scenes"},
        {"another version", otherVersion, true, "another format version"},
        {"a count past the end", hugeCount, true, "cut short"},
        {"a type the game lacks", bytes, false, "\"Seat\""},
    };
    // The checks here do not stop the test, so a case that fails still lets the later ones report.
    for (const Case& c : cases) {
        const engine::ComponentRegistry types = makeRegistry(c.withSeat);
        std::string message;
        EXPECT_TRUE(refused(c.bytes, types, message)) << c.what;
        EXPECT_NE(message.find(c.says), std::string::npos) << c.what << ": " << message;
    }
}

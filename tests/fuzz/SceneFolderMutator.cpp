// SceneFolderMutator.cpp: picking a file, a node and a change; the byte mutator for the rest.
#include "tests/fuzz/SceneFolderMutator.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdint>
#include <limits>
#include <set>

namespace fuzzing {

using nlohmann::json;

namespace {

// The node itself goes in before its children, so the list is never empty and an index can always
// be drawn from it. The pointers lead into the tree itself: changing an array or object can leave
// those to its children dangling, so collect again after each change.
void collectNodes(json& node, std::vector<json*>& out) {
    out.push_back(&node);
    if (node.is_structured()) {
        for (json& child : node) collectNodes(child, out);
    }
}

// Gathers keys as well as text values. The 64 byte limit applies to values only, and the count is
// tested on entry only, so an object being walked still adds the rest of its keys after the set
// has passed 4000. The set drops duplicates and keeps a fixed order, so the same seed draws the
// same name from the same document.
void collectNames(const json& node, std::set<std::string>& out) {
    if (out.size() > 4000) return;
    if (node.is_string()) {
        if (node.get_ref<const std::string&>().size() < 64) out.insert(node.get<std::string>());
    } else if (node.is_object()) {
        for (auto it = node.begin(); it != node.end(); ++it) {
            out.insert(it.key());
            collectNames(it.value(), out);
        }
    } else if (node.is_array()) {
        for (const json& child : node) collectNames(child, out);
    }
}

// Numbers where readers go wrong: zero and signs, the edges of the integer
// types, the float range (3.4e38) and just past it, the smallest floats.
const double kExtremes[] = {0.0,   -0.0,  1.0,    -1.0,     2.0,          7.0,           8.0,          9.0,
                            31.0,  32.0,  255.0,  65536.0,  2147483647.0, -2147483648.0, 2147483648.0, 4294967304.0,
                            1e-45, 1e-38, 3.4e38, 3.5e38,   -3.5e38,      1e308,         -1e308,       DBL_MAX,
                            0.5,   -0.5,  1e9,    100000.0, 1e-7,         0.001};

// Every value written under `key` anywhere in the document.
void collectUnder(json& node, const std::string& key, std::vector<json*>& out) {
    if (node.is_object()) {
        for (auto it = node.begin(); it != node.end(); ++it) {
            // A match is walked into as well, so a "position" inside another "position" gives two
            // entries, one within the other.
            if (it.key() == key) out.push_back(&it.value());
            collectUnder(it.value(), key, out);
        }
    } else if (node.is_array()) {
        for (json& child : node) collectUnder(child, key, out);
    }
}

// Every object description (it has a name or places a template).
void collectObjects(json& node, std::vector<json*>& out) {
    if (node.is_object()) {
        if (node.contains("name") || node.contains("instance")) out.push_back(&node);
        for (auto it = node.begin(); it != node.end(); ++it) collectObjects(it.value(), out);
    } else if (node.is_array()) {
        for (json& child : node) collectObjects(child, out);
    }
}

// Every "#id" text: the references of a file.
void collectReferences(json& node, std::vector<json*>& out) {
    if (node.is_string()) {
        const std::string& text = node.get_ref<const std::string&>();
        if (text.size() > 1 && text[0] == '#') out.push_back(&node);
    } else if (node.is_structured()) {
        for (json& child : node) collectReferences(child, out);
    }
}

// Coordinates that once passed the reader and broke what used them: past half
// the float range a box's centre overflows; far away, a raft no tap reaches.
const double kFarCoordinates[] = {3.4e38, -3.4e38, 3.0e38, -2.5e38, 2.0e38, 1.7e38, 1e38,   -1e38,
                                  1e30,   1e9,     -1e9,   1e6,     -1e6,   1000.0, -200.0, 40.0};

// Camera settings at and past their edges.
const char* kCameraFields[] = {"fieldOfView", "nearClipPlane", "farClipPlane", "orthographic", "orthographicSize"};
const double kCameraValues[] = {0.0, -1.0, 0.001, 1e-7, 1.0, 90.0, 179.9, 180.0, 1000.0, 1e9, 3.4e38};

}  // namespace

// Needs at least one file, which both callers check first.
std::string SceneFolderMutator::pickPath(const SceneFolderInput& folder) {
    // Half the changes go to what the input's level plays (its stage, the level
    // scene, the templates every stage places): a change to a stage that is
    // not played tests the loader alone.
    char playedStage[32];
    // Level 7 gives "Stages/Stage07.template.json" and level -1 gives
    // "Stages/Stage-1.template.json". A level without such a file is no error: only the level
    // scene and the templates then count as played.
    std::snprintf(playedStage, sizeof playedStage, "Stages/Stage%02d.template.json", static_cast<int>(folder.level));
    std::vector<std::string> paths, played;
    for (auto it = folder.files.begin(); it != folder.files.end(); ++it) {
        paths.push_back(it.key());
        if (it.key() == playedStage || it.key() == "Level.scene.json" || it.key().rfind("Templates/", 0) == 0)
            played.push_back(it.key());
    }
    // The second list holds the played files too, so they get more than half of the picks. With
    // nothing played, the emptiness test keeps an index from being drawn from an empty list.
    return !played.empty() && oneIn(2) ? played[pick(played.size())] : paths[pick(paths.size())];
}

// Makes one change of a given kind. Seeding first makes the same folder, kind and seed give the
// same edit. False means the kind found nothing to work on, such as a build list change in a
// folder without "build.json".
bool SceneFolderMutator::change(SceneFolderInput& folder, Change kind, unsigned seed) {
    random_.seed(seed);
    if (folder.files.empty()) return false;
    return changeFile(folder, kind == Change::BuildList ? std::string("build.json") : pickPath(folder), kind);
}

// Applies one structured change to one file. Text that parses is replaced by its tree before the
// change is tried, and it stays a tree even if the change then finds nothing and returns false.
// Each kind collects its candidates first and gives up before editing if there are none.
bool SceneFolderMutator::changeFile(SceneFolderInput& folder, const std::string& path, Change kind) {
    if (!folder.files.contains(path)) return false;
    json& content = folder.files[path];
    if (content.is_string()) {
        const std::string& text = content.get_ref<const std::string&>();
        // A discarded value stands both for text nested too deep to parse and for text that is not
        // JSON, so one test below turns away both.
        json doc = jsonNesting(text) > SceneFolderInput::kMaxNesting ? json(json::value_t::discarded)
                                                                     : json::parse(text, nullptr, /*allow_exceptions=*/false);
        if (doc.is_discarded()) return false;
        content = std::move(doc);
    }
    switch (kind) {
        case Change::FarCoordinate: {
            std::vector<json*> placements;
            for (const char* key : {"position", "scale", "rotation"}) collectUnder(content, key, placements);
            if (placements.empty()) return false;
            json& placement = *placements[pick(placements.size())];
            const double far = kFarCoordinates[pick(std::size(kFarCoordinates))];
            // Three times in four a single element goes far and the rest stay: [1, 2, 3] may
            // become [1, 1e9, 3]. Otherwise, or when the value is not a filled array, the whole
            // value becomes three equal far numbers.
            if (placement.is_array() && !placement.empty() && !oneIn(4)) {
                placement[pick(placement.size())] = far;
            } else {
                placement = json::array({far, far, far});
            }
            return true;
        }
        case Change::PlacedFromAnotherTemplate: {
            // Template names, stages first: a raft parent or a raft placed from a stage builds a stage inside a stage.
            std::vector<std::string> templates, stages;
            // The name comes from the file's "template" field, and the path only decides which
            // list it joins. Files still held as text are passed over. The file being changed is a
            // tree by now, so its own name can be drawn and a template may end up placing itself.
            for (auto it = folder.files.begin(); it != folder.files.end(); ++it) {
                const json& file = it.value();
                if (!file.is_object() || !file.contains("template") || !file["template"].is_string()) continue;
                (it.key().rfind("Stages/", 0) == 0 ? stages : templates).push_back(file["template"].get<std::string>());
            }
            std::vector<json*> objects;
            collectObjects(content, objects);
            // Stages are used half the time when both lists have names. If only one list has
            // names, that one is used; if neither has, the empty list is caught by the next test.
            const std::vector<std::string>& names = !stages.empty() && (templates.empty() || oneIn(2)) ? stages : templates;
            if (objects.empty() || names.empty()) return false;
            json& object = *objects[pick(objects.size())];
            object["instance"] = names[pick(names.size())];
            if (oneIn(2)) object.erase("children");
            return true;
        }
        case Change::SwappedReferences: {
            std::vector<json*> references;
            collectReferences(content, references);
            if (references.size() < 2) return false;
            json& one = *references[pick(references.size())];
            json* otherOne = references[pick(references.size())];
            // Draws again while both texts are equal, which covers drawing the same node twice.
            // The limit of eight ends the loop in a file whose references all read the same; the
            // edit then leaves the text as it was and still counts as made.
            for (int tries = 0; tries < 8 && *otherOne == one; ++tries) otherOne = references[pick(references.size())];
            json& other = *otherOne;
            if (oneIn(3)) {
                one = json(other);  // two fields that name the same object
            } else {
                std::swap(one, other);
            }
            return true;
        }
        case Change::BuildList: {
            if (!content.is_object() || !content.contains("scenes") || !content["scenes"].is_array()) return false;
            json& list = content["scenes"];
            std::vector<std::string> scenes;
            for (auto it = folder.files.begin(); it != folder.files.end(); ++it) {
                const json& file = it.value();
                if (file.is_object() && file.contains("scene") && file["scene"].is_string())
                    scenes.push_back(file["scene"].get<std::string>());
            }
            const json before = list;
            // An edit that leaves the list as it was (a scene swapped with itself) is tried again.
            for (int tries = 0; tries < 8 && list == before; ++tries) {
                // An empty list can only grow, since every other edit needs an index into it.
                // Added scenes come from the files' "scene" fields, so one may end up listed
                // twice; the fixed names serve when no file held as a tree has such a field.
                switch (list.empty() ? 0 : pick(5)) {
                    case 0: list.push_back(scenes.empty() ? json("Level") : json(scenes[pick(scenes.size())])); break;
                    case 1: list.erase(pick(list.size())); break;
                    case 2: std::swap(list[pick(list.size())], list[pick(list.size())]); break;
                    case 3: list[pick(list.size())] = json(list[pick(list.size())]); break;
                    default: list[pick(list.size())] = scenes.empty() ? json("Startup") : json(scenes[pick(scenes.size())]);
                }
            }
            return true;
        }
        case Change::LayerOrCamera: {
            std::vector<json*> layers, masks, cameras;
            collectUnder(content, "layer", layers);
            collectUnder(content, "playerLayer", masks);
            std::vector<json*> components;
            collectUnder(content, "components", components);
            for (json* list : components) {
                if (!list->is_array()) continue;
                for (json& component : *list) {
                    // Compared, not read with value(): a type that is no text (mutated before) would throw.
                    if (component.is_object() && component.contains("type") && component["type"] == "Camera")
                        cameras.push_back(&component);
                }
            }
            std::vector<json*> objects;
            collectObjects(content, objects);
            // Each case falls through to the next when the file has nothing of its sort: camera,
            // then mask, then an existing layer, then a layer written on any object. A file with
            // objects but none of the others therefore always gets a layer, whichever case was
            // drawn.
            switch (pick(4)) {
                case 0:
                    if (!cameras.empty()) {
                        json& camera = *cameras[pick(cameras.size())];
                        const char* field = kCameraFields[pick(std::size(kCameraFields))];
                        // This field is a switch, so it is flipped instead of given a number: true
                        // becomes false, and a missing or odd value becomes true. Asking
                        // contains() first matters because indexing a non-const object with a
                        // missing key would add that key.
                        camera[field] = std::string(field) == "orthographic"
                                            ? json(!(camera.contains("orthographic") && camera["orthographic"] == true))
                                            : json(kCameraValues[pick(std::size(kCameraValues))]);
                        return true;
                    }
                    [[fallthrough]];
                case 1:
                    // The mask becomes either an empty list or a list with one layer number below
                    // 32.
                    if (!masks.empty()) {
                        *masks[pick(masks.size())] = oneIn(2) ? json::array() : json::array({static_cast<int>(pick(32))});
                        return true;
                    }
                    [[fallthrough]];
                case 2:
                    if (!layers.empty()) {
                        *layers[pick(layers.size())] = static_cast<int>(pick(32));
                        return true;
                    }
                    [[fallthrough]];
                default:
                    if (objects.empty()) return false;
                    (*objects[pick(objects.size())])["layer"] = static_cast<int>(pick(32));
                    return true;
            }
        }
    }
    return false;
}

// Runs the byte mutator in place. It gets the buffer, the length in use and the room there is, and
// returns the new length. The buffer is stretched first to give it that room and cut afterwards:
// 10 bytes with a limit of 266 work in a 266 byte buffer, and a result of 12 leaves 12 bytes. Text
// longer than maxSize is not cut here, so a caller with a hard limit must shorten it first.
std::string SceneFolderMutator::mutateBytes(std::string_view text, std::size_t maxSize) {
    std::string buffer(text);
    const std::size_t capacity = std::max(maxSize, buffer.size());
    // Only when the text is empty and the limit is zero is there no room at all to work in.
    if (capacity == 0) return buffer;
    buffer.resize(capacity);
    buffer.resize(bytes_(reinterpret_cast<std::uint8_t*>(buffer.data()), text.size(), capacity));
    return buffer;
}

// The value is read as a double, so negating or scaling an integer also changes its type: 7
// becomes -7.0 or 7000.0, which tests readers that expect a whole number.
void SceneFolderMutator::mutateNumber(json& node) {
    const double value = node.get<double>();
    switch (pick(6)) {
        case 0: node = -value; break;
        case 1: node = value * 1000.0; break;
        // The bound keeps the addition inside int64, whose maximum is about 9.22e18. So 41 becomes
        // 42 as an integer, while an integer of 9e18 or more is raised as a double.
        case 2: node = node.is_number_integer() && value < 9e18 ? json(node.get<std::int64_t>() + 1) : json(value + 1.0); break;
        case 3: node = std::numeric_limits<std::int64_t>::max(); break;
        case 4: node = std::numeric_limits<std::uint64_t>::max(); break;
        default: {
            const double extreme = kExtremes[pick(std::size(kExtremes))];
            // Only whole numbers well inside int64 may be cast, since casting a double beyond its
            // range is undefined. 65536 is thus written as an integer or as 65536.0, but 3.4e38
            // and 0.5 always stay doubles.
            if (std::abs(extreme) < 1e18 && extreme == std::trunc(extreme) && oneIn(2)) {
                node = static_cast<std::int64_t>(extreme);
            } else {
                node = extreme;
            }
        }
    }
}

// One time in five the node is replaced or wrapped whatever it holds; otherwise the edit depends
// on its type. The names let new text and keys match ones in use, so that a change can get past
// the first lookup.
void SceneFolderMutator::mutateNode(json& node, const std::vector<std::string>& names) {
    // Each call draws a new name, or gives an empty one when there are none.
    const auto name = [&]() -> std::string { return names.empty() ? std::string() : names[pick(names.size())]; };
    // Any value: another type, or buried in brackets.
    if (oneIn(5)) {
        switch (pick(9)) {
            case 0: node = nullptr; break;
            case 1: node = true; break;
            case 2: node = 0; break;
            case 3: node = ""; break;
            case 4: node = json::array(); break;
            case 5: node = json::object(); break;
            case 6: node = json::array({0, 0, 0}); break;
            case 7: {
                // Mostly within the loader's limits, sometimes just past them.
                const int depth = oneIn(4) ? 250 + pick(20) : 1 + pick(70);
                // Each turn puts the value so far one level deeper: 5 becomes [5], then perhaps
                // {"Level": [5]}. Moving it avoids copying the whole subtree at every level.
                for (int i = 0; i < depth; ++i)
                    node = oneIn(2) ? json::array({std::move(node)}) : json{{name(), std::move(node)}};
                break;
            }
            default: node = json::array({node}); break;
        }
        return;
    }
    switch (node.type()) {
        case json::value_t::number_integer:
        case json::value_t::number_unsigned:
        case json::value_t::number_float: mutateNumber(node); break;
        case json::value_t::boolean: node = !node.get<bool>(); break;
        case json::value_t::string: {
            std::string text = node.get<std::string>();
            // The edits clear the text, swap in a known name, make a "#" reference of one, repeat
            // the text's own tail ("Raft" from index 2 gives "Raftft"), blow it up to thousands of
            // equal characters, write a number JSON can't hold, or drop one byte. Dropping a byte
            // can split a UTF-8 sequence, which is why documents are dumped with replacement.
            switch (pick(7)) {
                case 0: text.clear(); break;
                case 1: text = name(); break;
                case 2: text = "#" + name(); break;
                case 3: text += text.empty() ? std::string("x") : text.substr(pick(text.size())); break;
                case 4: text = std::string(1000 + pick(5000), text.empty() ? '1' : text[0]); break;
                case 5: text = oneIn(2) ? "NaN" : "1e999"; break;
                default:
                    if (!text.empty()) text.erase(pick(text.size()), 1);
            }
            node = text;
            break;
        }
        case json::value_t::object: {
            // An empty object has no member to erase, so it always gains one. The drawn key may
            // already be there, in which case its value is overwritten.
            if (!node.empty() && oneIn(2)) {
                auto it = node.begin();
                std::advance(it, pick(node.size()));
                node.erase(it);
            } else {
                node[name()] = oneIn(2) ? json(name()) : json(static_cast<std::int64_t>(pick(10)));
            }
            break;
        }
        case json::value_t::array: {
            // The edits below need an index, so an empty array gets its first element instead.
            if (node.empty()) {
                node.push_back(name());
                break;
            }
            const std::size_t at = pick(node.size());
            switch (pick(5)) {
                case 0: node.insert(node.begin() + static_cast<std::ptrdiff_t>(at), json(node[at])); break;
                case 1: node.erase(at); break;
                case 2: node[at] = nullptr; break;
                case 3: node.clear(); break;
                default: {
                    // Copied out first, because push_back may move the array's storage and leave a
                    // reference to the element dangling. The array grows by 2 to 31 copies: [1, 2]
                    // with the second element drawn and n at 3 becomes [1, 2, 2, 2, 2].
                    const json copy = node[at];
                    for (int i = 0, n = 2 + pick(30); i < n; ++i) node.push_back(copy);
                }
            }
            break;
        }
        default: node = name();
    }
}

// Changes one file either as a tree or as bytes, and may switch its form. Text that parses usually
// becomes a tree and has one node changed. Text that doesn't parse, and one in eight that does,
// goes to the byte mutator. One tree in ten is written out and changed as bytes, after which the
// file is held as text and may be broken JSON.
void SceneFolderMutator::mutateFile(SceneFolderInput& folder, json& content, std::size_t maxSize) {
    if (content.is_string()) {
        const std::string& text = content.get_ref<const std::string&>();
        json doc = jsonNesting(text) > SceneFolderInput::kMaxNesting ? json(json::value_t::discarded)
                                                                     : json::parse(text, nullptr, /*allow_exceptions=*/false);
        if (doc.is_discarded() || oneIn(8)) {
            // The reference points into content, so the new text has to be complete before the
            // assignment replaces the old one. A file may grow by at most 256 bytes here.
            content = mutateBytes(text, std::min(maxSize, text.size() + 256));
            return;
        }
        content = std::move(doc);
    } else if (oneIn(10)) {
        const std::string text = content.dump(-1, ' ', false, json::error_handler_t::replace);
        content = mutateBytes(text, std::min(maxSize, text.size() + 256));
        return;
    }
    std::set<std::string> nameSet;
    // Taken from the whole folder, the names include the file paths, since those are the keys of
    // the files object.
    if (oneIn(3)) {
        collectNames(folder.files, nameSet);  // names from the whole folder: templates, ids, component types
    } else {
        collectNames(content, nameSet);
    }
    const std::vector<std::string> names(nameSet.begin(), nameSet.end());
    std::vector<json*> nodes;
    collectNodes(content, nodes);
    json& node = *nodes[pick(nodes.size())];
    // The source may lie inside the node it replaces, or hold it, so a full copy is made before
    // the assignment. Drawing the same node twice changes nothing.
    if (oneIn(10)) {
        // A value from elsewhere in the file, copied over this one.
        node = json(*nodes[pick(nodes.size())]);
    } else {
        mutateNode(node, names);
    }
}

// Parses the input as a folder, changes one thing in it and writes it back. Input that is no
// folder, or has no files, goes to the byte mutator, as does one in twenty of the rest, so that
// the outer form is tested too.
std::string SceneFolderMutator::mutate(std::string_view input, std::size_t maxSize, unsigned seed) {
    random_.seed(seed);
    std::optional<SceneFolderInput> folder = SceneFolderInput::parse(input);
    if (!folder || folder->files.empty() || oneIn(20)) return mutateBytes(input, maxSize);
    const std::string path = pickPath(*folder);
    // The numbers without a case, 8 to 29, go to the default, so 22 of 30 changes edit a node or
    // the bytes of one file.
    switch (pick(30)) {
        case 0: {
            static const std::int32_t kLevels[] = {
                0, -1, 6, 30, 31, 100, std::numeric_limits<std::int32_t>::max(), std::numeric_limits<std::int32_t>::min()};
            folder->level = oneIn(2) ? kLevels[pick(std::size(kLevels))] : 1 + pick(40);
            folder->seed = random_();
            break;
        }
        case 1: folder->files.erase(path); break;
        // The content is copied as it is, so any name the file declares now stands under two
        // paths, such as "Stages/Stage07.template.json" and "Copy3/Stages/Stage07.template.json".
        case 2: folder->files["Copy" + std::to_string(pick(10)) + "/" + path] = folder->files[path]; break;
        // The changes behind levels that could never end, a sixth of the time in all.
        case 3: changeFile(*folder, path, Change::FarCoordinate); break;
        case 4: changeFile(*folder, path, Change::PlacedFromAnotherTemplate); break;
        case 5: changeFile(*folder, path, Change::SwappedReferences); break;
        // Always edits the build list, whichever path was drawn. The result of changeFile is
        // ignored in these cases: if nothing could be changed, the folder is still written out
        // below.
        case 6: changeFile(*folder, "build.json", Change::BuildList); break;
        case 7: changeFile(*folder, path, Change::LayerOrCamera); break;
        default: mutateFile(*folder, folder->files[path], maxSize);
    }
    std::string out = folder->serialise();
    // Cutting the written folder short would break its JSON, so a result that is too large is
    // dropped and the original input is changed as bytes. Trimming that input to maxSize first
    // keeps the answer within the limit.
    if (out.size() > maxSize) return mutateBytes(input.substr(0, std::min(input.size(), maxSize)), maxSize);
    return out;
}

}  // namespace fuzzing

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

// Lists the node itself before its children, depth first, so the list holds at least the root and
// a pick from it has something to pick. The pointers lead into the live tree: they hold until the
// tree is changed, so mutateFile makes one change and then drops them. The recursion goes as deep
// as the document nests.
void collectNodes(json& node, std::vector<json*>& out) {
    out.push_back(&node);
    if (node.is_structured()) {
        for (json& child : node) collectNodes(child, out);
    }
}

// Gathers object keys and string values as the vocabulary for name swaps. The set drops duplicates
// and sorts, so equal documents give equal lists.
void collectNames(const json& node, std::set<std::string>& out) {
    // A soft limit: it is tested on entry, so an object already being walked can still add its
    // remaining keys.
    if (out.size() > 4000) return;
    if (node.is_string()) {
        // Strings of 64 bytes or more are left out, which also keeps a longer file held as text
        // from counting as one name. Keys go in at any length.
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
const double kExtremes[] = {0.0,           -0.0,          1.0,        -1.0,       2.0,         7.0,
                            8.0,           9.0,           31.0,       32.0,       255.0,       65536.0,
                            2147483647.0,  -2147483648.0, 2147483648.0, 4294967304.0, 1e-45,  1e-38,
                            3.4e38,        3.5e38,        -3.5e38,    1e308,      -1e308,      DBL_MAX,
                            0.5,           -0.5,          1e9,        100000.0,   1e-7,        0.001};

}  // namespace

// The byte mutator works in place, so the buffer is first grown to its full capacity and
// afterwards cut to the size the mutator returns. With 10 bytes of text and a maxSize of 266, it
// is told of 10 used bytes in a buffer of 266. Text already longer than maxSize keeps its own
// length as the capacity.
std::string SceneFolderMutator::mutateBytes(std::string_view text, std::size_t maxSize) {
    std::string buffer(text);
    const std::size_t capacity = std::max(maxSize, buffer.size());
    if (capacity == 0) return buffer;
    buffer.resize(capacity);
    buffer.resize(bytes_(reinterpret_cast<std::uint8_t*>(buffer.data()), text.size(), capacity));
    return buffer;
}

// The arithmetic is done in double, so a change of value can change the kind of number too:
// negating the integer 5 stores -5.0.
void SceneFolderMutator::mutateNumber(json& node) {
    const double value = node.get<double>();
    switch (pick(6)) {
        case 0: node = -value; break;
        // A huge value can overflow to infinity here, which the JSON library writes out as null.
        case 1: node = value * 1000.0; break;
        // Integers stay integers, 4 becoming 5. The 9e18 bound keeps the added one within 64
        // signed bits; larger integers and fractions take the double path.
        case 2: node = node.is_number_integer() && value < 9e18 ? json(node.get<std::int64_t>() + 1) : json(value + 1.0); break;
        case 3: node = std::numeric_limits<std::int64_t>::max(); break;
        case 4: node = std::numeric_limits<std::uint64_t>::max(); break;
        default: {
            const double extreme = kExtremes[pick(std::size(kExtremes))];
            // A whole extreme is stored as an integer half the time, so 65536 turns up both as
            // 65536 and as 65536.0. The 1e18 bound keeps the cast within 64 bits.
            if (std::abs(extreme) < 1e18 && extreme == std::trunc(extreme) && oneIn(2)) {
                node = static_cast<std::int64_t>(extreme);
            } else {
                node = extreme;
            }
        }
    }
}

// One node gets one change: one time in five a value picked without regard to its type, otherwise
// a change that suits the type it has.
void SceneFolderMutator::mutateNode(json& node, const std::vector<std::string>& names) {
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
                // Each turn wraps the node in one more layer, an array or an object with a single
                // key. The layers come to 1 to 70, or 250 to 269 one time in four, and add to the
                // nesting already around the node. That stays well below kMaxNesting for a shallow
                // file, so the mutant still parses as a folder.
                for (int i = 0; i < depth; ++i) node = oneIn(2) ? json::array({std::move(node)}) : json{{name(), std::move(node)}};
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
            switch (pick(7)) {
                case 0: text.clear(); break;
                case 1: text = name(); break;
                case 2: text = "#" + name(); break;
                // Repeats the text's own tail: "abcd" picked at 2 becomes "abcdcd". Empty text is
                // handled apart because pick needs a count of at least one.
                case 3: text += text.empty() ? std::string("x") : text.substr(pick(text.size())); break;
                case 4: text = std::string(1000 + pick(5000), text.empty() ? '1' : text[0]); break;
                case 5: text = oneIn(2) ? "NaN" : "1e999"; break;
                default:
                    // Takes out one byte, not one character, so a multi-byte UTF-8 sequence may be
                    // split; serialise replaces what is then invalid.
                    if (!text.empty()) text.erase(pick(text.size()), 1);
            }
            node = text;
            break;
        }
        case json::value_t::object: {
            if (!node.empty() && oneIn(2)) {
                auto it = node.begin();
                std::advance(it, pick(node.size()));
                node.erase(it);
            } else {
                // The name may be a key the object already has, in which case its value is
                // replaced instead of an entry being added. An empty object always comes here.
                node[name()] = oneIn(2) ? json(name()) : json(static_cast<std::int64_t>(pick(10)));
            }
            break;
        }
        case json::value_t::array: {
            if (node.empty()) {
                node.push_back(name());
                break;
            }
            const std::size_t at = pick(node.size());
            switch (pick(5)) {
                // The copy goes in just before its original, so [a, b] picked at 1 becomes [a, b,
                // b].
                case 0: node.insert(node.begin() + static_cast<std::ptrdiff_t>(at), json(node[at])); break;
                case 1: node.erase(at); break;
                case 2: node[at] = nullptr; break;
                case 3: node.clear(); break;
                default: {
                    const json copy = node[at];
                    // Appends 2 to 31 copies of the picked element.
                    for (int i = 0, n = 2 + pick(30); i < n; ++i) node.push_back(copy);
                }
            }
            break;
        }
        // A null has nothing to vary, so it becomes a name.
        default: node = name();
    }
}

// Changes one file in whichever form it is held. Text that parses is kept as a document from then
// on; text that does not parse goes to the byte mutator, as does a small share of the rest, and
// comes back as text.
void SceneFolderMutator::mutateFile(SceneFolderInput& folder, json& content, std::size_t maxSize) {
    if (content.is_string()) {
        const std::string& text = content.get_ref<const std::string&>();
        // The nesting is measured before parsing because collectNodes and dump recurse over the
        // result. Text nested too deep is treated like text that does not parse.
        json doc = jsonNesting(text) > SceneFolderInput::kMaxNesting
                       ? json(json::value_t::discarded)
                       : json::parse(text, nullptr, /*allow_exceptions=*/false);
        if (doc.is_discarded() || oneIn(8)) {
            // Leaves room for 256 more bytes at most, so 1000 bytes of text can grow to 1256
            // unless maxSize is lower.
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
    if (oneIn(3)) {
        collectNames(folder.files, nameSet);  // names from the whole folder: templates, ids, component types
    } else {
        collectNames(content, nameSet);
    }
    const std::vector<std::string> names(nameSet.begin(), nameSet.end());
    std::vector<json*> nodes;
    collectNodes(content, nodes);
    // Each node is equally likely, the root included, so now and then the whole file is replaced.
    json& node = *nodes[pick(nodes.size())];
    if (oneIn(10)) {
        // A value from elsewhere in the file, copied over this one.
        node = json(*nodes[pick(nodes.size())]);
    } else {
        mutateNode(node, names);
    }
}

// Reseeding on each call makes the mutant independent of earlier calls. The order of the random
// draws is part of the result: adding or moving one changes what a given seed produces.
std::string SceneFolderMutator::mutate(std::string_view input, std::size_t maxSize, unsigned seed) {
    random_.seed(seed);
    std::optional<SceneFolderInput> folder = SceneFolderInput::parse(input);
    // Input that is no folder has no structure to work on, and a folder without files would leave
    // the path pick below with nothing to choose from.
    if (!folder || folder->files.empty() || oneIn(20)) return mutateBytes(input, maxSize);
    // Half the changes go to what the input's level plays (its stage, the level
    // scene, the templates every stage places): a change to a stage that is
    // not played tests the loader alone.
    char playedStage[32];
    // Level 4 gives "Stages/Stage04.template.json". Numbers of up to five characters fit the
    // buffer; a longer one is cut and so matches no full stage name.
    std::snprintf(playedStage, sizeof playedStage, "Stages/Stage%02d.template.json", static_cast<int>(folder->level));
    std::vector<std::string> paths, played;
    for (auto it = folder->files.begin(); it != folder->files.end(); ++it) {
        paths.push_back(it.key());
        if (it.key() == playedStage || it.key() == "Level.scene.json" || it.key().rfind("Templates/", 0) == 0) played.push_back(it.key());
    }
    // The reference is to a string in the local lists, not to a key in the folder, so it outlives
    // the erase below.
    const std::string& path = !played.empty() && oneIn(2) ? played[pick(played.size())] : paths[pick(paths.size())];
    // Three of the 24 outcomes change the folder itself: its level and seed, a file dropped, a
    // file doubled under another path. The other 21 change a value within the file.
    switch (pick(24)) {
        case 0: {
            static const std::int32_t kLevels[] = {0, -1, 6, 30, 31, 100, std::numeric_limits<std::int32_t>::max(),
                                                   std::numeric_limits<std::int32_t>::min()};
            folder->level = oneIn(2) ? kLevels[pick(std::size(kLevels))] : 1 + pick(40);
            folder->seed = random_();
            break;
        }
        case 1: folder->files.erase(path); break;
        case 2: folder->files["Copy" + std::to_string(pick(10)) + "/" + path] = folder->files[path]; break;
        default: mutateFile(*folder, folder->files[path], maxSize);
    }
    std::string out = folder->serialise();
    // A mutant that grew too big is thrown away, and the input, cut to maxSize if need be, gets a
    // byte mutation instead.
    if (out.size() > maxSize) return mutateBytes(input.substr(0, std::min(input.size(), maxSize)), maxSize);
    return out;
}

}  // namespace fuzzing

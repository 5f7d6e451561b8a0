// SceneLibrary.cpp: reading and checking scene data, and building objects from it.
#include "engine/scene/SceneLibrary.h"

#include "engine/core/GameObject.h"
#include "engine/core/TextFile.h"
#include "engine/core/World.h"


#include "engine/core/Log.h"
#include "engine/core/PrintableText.h"
#include "engine/scene/JsonNesting.h"
#include "engine/scene/PlacedComponent.h"
#include "engine/scene/PlacedObject.h"
#include "engine/scene/SceneDataReport.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <set>

namespace engine {

namespace {

using nlohmann::json;

// The size test comes first because substr would throw once the unsigned subtraction wrapped. With
// "a.json" (6 characters) against ".template.json" (14) the answer is false before any
// subtraction. load chooses the kind of each file with this.
bool endsWith(std::string_view text, std::string_view suffix) {
    return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

std::string typeName(const json& v) {
    switch (v.type()) {
        case json::value_t::null: return "null";
        case json::value_t::boolean: return "true or false";
        case json::value_t::string: return "a text";
        case json::value_t::array:
            return v.size() == 1 ? "an array of 1 value" : "an array of " + std::to_string(v.size()) + " values";
        case json::value_t::object: return "an object";
        // The number as the file has it, so that the one past the limit is seen.
        default: return v.dump();
    }
}

// The value a field's check named below the field ("[1]", ".name[0]"), or
// none when the path does not lead through the value as written.
const json* elementAt(const json& value, std::string_view sub) {
    const json* at = &value;
    while (!sub.empty()) {
        if (sub.front() == '[') {
            const std::size_t close = sub.find(']');
            if (close == std::string_view::npos || !at->is_array()) return nullptr;
            std::size_t index = 0;
            for (const char c : sub.substr(1, close - 1)) {
                if (c < '0' || c > '9') return nullptr;
                index = index * 10 + static_cast<std::size_t>(c - '0');
            }
            if (index >= at->size()) return nullptr;
            at = &(*at)[index];
            sub.remove_prefix(close + 1);
        } else if (sub.front() == '.') {
            const std::size_t next = sub.find_first_of(".[", 1);
            const std::string key(sub.substr(1, next == std::string_view::npos ? std::string_view::npos : next - 1));
            if (!at->is_object() || !at->contains(key)) return nullptr;
            at = &(*at)[key];
            sub.remove_prefix(next == std::string_view::npos ? sub.size() : next);
        } else {
            return nullptr;
        }
    }
    return at;
}

// A message on one line whatever the file named: keys, names and paths are the
// file's own text, and may hold line breaks, other control characters and bytes
// that are not UTF-8.
std::string onOneLine(const std::string& text) { return printable(text); }

// Thrown inside the reader and caught at its edge: one message, first fault only.
struct Refusal {
    std::string message;
};

// An empty path stands for the whole file. Pass the value as `found` when its type explains the
// fault, and leave it null when the key is missing or the text of `expected` already names what is
// wrong. A text given as a layer yields "a.scene.json: objects[0].layer: expected a layer number
// from 0 to 31, found a text".
[[noreturn]] void refuse(const std::string& file, const std::string& path, const std::string& expected,
                         const json* found = nullptr) {
    std::string message = file + ": " + (path.empty() ? "(top)" : path) + ": expected " + expected;
    if (found) message += ", found " + typeName(*found);
    throw Refusal{message};
}

std::string lineAndColumn(const std::string& text, std::size_t byte) {
    std::size_t line = 1, column = 1;
    for (std::size_t i = 0; i < byte && i < text.size(); ++i) {
        if (text[i] == '\n') {
            ++line;
            column = 1;
        } else {
            ++column;
        }
    }
    return "line " + std::to_string(line) + ", column " + std::to_string(column);
}

Vec3 readVec3(const json& v, const std::string& file, const std::string& path, bool allowScalar) {
    if (allowScalar && detail::isFloat(v)) {
        const float s = v.get<float>();
        return {s, s, s};
    }
    const std::string whole = std::string(allowScalar ? "an array of 3 numbers, or one number" : "an array of 3 numbers") +
                              " (finite, at most 3.4e38 either way)";
    if (!v.is_array() || v.size() != 3) refuse(file, path, whole, &v);
    for (std::size_t i = 0; i < 3; ++i) {
        if (!detail::isFloat(v[i])) refuse(file, path + "[" + std::to_string(i) + "]", "a number (in " + whole + ")", &v[i]);
    }
    return {v[0].get<float>(), v[1].get<float>(), v[2].get<float>()};
}


// The objects of one file by id, and what they are known to carry.
class FileScope final : public FieldChecker {
public:
    FileScope(const ComponentRegistry& registry, const std::map<std::string, std::unique_ptr<Template>, std::less<>>& templates)
        : registry_(registry), templates_(templates) {}

    std::map<std::string, const ObjectDesc*, std::less<>> ids;

    bool hasObject(std::string_view id) const override { return ids.find(id) != ids.end(); }
    bool objectHasComponent(std::string_view id, bool (*isA)(const Component&)) const override {
        auto it = ids.find(id);
        return it != ids.end() && carries(*it->second, isA);
    }
    bool hasTemplate(std::string_view name) const override { return templates_.find(name) != templates_.end(); }
    const ComponentTypeInfo* findComponentType(std::string_view name) const override { return registry_.find(name); }

    // Answers without building anything, by asking isA of each type's prototype. An instance also
    // carries what its template's root carries, and that root may be an instance in turn. The
    // recursion ends because load has refused templates that contain themselves before it checks
    // fields.
    static bool carries(const ObjectDesc& desc, bool (*isA)(const Component&)) {
        for (const ComponentDesc& c : desc.components) {
            if (isA(*c.type->prototype)) return true;
        }
        return desc.instanceTemplate && carries(desc.instanceTemplate->root(), isA);
    }

private:
    const ComponentRegistry& registry_;
    const std::map<std::string, std::unique_ptr<Template>, std::less<>>& templates_;
};

class Reader {
public:
    Reader(const ComponentRegistry& registry, std::string file) : registry_(registry), file_(std::move(file)) {}

    ObjectDesc readObject(const json& v, const std::string& path, int depth = 0) {
        if (!v.is_object()) refuse(file_, path, "an object description", &v);
        if (depth > SceneLibrary::kMaxObjectDepth) {
            refuse(file_, path, "objects nested at most " + std::to_string(SceneLibrary::kMaxObjectDepth) + " deep");
        }
        static const std::set<std::string> kKeys = {"name",     "id",    "tag",        "layer",    "active",  "position",
                                                    "rotation", "scale", "components", "children", "instance"};
        ObjectDesc d;
        d.jsonPath = path;
        for (auto it = v.begin(); it != v.end(); ++it) {
            if (!kKeys.count(it.key())) {
                refuse(file_, path + "." + it.key(),
                       "one of name, id, tag, layer, active, position, rotation, scale, components, children, "
                       "instance (unknown key \"" +
                           it.key() + "\")");
            }
        }
        if (v.contains("instance")) {
            if (!v["instance"].is_string() || v["instance"].get_ref<const std::string&>().empty()) {
                refuse(file_, path + ".instance", "the name of a template", &v["instance"]);
            }
            d.instanceOf = v["instance"].get<std::string>();
        }
        if (v.contains("name")) {
            if (!v["name"].is_string()) refuse(file_, path + ".name", "a text", &v["name"]);
            d.name = v["name"].get<std::string>();
        } else if (d.instanceOf.empty()) {
            refuse(file_, path, "a \"name\" (every object that is not a template instance has one)");
        }
        if (v.contains("id")) {
            if (!v["id"].is_string() || v["id"].get<std::string>().empty())
                refuse(file_, path + ".id", "a non-empty text", &v["id"]);
            d.id = v["id"].get<std::string>();
        }
        if (v.contains("tag")) {
            if (!v["tag"].is_string()) refuse(file_, path + ".tag", "a text", &v["tag"]);
            d.tag = v["tag"].get<std::string>();
        }
        if (v.contains("layer")) {
            const json& l = v["layer"];
            if (!l.is_number_integer() || l.get<std::int64_t>() < 0 || l.get<std::int64_t>() > 31) {
                refuse(file_, path + ".layer", "a layer number from 0 to 31", &l);
            }
            d.layer = l.get<int>();
        }
        if (v.contains("active")) {
            if (!v["active"].is_boolean()) refuse(file_, path + ".active", "true or false", &v["active"]);
            d.active = v["active"].get<bool>();
        }
        if (v.contains("position")) d.position = readVec3(v["position"], file_, path + ".position", false);
        if (v.contains("rotation")) d.rotation = readVec3(v["rotation"], file_, path + ".rotation", false);
        if (v.contains("scale")) d.scale = readVec3(v["scale"], file_, path + ".scale", true);
        if (v.contains("components")) {
            const json& list = v["components"];
            if (!list.is_array()) refuse(file_, path + ".components", "an array of components", &list);
            for (std::size_t i = 0; i < list.size(); ++i) {
                const std::string at = path + ".components[" + std::to_string(i) + "]";
                ComponentDesc c = readComponent(list[i], at);
                // Lookups by type find the first, and an instance's component
                // overrides the template's of its type: a second one is never
                // what the file means (thirty copies of a raft's behaviour in one
                // object is thirty rafts in one dock).
                for (const ComponentDesc& earlier : d.components) {
                    if (earlier.type == c.type) {
                        refuse(file_, at + ".type",
                               "each component type once on an object, but \"" + c.type->name + "\" is there twice");
                    }
                }
                d.components.push_back(std::move(c));
            }
        }
        if (v.contains("children")) {
            const json& list = v["children"];
            if (!list.is_array()) refuse(file_, path + ".children", "an array of objects", &list);
            for (std::size_t i = 0; i < list.size(); ++i) {
                d.children.push_back(readObject(list[i], path + ".children[" + std::to_string(i) + "]", depth + 1));
            }
        }
        return d;
    }

    // Resolves the type and keeps the fields as raw JSON. Their values cannot be checked yet,
    // since a field may name an object that comes later in the file.
    ComponentDesc readComponent(const json& v, const std::string& path) {
        if (!v.is_object()) refuse(file_, path, "a component: {\"type\": \"TypeName\", ...fields}", &v);
        if (!v.contains("type") || !v["type"].is_string()) refuse(file_, path + ".type", "the component's type name");
        ComponentDesc c;
        c.jsonPath = path;
        const std::string type = v["type"].get<std::string>();
        c.type = registry_.find(type);
        if (!c.type) refuse(file_, path + ".type", "a known component type, but there is no component \"" + type + "\"");
        for (auto it = v.begin(); it != v.end(); ++it) {
            // "type" and "enabled" belong to the component itself and do not enter the fields, so
            // a type's own field of either name could not be set from the data.
            if (it.key() == "type") continue;
            if (it.key() == "enabled") {
                if (!it.value().is_boolean()) refuse(file_, path + ".enabled", "true or false", &it.value());
                c.enabled = it.value().get<bool>();
                continue;
            }
            // checkFields and applyFields use the result of findField without a null test, which
            // holds because no unknown key gets past this point.
            if (!c.type->findField(it.key())) {
                std::string known;
                for (const FieldInfo& f : c.type->fields) known += (known.empty() ? "" : ", ") + f.name;
                refuse(file_, path + "." + it.key(),
                       "a field of " + type + " (" + (known.empty() ? "it has none" : known) + "), not \"" + it.key() + "\"");
            }
            c.fields[it.key()] = it.value();
        }
        return c;
    }

private:
    const ComponentRegistry& registry_;
    std::string file_;
};

void collectIds(const ObjectDesc& d, FileScope& scope, const std::string& file) {
    if (!d.id.empty()) {
        if (!scope.ids.emplace(d.id, &d).second)
            refuse(file, d.jsonPath + ".id", "an id used once in the file, but \"" + d.id + "\" is used twice");
    }
    for (const ObjectDesc& c : d.children) collectIds(c, scope, file);
}

void resolveInstances(ObjectDesc& d, const std::map<std::string, std::unique_ptr<Template>, std::less<>>& templates,
                      const std::string& file) {
    if (!d.instanceOf.empty()) {
        auto it = templates.find(d.instanceOf);
        if (it == templates.end())
            refuse(file, d.jsonPath + ".instance", "the name of a template, but there is no template \"" + d.instanceOf + "\"");
        d.instanceTemplate = it->second.get();
    }
    for (ObjectDesc& c : d.children) resolveInstances(c, templates, file);
}

void checkFields(const ObjectDesc& d, const FileScope& scope, const std::string& file) {
    for (const ComponentDesc& c : d.components) {
        for (auto it = c.fields.begin(); it != c.fields.end(); ++it) {
            const FieldInfo* f = c.type->findField(it.key());
            std::string sub, expected;
            if (!f->codec.check(it.value(), scope, sub, expected)) {
                refuse(file, c.jsonPath + "." + it.key() + sub, expected, elementAt(it.value(), sub));
            }
        }
    }
    for (const ObjectDesc& child : d.children) checkFields(child, scope, file);
}

// Gathers the direct uses in one tree, its root included. The uses inside those templates are
// followed by the caller.
void findTemplateUses(const ObjectDesc& d, std::vector<const ObjectDesc*>& out) {
    if (d.instanceTemplate) out.push_back(&d);
    for (const ObjectDesc& c : d.children) findTemplateUses(c, out);
}

// --- building ---

using BuiltIds = std::map<std::string, GameObject*, std::less<>>;

class BuildScope final : public FieldResolver {
public:
    BuildScope(const SceneLibrary& library, const std::string& file,
               std::shared_ptr<BuiltIds> builtIds = std::make_shared<BuiltIds>())
        : ids(std::move(builtIds)), library_(library), file_(file) {}

    struct Pending {
        Component* component = nullptr;
        const ComponentDesc* desc = nullptr;
    };
    // The file's objects by id; shared with its subtrees that are built later,
    // whose fields may name any object of the file.
    std::shared_ptr<BuiltIds> ids;
    std::vector<Pending> pending;

    const SceneLibrary& library() const { return library_; }
    const std::string& file() const { return file_; }

    GameObject* object(std::string_view id) override {
        auto it = ids->find(id);
        return it == ids->end() ? nullptr : it->second;
    }
    const Template* findTemplate(std::string_view name) override { return library_.findTemplate(name); }
    const ComponentTypeInfo* findComponentType(std::string_view name) const override { return library_.registry().find(name); }

    // Stops at the first value that cannot be applied and leaves the earlier ones written. Taking
    // the objects away is up to the caller.
    bool applyFields(std::string& error) {
        for (const Pending& p : pending) {
            for (auto it = p.desc->fields.begin(); it != p.desc->fields.end(); ++it) {
                std::string why;
                if (!p.desc->type->findField(it.key())->apply(*p.component, it.value(), *this, why)) {
                    error = file_ + ": " + p.desc->jsonPath + "." + it.key() + ": " + why;
                    return false;
                }
            }
        }
        return true;
    }

private:
    const SceneLibrary& library_;
    const std::string& file_;  // the library's own copy, which outlives every build
};

// Declared ahead because it and buildTemplateTree call each other, once for each template placed
// within another.
GameObject* buildObject(const ObjectDesc& d, World& world, Scene& scene, GameObject* parent, BuildScope& scope,
                        std::string& error, GameObject* into = nullptr);

// With `into`, the template's root is that object, already placed under its
// parent; a failure then leaves cleaning up to the caller.
GameObject* buildTemplateTree(const SceneLibrary& library, const Template& tmpl, World& world, Scene& target, GameObject* parent,
                              std::string& error, GameObject* into = nullptr) {
    BuildScope scope(library, tmpl.file());
    if (into) {
        GameObject* root = buildObject(tmpl.root(), world, target, parent, scope, error, into);
        return root && scope.applyFields(error) ? root : nullptr;
    }
    const int siblingsBefore = parent ? parent->childCount() : target.rootCount();
    GameObject* root = buildObject(tmpl.root(), world, target, parent, scope, error);
    if (root && scope.applyFields(error)) return root;
    // Take away whatever part of the tree was made.
    const int siblingsAfter = parent ? parent->childCount() : target.rootCount();
    if (siblingsAfter > siblingsBefore)
        world.discardSubtree(parent ? *parent->child(siblingsBefore) : *target.root(siblingsBefore));
    return nullptr;
}

// The outermost setting wins: an instance with "active": true of a template whose root says false
// starts active. With no setting along the chain the answer is true. The parents' state is not
// considered.
bool startsActive(const ObjectDesc& d) {
    if (d.active) return *d.active;
    return d.instanceTemplate ? startsActive(d.instanceTemplate->root()) : true;
}

// Looks at what is below the object and leaves its own id out, since the root of a waiting subtree
// exists from the start.
bool namesNothingBelow(const ObjectDesc& d) {
    for (const ObjectDesc& child : d.children) {
        if (!child.id.empty() || !namesNothingBelow(child)) return false;
    }
    return true;
}

// Whether a value names an object of the file ("#id"), anywhere inside it.
bool namesAnObject(const nlohmann::json& value) {
    if (detail::isReference(value)) return true;
    if (value.is_array() || value.is_object()) {
        for (const auto& element : value) {
            if (namesAnObject(element)) return true;
        }
    }
    return false;
}

// A placed template's own fields are not searched, because they resolve against that template's
// ids and need nothing from this file.
bool refersToNothing(const ObjectDesc& d) {
    for (const ComponentDesc& c : d.components) {
        for (const auto& value : c.fields) {
            if (namesAnObject(value)) return false;
        }
    }
    for (const ObjectDesc& child : d.children) {
        if (!refersToNothing(child)) return false;
    }
    return true;
}

// What waits: a subtree that starts inactive. An inactive object gets no
// lifecycle call and is skipped by every lookup until it is activated. Its root
// is made at once, so an id on it leads somewhere; an id below it would lead
// into the unbuilt part, so a subtree with one is built at once. A template
// instance's own ids are the template's, so only the children the file adds to
// it can carry one. A plain subtree (an effect that waits to be played, in
// every raft and customer of a level) also waits when nothing in it names
// an object by id, so that it needs nothing of the build it was part of.
bool canWait(const ObjectDesc& d) {
    if (startsActive(d) || !namesNothingBelow(d)) return false;
    return d.instanceTemplate || refersToNothing(d);
}

// The root's name, layer and placement as the eager build leaves them: the
// template's first, then what the instance changes. The tag waits for the
// build, which sets it where the eager build would, among the subtree's own.
void placeRoot(const ObjectDesc& d, GameObject& object) {
    // The innermost template is applied first and each outer level writes over it. With a template
    // scale of 2 and an instance scale of 3 the object ends at 3, and a value that the instance
    // leaves out stays the template's.
    if (d.instanceTemplate) placeRoot(d.instanceTemplate->root(), object);
    if (d.name) object.setName(*d.name);
    if (d.layer) object.setLayer(*d.layer);
    Transform& t = object.transform();
    if (d.position) t.setLocalPosition(*d.position);
    if (d.rotation) t.setLocalEulerAngles(*d.rotation);
    if (d.scale) t.setLocalScale(*d.scale);
}

class DeferredSubtree final : public DeferredBuild {
public:
    DeferredSubtree(const SceneLibrary& library, const ObjectDesc& desc, const std::string& file, std::shared_ptr<BuiltIds> ids)
        : library_(library), desc_(desc), file_(file), ids_(std::move(ids)) {}

    bool build(GameObject& root, std::string& error) override {
        // A plain subtree names nothing outside it, so it is given no ids.
        BuildScope scope(library_, file_, ids_ ? ids_ : std::make_shared<BuiltIds>());
        World& world = root.world();
        // Passing the root as `into` makes buildObject fill that object where it would otherwise
        // create one. Fields follow once the whole subtree stands, as in an eager build.
        if (buildObject(desc_, world, root.scene(), root.parent(), scope, error, &root) && scope.applyFields(error)) {
            return true;
        }
        // Take away whatever part of the tree was made; the root stays, as the data placed it.
        while (root.childCount() > 0) world.discardSubtree(*root.child(root.childCount() - 1));
        return false;
    }

    // Tells how many tags the build will set, without building. An instance that sets a tag, uses
    // a template that sets two and adds one tagged child counts 1 + 2 + 1 = 4. The template's
    // share was worked out by load.
    std::size_t tagAssignments() const override {
        std::size_t n = 0;
        countTags(desc_, n);
        return n;
    }

private:
    static void countTags(const ObjectDesc& d, std::size_t& n) {
        if (d.tag) ++n;
        if (d.instanceTemplate) n += d.instanceTemplate->tagAssignments();
        for (const ObjectDesc& c : d.children) countTags(c, n);
    }

    const SceneLibrary& library_;
    const ObjectDesc& desc_;
    const std::string& file_;
    std::shared_ptr<BuiltIds> ids_;
};

GameObject* buildObject(const ObjectDesc& d, World& world, Scene& scene, GameObject* parent, BuildScope& scope,
                        std::string& error, GameObject* into) {
    if (!into && canWait(d)) {
        GameObject& object = world.createObjectIn(scene, std::string(), parent);
        placeRoot(d, object);
        object.setActive(false);
        if (!d.id.empty()) (*scope.ids)[d.id] = &object;
        // An instance's overrides may name any object of the file, so it keeps
        // the file's ids; a plain subtree that waits names none, and holding
        // them would keep the whole map alive for every waiting effect.
        object.deferBuild(
            std::make_unique<DeferredSubtree>(scope.library(), d, scope.file(), d.instanceTemplate ? scope.ids : nullptr));
        return &object;
    }
    // Building into a waiting root: it is named, placed and inactive already;
    // only its tag is still to be set.
    const bool placed = into != nullptr;
    GameObject* object = nullptr;
    if (d.instanceTemplate) {
        object = buildTemplateTree(scope.library(), *d.instanceTemplate, world, scene, parent, error, into);
        if (!object) return nullptr;
        if (d.name && !placed) object->setName(*d.name);
    } else {
        object = placed ? into : &world.createObjectIn(scene, *d.name, parent);
    }
    if (d.tag) object->setTag(*d.tag);
    if (!placed) {
        if (d.layer) object->setLayer(*d.layer);
        Transform& t = object->transform();
        if (d.position) t.setLocalPosition(*d.position);
        if (d.rotation) t.setLocalEulerAngles(*d.rotation);
        if (d.scale) t.setLocalScale(*d.scale);
    }

    for (const ComponentDesc& c : d.components) {
        Component* target = nullptr;
        if (d.instanceTemplate) {
            for (int i = 0; i < object->componentCount() && !target; ++i) {
                if (c.type->isA(*object->componentAt(i))) target = object->componentAt(i);
            }
        }
        if (!target) target = &object->addComponent(c.type->create());
        if (c.enabled) target->setEnabled(*c.enabled);
        scope.pending.push_back({target, &c});
    }
    if (!d.id.empty()) (*scope.ids)[d.id] = object;
    for (const ObjectDesc& child : d.children) {
        if (!buildObject(child, world, scene, object, scope, error)) return nullptr;
    }
    if (d.active && !placed) object->setActive(*d.active);
    return object;
}

}  // namespace

bool SceneLibrary::readFolder(const std::string& folder, std::vector<DataFile>& files, std::string& error) {
    namespace fs = std::filesystem;
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) {
        error = onOneLine(folder + ": not a folder");
        return false;
    }
    // First what the folder holds and how big, then the reading: a folder over
    // the limits is refused before any of it is in memory.
    struct Entry {
        std::string name;
        fs::path path;
    };
    std::vector<Entry> entries;
    std::uintmax_t total = 0;
    // The entry a failed step was on: stepping on looks at it (to go down into
    // a folder), and a fault there is that entry's.
    std::string at;
    for (fs::recursive_directory_iterator it(folder, ec), end; it != end; it.increment(ec)) {
        if (ec) break;
        // Named as written: resolving the name would follow the very links that may be broken.
        const std::string name = it->path().lexically_relative(folder).generic_string();
        at = name;
        if (it->path().extension() != ".json") continue;
        // A link that leads round in a circle, or an entry whose status the
        // system will not give, is a file of the folder that cannot be read.
        const fs::file_status status = it->status(ec);
        if (ec) {
            error = onOneLine(name + ": cannot be read (" + ec.message() + ")");
            return false;
        }
        if (!fs::is_regular_file(status)) continue;
        const std::uintmax_t size = it->file_size(ec);
        if (ec) {
            error = onOneLine(name + ": cannot be read (" + ec.message() + ")");
            return false;
        }
        if (size > kMaxFileBytes) {
            error = onOneLine(name + ": expected a file of at most " + std::to_string(kMaxFileBytes / (1024 * 1024)) +
                              " MB, but it holds " + std::to_string(size) + " bytes");
            return false;
        }
        total += size;
        entries.push_back({name, it->path()});
    }
    if (ec) {
        error = onOneLine((at.empty() ? folder : at) + ": cannot be read (" + ec.message() + ")");
        return false;
    }
    if (total > kMaxFolderBytes) {
        error = onOneLine(folder + ": expected scene data of at most " + std::to_string(kMaxFolderBytes / (1024 * 1024)) +
                          " MB in all, but its .json files hold " + std::to_string(total) + " bytes");
        return false;
    }
    for (const Entry& entry : entries) {
        std::string text, why;
        if (!readTextFile(entry.path.string(), text, kMaxFileBytes, why)) {
            error = onOneLine(entry.name + ": cannot be read (" + why + ")");
            return false;
        }
        files.push_back({entry.name, std::move(text)});
    }
    std::sort(files.begin(), files.end(), [](const DataFile& a, const DataFile& b) { return a.path < b.path; });
    return true;
}

// --- loading ---

namespace {

// A value that an object grows to once the templates it places are built in,
// worked out once per template: how many tags, objects or levels a tree makes.
// `start(object, placed)` is the object's own value given its template's
// (none when it places none); `addChild(value, child)` adds one child's.
template <class T, class Start, class AddChild>
class GrownValue {
public:
    GrownValue(Start start, AddChild addChild) : start_(start), addChild_(addChild) {}

    T of(const ObjectDesc& d) {
        const T* placed = nullptr;
        if (d.instanceTemplate) {
            auto it = perTemplate_.find(d.instanceTemplate);
            if (it == perTemplate_.end()) it = perTemplate_.emplace(d.instanceTemplate, of(d.instanceTemplate->root())).first;
            placed = &it->second;
        }
        T value = start_(d, placed);
        for (const ObjectDesc& child : d.children) value = addChild_(value, of(child));
        return value;
    }

private:
    Start start_;
    AddChild addChild_;
    std::map<const Template*, T> perTemplate_;
};

template <class T, class Start, class AddChild>
GrownValue<T, Start, AddChild> grownValue(Start start, AddChild addChild) {
    return GrownValue<T, Start, AddChild>(start, addChild);
}

}  // namespace

// One load's work, pass by pass, each on what the passes before it made; a
// pass refuses by throwing a Refusal. Nothing reaches the library unless
// every pass is done.
class SceneLibrary::Loading {
public:
    explicit Loading(const SceneLibrary& library) : library_(library), registry_(library.registry()) {}

    // Each file read as JSON, within the size and nesting limits, an object at the top.
    void parse(const std::vector<DataFile>& files) {
        std::size_t total = 0;
        for (const DataFile& f : files) total += f.text.size();
        if (total > kMaxFolderBytes) {
            throw Refusal{"expected scene data of at most " + std::to_string(kMaxFolderBytes / (1024 * 1024)) +
                          " MB in all, but its files hold " + std::to_string(total) + " bytes"};
        }
        for (const DataFile& f : files) {
            if (f.text.size() > kMaxFileBytes) {
                throw Refusal{f.path + ": expected a file of at most " + std::to_string(kMaxFileBytes / (1024 * 1024)) +
                              " MB, but it holds " + std::to_string(f.text.size()) + " bytes"};
            }
            std::size_t deepAt = 0;
            if (jsonNestingDepth(f.text, kMaxNesting, deepAt) > kMaxNesting) {
                throw Refusal{f.path + ": " + lineAndColumn(f.text, deepAt) + ": expected values nested at most " +
                              std::to_string(kMaxNesting) + " deep"};
            }
            Parsed p{&f, parseJson(f)};
            if (!p.doc.is_object()) refuse(f.path, "", "an object at the top of the file", &p.doc);
            parsed_.push_back(std::move(p));
        }
    }

    // What each file is, by its name: the build list, a template or a scene
    // (named, each name once), or data for the tools.
    void sortByKind() {
        bool sawBuildList = false;
        for (const Parsed& p : parsed_) {
            const std::string& path = p.file->path;
            if (path == "build.json") {
                sawBuildList = true;
                readBuildList(path, p.doc);
            } else if (endsWith(path, ".template.json")) {
                nameTemplate(path, p.doc);
            } else if (endsWith(path, ".scene.json")) {
                nameScene(path, p.doc);
            } else if (endsWith(path, ".tool.json")) {
                // Data for the build's tools (the level checker's thresholds): it must
                // read as JSON, but the game builds nothing from it.
            } else {
                refuse(path, "", "a file named build.json, *.scene.json, *.template.json or *.tool.json");
            }
        }
        if (!sawBuildList) throw Refusal{"build.json: expected the list of scenes in build order, but the file is missing"};
    }

    // Object trees, now that every template name is known, with each instance's template found.
    void readObjectTrees() {
        for (const Parsed& p : parsed_) {
            const std::string& path = p.file->path;
            Reader reader(registry_, path);
            if (endsWith(path, ".template.json")) {
                Template& t = *templates_[p.doc["template"].get<std::string>()];
                t.root_ = reader.readObject(p.doc["root"], "root");
                t.library_ = &library_;
            } else if (endsWith(path, ".scene.json")) {
                SceneDesc& s = *scenes_[p.doc["scene"].get<std::string>()];
                for (std::size_t i = 0; i < p.doc["objects"].size(); ++i) {
                    s.roots.push_back(reader.readObject(p.doc["objects"][i], "objects[" + std::to_string(i) + "]"));
                }
            }
        }
        for (auto& [name, t] : templates_) resolveInstances(t->root_, templates_, t->file_);
        for (auto& [name, s] : scenes_) {
            for (ObjectDesc& root : s->roots) resolveInstances(root, templates_, s->file);
        }
    }

    // A template may not contain itself, however deeply.
    void refuseTemplateCycles() {
        std::map<const Template*, int> state;  // 1: being visited, 2: done
        std::function<void(const Template&)> visit = [&](const Template& t) {
            state[&t] = 1;
            std::vector<const ObjectDesc*> uses;
            findTemplateUses(t.root(), uses);
            for (const ObjectDesc* use : uses) {
                const int s = state[use->instanceTemplate];
                if (s == 1)
                    refuse(t.file(), use->jsonPath + ".instance",
                           "a template that does not contain itself, but \"" + use->instanceOf + "\" leads back to \"" +
                               t.name() + "\"");
                if (s == 0) visit(*use->instanceTemplate);
            }
            state[&t] = 2;
        };
        for (auto& [name, t] : templates_) {
            if (state[t.get()] == 0) visit(*t);
        }
    }

    // How many tags an instance of each template sets as it is built.
    void countTags() {
        auto tags = grownValue<std::size_t>(
            [](const ObjectDesc& d, const std::size_t* placed) { return (d.tag ? 1u : 0u) + (placed ? *placed : 0u); },
            [](std::size_t value, std::size_t child) { return value + child; });
        for (auto& [name, t] : templates_) t->tagAssignments_ = tags.of(t->root_);
    }

    // What each template and scene grows to once its instances are placed, and
    // how deep (building recurses through children and placed templates alike):
    // a few kilobytes of templates that each hold two of the next would
    // otherwise build millions of objects.
    void refuseTreesTooLarge() {
        auto size = grownValue<std::size_t>(
            [](const ObjectDesc&, const std::size_t* placed) { return placed ? *placed : std::size_t{1}; },
            [](std::size_t value, std::size_t child) { return std::min(value + child, kMaxObjects + 1); });
        auto depth = grownValue<int>(
            [](const ObjectDesc&, const int* placed) { return placed ? *placed : 1; },
            [](int value, int child) { return std::min(std::max(value, 1 + child), kMaxObjectDepth + 1); });
        for (auto& [name, t] : templates_) refuseTooLarge(t->file_, size.of(t->root_), depth.of(t->root_));
        for (auto& [name, s] : scenes_) {
            std::size_t total = 0;
            int deepest = 0;
            for (const ObjectDesc& root : s->roots) {
                total = std::min(total + size.of(root), kMaxObjects + 1);
                deepest = std::max(deepest, depth.of(root));
            }
            refuseTooLarge(s->file, total, deepest);
        }
    }

    // Every file's ids once each, and every field's value as its type reads it.
    void checkIdsAndFields() {
        for (auto& [name, t] : templates_) {
            FileScope scope(registry_, templates_);
            collectIds(t->root_, scope, t->file_);
            checkFields(t->root_, scope, t->file_);
            placedIds_[t->file_] = std::move(scope.ids);
        }
        for (auto& [name, s] : scenes_) {
            FileScope scope(registry_, templates_);
            for (const ObjectDesc& root : s->roots) collectIds(root, scope, s->file);
            for (const ObjectDesc& root : s->roots) checkFields(root, scope, s->file);
            placedIds_[s->file] = std::move(scope.ids);
        }
    }

    void checkBuildOrder() const {
        for (std::size_t i = 0; i < buildOrder_.size(); ++i) {
            if (!scenes_.count(buildOrder_[i]))
                refuse("build.json", "scenes[" + std::to_string(i) + "]",
                       "the name of a scene, but there is no scene \"" + buildOrder_[i] + "\"");
        }
    }

    // The component types' own rules, over every template as instantiate
    // builds it and every scene as it is built, instances placed.
    void applyDataRules() {
        for (auto& [name, t] : templates_) applyRules(PlacedObject(t->root_, t->file_, placedIds_));
        for (auto& [name, s] : scenes_) {
            for (const ObjectDesc& root : s->roots) applyRules(PlacedObject(root, s->file, placedIds_));
        }
    }

    // The rules over the build list as a whole, each scene in it as it is built.
    void applySceneListRules() {
        if (registry_.sceneListRules().empty()) return;
        std::vector<PlacedScene> list;
        for (std::size_t i = 0; i < buildOrder_.size(); ++i) {
            const SceneDesc& s = *scenes_.at(buildOrder_[i]);
            PlacedScene placed{s.name, {"build.json", "scenes[" + std::to_string(i) + "]"}, {}};
            for (const ObjectDesc& root : s.roots) placed.roots.push_back(PlacedObject(root, s.file, placedIds_));
            list.push_back(std::move(placed));
        }
        for (const SceneListRule& rule : registry_.sceneListRules()) {
            rule(list, report_);
            if (report_.refused()) throw Refusal{report_.refusal()};
        }
    }

    // What the load gives the library, once every pass is done.
    std::map<std::string, std::unique_ptr<Template>, std::less<>> templates_;
    std::map<std::string, std::unique_ptr<SceneDesc>, std::less<>> scenes_;
    std::vector<std::string> buildOrder_;
    SceneDataReport report_;

private:
    struct Parsed {
        const DataFile* file = nullptr;
        json doc;
    };

    static json parseJson(const DataFile& f) {
        try {
            return json::parse(f.text);
        } catch (const json::parse_error& e) {
            const std::string what = e.what();
            const auto at = what.find("syntax error");
            throw Refusal{f.path + ": " + lineAndColumn(f.text, e.byte > 0 ? e.byte - 1 : 0) + ": expected valid JSON (" +
                          (at == std::string::npos ? what : what.substr(at)) + ")"};
        } catch (const json::exception& e) {
            // A number too large for any type ("1e999") and the like.
            const std::string what = e.what();
            const auto at = what.find("] ");
            throw Refusal{f.path + ": expected valid JSON (" + (at == std::string::npos ? what : what.substr(at + 2)) + ")"};
        }
    }

    void readBuildList(const std::string& path, const json& doc) {
        if (!doc.contains("scenes") || !doc["scenes"].is_array() || doc.size() != 1)
            refuse(path, "scenes", "the list of scene names in build order");
        for (std::size_t i = 0; i < doc["scenes"].size(); ++i) {
            const json& n = doc["scenes"][i];
            if (!n.is_string()) refuse(path, "scenes[" + std::to_string(i) + "]", "a scene name", &n);
            buildOrder_.push_back(n.get<std::string>());
        }
    }

    void nameTemplate(const std::string& path, const json& doc) {
        if (!doc.contains("template") || !doc["template"].is_string()) refuse(path, "template", "the template's name");
        if (!doc.contains("root")) refuse(path, "root", "the template's root object");
        if (doc.size() != 2) refuse(path, "", "only the keys \"template\" and \"root\"");
        auto t = std::make_unique<Template>();
        t->name_ = doc["template"].get<std::string>();
        t->file_ = path;
        if (templates_.count(t->name_))
            refuse(path, "template",
                   "a template name used once, but \"" + t->name_ + "\" is also defined in " + templates_[t->name_]->file_);
        templates_[t->name_] = std::move(t);
    }

    void nameScene(const std::string& path, const json& doc) {
        if (!doc.contains("scene") || !doc["scene"].is_string()) refuse(path, "scene", "the scene's name");
        if (!doc.contains("objects") || !doc["objects"].is_array()) refuse(path, "objects", "the scene's list of root objects");
        if (doc.size() != 2) refuse(path, "", "only the keys \"scene\" and \"objects\"");
        auto s = std::make_unique<SceneDesc>();
        s->name = doc["scene"].get<std::string>();
        s->file = path;
        if (scenes_.count(s->name))
            refuse(path, "scene", "a scene name used once, but \"" + s->name + "\" is also defined in " + scenes_[s->name]->file);
        scenes_[s->name] = std::move(s);
    }

    static void refuseTooLarge(const std::string& file, std::size_t size, int depth) {
        if (size > kMaxObjects) {
            refuse(file, "",
                   "at most " + std::to_string(kMaxObjects) + " objects once its templates are placed, but it builds more");
        }
        if (depth > kMaxObjectDepth) {
            refuse(file, "",
                   "objects nested at most " + std::to_string(kMaxObjectDepth) +
                       " deep once its templates are placed, but they go deeper");
        }
    }

    void applyRules(const PlacedObject& object) {
        if (object.carriesRules()) {
            for (const PlacedComponent& component : object.components()) {
                for (const DataRule& rule : component.type().rules) {
                    rule(component, report_);
                    if (report_.refused()) throw Refusal{report_.refusal()};
                }
            }
        }
        for (const PlacedObject& child : object.children()) applyRules(child);
    }

    const SceneLibrary& library_;
    const ComponentRegistry& registry_;
    std::vector<Parsed> parsed_;
    PlacedIds placedIds_;
};

bool SceneLibrary::load(const std::vector<DataFile>& files, std::string& error, std::vector<std::string>* warnings) {
    Loading loading(*this);
    try {
        loading.parse(files);
        loading.sortByKind();
        loading.readObjectTrees();
        loading.refuseTemplateCycles();
        loading.countTags();
        loading.refuseTreesTooLarge();
        loading.checkIdsAndFields();
        loading.checkBuildOrder();
        loading.applyDataRules();
        loading.applySceneListRules();
    } catch (const Refusal& r) {
        error = onOneLine(r.message);
        return false;
    }
    templates_ = std::move(loading.templates_);
    scenes_ = std::move(loading.scenes_);
    buildOrder_ = std::move(loading.buildOrder_);
    for (auto& [name, t] : templates_) t->library_ = this;
    for (const std::string& warning : loading.report_.warnings()) {
        if (warnings) {
            warnings->push_back(onOneLine(warning));
        } else {
            logWarning(onOneLine(warning));
        }
    }
    return true;
}

// Null means there is no such template. The pointer belongs to the library and is good until
// another load succeeds or the library goes.
const Template* SceneLibrary::findTemplate(std::string_view name) const {
    auto it = templates_.find(name);
    return it == templates_.end() ? nullptr : it->second.get();
}

const SceneDesc* SceneLibrary::findScene(std::string_view name) const {
    auto it = scenes_.find(name);
    return it == scenes_.end() ? nullptr : it->second.get();
}

// Gives the scenes in build order, each with a function that builds it. That function keeps a
// pointer to the library and to the description, so the list must not be used after the library is
// gone or has loaded again.
std::vector<SceneListEntry> SceneLibrary::sceneList() const {
    std::vector<SceneListEntry> list;
    for (const std::string& name : buildOrder_) {
        const SceneDesc* desc = findScene(name);
        list.push_back({name, [this, desc](World& world, Scene& scene, std::string& error) {
                            return buildScene(*desc, world, scene, error);
                        }});
    }
    return list;
}

// The roots share one scope and their fields are applied after the last of them, so objects under
// different roots can name each other. On false, what was made is still in the target; nothing is
// taken away here.
bool SceneLibrary::buildScene(const SceneDesc& scene, World& world, Scene& target, std::string& error) const {
    BuildScope scope(*this, scene.file);
    for (const ObjectDesc& root : scene.roots) {
        if (!buildObject(root, world, target, nullptr, scope, error)) return false;
    }
    return scope.applyFields(error);
}

// With a null parent the object becomes a root of the target scene. On null the error is filled in
// and the part that was made has been discarded.
GameObject* SceneLibrary::buildTemplate(const Template& tmpl, World& world, Scene& target, GameObject* parent,
                                        std::string& error) const {
    return buildTemplateTree(*this, tmpl, world, target, parent, error);
}

}  // namespace engine

// CompiledScenes.cpp: the byte layout of a scene library, written and read.
#include "engine/scene/CompiledScenes.h"

#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/SceneData.h"
#include "engine/scene/SceneLibrary.h"

#include <cstring>

namespace engine {

namespace {

// The compiled form is one run of bytes with no field names or padding, so Writer and Reader have
// to make the same calls in the same order. After these four bytes come the version, the warnings,
// the build order, the names of all templates, the template bodies and then the scenes. Objects
// nest depth first, each list behind its count. A changed layout needs a new kVersion, since
// read() refuses every version but its own.
constexpr char kMagic[4] = {'R', 'L', 'S', 'C'};

// A field value's kind, the byte before it.
enum ValueKind : std::uint8_t { kNull, kFalse, kTrue, kUnsigned, kInteger, kFloat, kString, kArray, kObject };

// What an object description carries besides its lists, one bit each.
enum ObjectFlag : std::uint8_t {
    // The bit positions are part of the format, and these eight fill the byte: one more flag would
    // need a wider field on both sides.
    kHasName = 1u << 0,
    kHasTag = 1u << 1,
    kHasLayer = 1u << 2,
    // Two bits, because an object that says nothing about being active differs from one that says
    // false: nothing sets neither bit, false gives 0x08 and true gives 0x18.
    kHasActive = 1u << 3,
    kActive = 1u << 4,
    kHasPosition = 1u << 5,
    kHasRotation = 1u << 6,
    kHasScale = 1u << 7,
};

// Appends to one growing buffer. Nothing in the bytes says what comes next, so each method here
// has its counterpart in Reader, and the two must change together.
class Writer {
public:
    std::vector<std::uint8_t> bytes;

    void u8(std::uint8_t v) { bytes.push_back(v); }
    void u32(std::uint32_t v) {
        // Lowest byte first whatever the machine's own order: 0x01020304 goes out as 04 03 02 01.
        for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    }
    void f32(float v) {
        // The bits are copied, not converted, so negative zero and NaN survive; going through
        // u32() fixes the byte order as well.
        std::uint32_t bits = 0;
        std::memcpy(&bits, &v, sizeof bits);
        u32(bits);
    }
    void vec3(const Vec3& v) {
        f32(v.x);
        f32(v.y);
        f32(v.z);
    }
    void blob(const std::uint8_t* data, std::size_t size) {
        // The length goes first and no terminator follows: the string "box" takes seven bytes, 03
        // 00 00 00 and its three letters.
        u32(static_cast<std::uint32_t>(size));
        bytes.insert(bytes.end(), data, data + size);
    }
    void str(const std::string& s) { blob(reinterpret_cast<const std::uint8_t*>(s.data()), s.size()); }
    void u64(std::uint64_t v) {
        // Low half first, as Reader::u64() takes them.
        u32(static_cast<std::uint32_t>(v));
        u32(static_cast<std::uint32_t>(v >> 32));
    }

    // A field value with its kind: whole numbers stay whole (signed or not) and
    // others keep every bit of their double, as the JSON reader left them.
    void value(const nlohmann::json& v) {
        switch (v.type()) {
            case nlohmann::json::value_t::boolean: u8(v.get<bool>() ? kTrue : kFalse); return;
            case nlohmann::json::value_t::number_unsigned:
                u8(kUnsigned);
                u64(v.get<std::uint64_t>());
                return;
            case nlohmann::json::value_t::number_integer:
                u8(kInteger);
                // The cast wraps modulo 2^64, so -1 goes out as eight FF bytes; Reader casts back
                // to the signed type.
                u64(static_cast<std::uint64_t>(v.get<std::int64_t>()));
                return;
            case nlohmann::json::value_t::number_float: {
                u8(kFloat);
                const double d = v.get<double>();
                std::uint64_t bits = 0;
                std::memcpy(&bits, &d, sizeof bits);
                u64(bits);
                return;
            }
            case nlohmann::json::value_t::string:
                u8(kString);
                str(v.get_ref<const std::string&>());
                return;
            case nlohmann::json::value_t::array:
                u8(kArray);
                u32(static_cast<std::uint32_t>(v.size()));
                for (const nlohmann::json& e : v) value(e);
                return;
            case nlohmann::json::value_t::object:
                u8(kObject);
                u32(static_cast<std::uint32_t>(v.size()));
                // Members go out in the map's sorted key order, which lets Reader add each one at
                // the end of its own map.
                for (auto it = v.begin(); it != v.end(); ++it) {
                    str(it.key());
                    value(it.value());
                }
                return;
            default: u8(kNull); return;  // null; scene data holds no binary values
        }
    }

    void object(const ObjectDesc& d) {
        str(d.jsonPath);
        str(d.id);
        // The flags are gathered before any optional value is written, because Reader must know
        // which ones follow. An absent value takes no bytes at all.
        std::uint8_t flags = 0;
        if (d.name) flags |= kHasName;
        if (d.tag) flags |= kHasTag;
        if (d.layer) flags |= kHasLayer;
        if (d.active) flags |= kHasActive | (*d.active ? kActive : 0);
        if (d.position) flags |= kHasPosition;
        if (d.rotation) flags |= kHasRotation;
        if (d.scale) flags |= kHasScale;
        u8(flags);
        // The order of these lines is the format. "active" has no line here, its value being in
        // the flags already.
        if (d.name) str(*d.name);
        if (d.tag) str(*d.tag);
        if (d.layer) u8(static_cast<std::uint8_t>(*d.layer));
        if (d.position) vec3(*d.position);
        if (d.rotation) vec3(*d.rotation);
        if (d.scale) vec3(*d.scale);
        // An empty name means the object is no instance. Only the name is written; the pointer to
        // the template is looked up again on reading.
        str(d.instanceOf);
        u32(static_cast<std::uint32_t>(d.components.size()));
        for (const ComponentDesc& c : d.components) {
            // The type goes by name, so that reading finds it in the registry of the running game.
            str(c.type->name);
            // Three states in one byte: 0 for not given, 1 for false, 2 for true.
            u8(c.enabled ? (*c.enabled ? 2 : 1) : 0);
            str(c.jsonPath);
            value(c.fields);
        }
        u32(static_cast<std::uint32_t>(d.children.size()));
        for (const ObjectDesc& child : d.children) object(child);
    }
};

// Reads what Writer wrote; the first read past the end, or any value out of
// place, marks the whole reading failed (and every later read gives zeros).
class Reader {
public:
    // The template map is held by reference and may still be empty here: read() fills it before
    // the first object is read. It must outlive the reader.
    Reader(const std::uint8_t* bytes, std::size_t size, const ComponentRegistry& registry,
           const std::map<std::string, std::unique_ptr<Template>, std::less<>>& templates)
        : at_(bytes), end_(bytes + size), registry_(registry), templates_(templates) {}

    // The reason doubles as the failure flag, so a reason passed to fail() must not be empty.
    bool failed() const { return !why_.empty(); }
    const std::string& why() const { return why_; }
    void fail(const std::string& why) {
        // The first reason stands, as later ones are mostly its consequences. Moving to the end
        // leaves no bytes, so the reads that follow come up short too.
        if (why_.empty()) why_ = why;
        at_ = end_;
    }

    bool take(void* out, std::size_t n) {
        // Compares the bytes left with n instead of advancing the pointer first, which could carry
        // it past the end of the buffer.
        if (static_cast<std::size_t>(end_ - at_) < n) {
            fail("cut short");
            std::memset(out, 0, n);
            return false;
        }
        std::memcpy(out, at_, n);
        at_ += n;
        return true;
    }
    std::uint8_t u8() {
        std::uint8_t v = 0;
        take(&v, 1);
        return v;
    }
    std::uint32_t u32() {
        std::uint8_t b[4];
        // b needs no initial value: take() fills it, with zeros on failure.
        take(b, 4);
        return static_cast<std::uint32_t>(b[0]) | static_cast<std::uint32_t>(b[1]) << 8 | static_cast<std::uint32_t>(b[2]) << 16 |
               static_cast<std::uint32_t>(b[3]) << 24;
    }
    float f32() {
        const std::uint32_t bits = u32();
        float v = 0.0f;
        std::memcpy(&v, &bits, sizeof v);
        return v;
    }
    Vec3 vec3() {
        // x, y and z are read in the order written; a braced list is evaluated left to right, so z
        // comes last.
        const float x = f32(), y = f32();
        return {x, y, f32()};
    }
    // A count of things that each take at least `least` bytes: a count the
    // bytes left cannot hold is a damaged file, refused before anything is reserved.
    std::uint32_t count(std::size_t least) {
        const std::uint32_t n = u32();
        // Dividing avoids the overflow that n * least could run into. With 20 bytes left and least
        // 4, a count of 5 passes and 6 is refused.
        if (static_cast<std::size_t>(end_ - at_) / least < n) {
            fail("cut short");
            return 0;
        }
        return n;
    }
    std::pair<const std::uint8_t*, std::size_t> blob() {
        // count(1) has checked that n bytes are left, so the step below stays inside the buffer;
        // on failure n is 0 and the blob is empty. The pointer leads into the caller's bytes, and
        // str() makes the copy.
        const std::uint32_t n = count(1);
        const std::uint8_t* start = at_;
        at_ += n;
        return {start, n};
    }
    std::string str() {
        const auto [data, size] = blob();
        return std::string(reinterpret_cast<const char*>(data), size);
    }
    std::uint64_t u64() {
        // The low half is read in a statement of its own, because C++ does not fix which operand
        // of | is evaluated first.
        const std::uint64_t low = u32();
        return low | static_cast<std::uint64_t>(u32()) << 32;
    }

    nlohmann::json value(int depth) {
        // The recursion follows the data, so the depth is bounded before anything is read. A
        // component's fields start at 0, and each array or object adds one.
        if (depth > static_cast<int>(SceneLibrary::kMaxNesting)) {
            fail("values nested too deep");
            return nullptr;
        }
        switch (u8()) {
            case kNull: return nullptr;
            case kFalse: return false;
            case kTrue: return true;
            case kUnsigned: return u64();
            case kInteger: return static_cast<std::int64_t>(u64());
            case kFloat: {
                const std::uint64_t bits = u64();
                double d = 0.0;
                std::memcpy(&d, &bits, sizeof d);
                return d;
            }
            case kString: return str();
            case kArray: {
                nlohmann::json list = nlohmann::json::array();
                auto& elements = list.get_ref<nlohmann::json::array_t&>();
                // One byte is the least an element can take: null, false and true are a kind byte
                // and nothing more.
                const std::uint32_t n = count(1);
                elements.reserve(n);
                // The failure test ends the loop early; without it a failed read would go on
                // adding nulls up to n, since a kind read as 0 is kNull.
                for (std::uint32_t i = 0; i < n && !failed(); ++i) elements.push_back(value(depth + 1));
                return list;
            }
            case kObject: {
                nlohmann::json object = nlohmann::json::object();
                auto& members = object.get_ref<nlohmann::json::object_t&>();
                // A member takes at least five bytes: four for the length of its key and one for
                // the kind of its value.
                const std::uint32_t n = count(5);
                for (std::uint32_t i = 0; i < n && !failed(); ++i) {
                    // The key is read before the call below, since the order in which a call's
                    // arguments are evaluated is not fixed and the key's bytes come first.
                    std::string key = str();
                    // Written in the map's own order, so each goes in at the end.
                    members.emplace_hint(members.end(), std::move(key), value(depth + 1));
                }
                return object;
            }
            default: fail("a field value of no known kind"); return nullptr;
        }
    }

    ObjectDesc object(int depth) {
        ObjectDesc d;
        // A root has depth 0 and each level of children adds one, so an object at exactly
        // kMaxObjectDepth is still accepted.
        if (depth > SceneLibrary::kMaxObjectDepth) {
            fail("objects nested too deep");
            return d;
        }
        d.jsonPath = str();
        d.id = str();
        const std::uint8_t flags = u8();
        // Same order as in Writer::object(). A value whose flag is clear stays unset, so "not
        // given" survives the round trip.
        if (flags & kHasName) d.name = str();
        if (flags & kHasTag) d.tag = str();
        if (flags & kHasLayer) d.layer = u8();
        if (flags & kHasActive) d.active = (flags & kActive) != 0;
        if (flags & kHasPosition) d.position = vec3();
        if (flags & kHasRotation) d.rotation = vec3();
        if (flags & kHasScale) d.scale = vec3();
        d.instanceOf = str();
        if (!d.instanceOf.empty()) {
            // Every template name is in the map before the first body is read, so one that comes
            // later in the file is found too. Its root may not be read yet; only its address is
            // taken here.
            const auto it = templates_.find(d.instanceOf);
            if (it == templates_.end()) {
                fail("an instance of a template it does not hold, \"" + d.instanceOf + "\"");
                return d;
            }
            d.instanceTemplate = it->second.get();
        }
        // A floor for the bytes of one component: the lengths of type name and path (4 each), the
        // enabled byte, and the member count of its fields (4), 13 in all. With 26 bytes left, 2
        // components pass and 3 are refused.
        const std::uint32_t components = count(4 + 1 + 4 + 4);
        d.components.reserve(components);
        for (std::uint32_t i = 0; i < components && !failed(); ++i) {
            ComponentDesc c;
            const std::string type = str();
            c.type = registry_.find(type);
            // The rest of the loop body still runs after a failure, but it reads zeros, and the
            // complaint below about the fields cannot replace this reason.
            if (!c.type) fail("a component type this game does not have, \"" + type + "\"");
            const std::uint8_t enabled = u8();
            // 0 leaves the setting unset, as Writer means it.
            if (enabled) c.enabled = enabled == 2;
            c.jsonPath = str();
            c.fields = value(0);
            if (!c.fields.is_object()) fail("field values that are not an object");
            d.components.push_back(std::move(c));
        }
        // The least an object takes, 21 bytes: the lengths of its path, id and template name, the
        // flags byte, and its two counts.
        const std::uint32_t children = count(4 + 4 + 1 + 4 + 4 + 4);
        d.children.reserve(children);
        for (std::uint32_t i = 0; i < children && !failed(); ++i) d.children.push_back(object(depth + 1));
        return d;
    }

private:
    // The unread part of the caller's buffer, which the reader does not own; fail() makes it
    // empty.
    const std::uint8_t* at_;
    const std::uint8_t* end_;
    std::string why_;
    const ComponentRegistry& registry_;
    const std::map<std::string, std::unique_ptr<Template>, std::less<>>& templates_;
};

}  // namespace

// Templates and scenes go out in the order of their maps and the build order in its own, so the
// same library and warnings give the same bytes.
std::vector<std::uint8_t> CompiledScenes::write(const SceneLibrary& library, const std::vector<std::string>& warnings) {
    Writer w;
    w.bytes.insert(w.bytes.end(), kMagic, kMagic + 4);
    w.u32(kVersion);
    w.u32(static_cast<std::uint32_t>(warnings.size()));
    for (const std::string& warning : warnings) w.str(warning);
    w.u32(static_cast<std::uint32_t>(library.buildOrder_.size()));
    for (const std::string& name : library.buildOrder_) w.str(name);
    // Every template's name before any body, so that an instance may name a
    // template that comes later.
    w.u32(static_cast<std::uint32_t>(library.templates_.size()));
    for (const auto& [name, t] : library.templates_) w.str(name);
    // The names are not repeated here: bodies are matched to names by position, so both loops must
    // walk the map in the same order.
    for (const auto& [name, t] : library.templates_) {
        w.str(t->file_);
        w.u32(static_cast<std::uint32_t>(t->tagAssignments_));
        w.object(t->root_);
    }
    w.u32(static_cast<std::uint32_t>(library.scenes_.size()));
    for (const auto& [name, s] : library.scenes_) {
        w.str(s->name);
        w.str(s->file);
        w.u32(static_cast<std::uint32_t>(s->roots.size()));
        for (const ObjectDesc& root : s->roots) w.object(root);
    }
    // A member of a local object is not moved by a plain return, so without std::move the whole
    // buffer would be copied.
    return std::move(w.bytes);
}

// Reads everything into local containers and hands them to the library only once all of it has
// passed, so a false return leaves the library and the warnings as they were and sets only the
// error.
bool CompiledScenes::read(const std::uint8_t* bytes, std::size_t size, SceneLibrary& library, std::vector<std::string>& warnings,
                          std::string& error) {
    std::map<std::string, std::unique_ptr<Template>, std::less<>> templates;
    std::map<std::string, std::unique_ptr<SceneDesc>, std::less<>> scenes;
    std::vector<std::string> buildOrder, written;
    Reader r(bytes, size, library.registry(), templates);
    char magic[4] = {};
    r.take(magic, 4);
    // With fewer than four bytes take() has failed already, and the reason stays "cut short".
    if (std::memcmp(magic, kMagic, 4) != 0) r.fail("not compiled scenes");
    // Checked before anything else is read, because the bytes after it have a meaning only within
    // their own version.
    if (!r.failed() && r.u32() != kVersion) r.fail("compiled scenes of another format version");
    try {
        // Each count is read once, in the loop's first part. Its 4 is the length field that even
        // an empty string has.
        for (std::uint32_t i = 0, n = r.count(4); i < n && !r.failed(); ++i) written.push_back(r.str());
        for (std::uint32_t i = 0, n = r.count(4); i < n && !r.failed(); ++i) buildOrder.push_back(r.str());
        const std::uint32_t templateCount = r.count(4);
        std::vector<Template*> inOrder;
        for (std::uint32_t i = 0; i < templateCount && !r.failed(); ++i) {
            auto t = std::make_unique<Template>();
            t->name_ = r.str();
            t->library_ = &library;
            inOrder.push_back(t.get());
            templates[t->name_] = std::move(t);
        }
        // Bodies come in the order of the names, which need not be the order of the map being
        // filled.
        for (Template* t : inOrder) {
            if (r.failed()) break;
            t->file_ = r.str();
            t->tagAssignments_ = r.u32();
            t->root_ = r.object(0);
        }
        for (std::uint32_t i = 0, n = r.count(4); i < n && !r.failed(); ++i) {
            auto s = std::make_unique<SceneDesc>();
            s->name = r.str();
            s->file = r.str();
            for (std::uint32_t k = 0, roots = r.count(4); k < roots && !r.failed(); ++k) s->roots.push_back(r.object(0));
            scenes[s->name] = std::move(s);
        }
    } catch (const nlohmann::json::exception& e) {
        r.fail(std::string("field values that do not read (") + e.what() + ")");
    } catch (const std::bad_alloc&) {
        r.fail("more than this process can hold");
    }
    // The build order stands before the scenes in the file, so its names can be checked only now
    // that all scenes are read.
    for (const std::string& name : buildOrder) {
        if (!r.failed() && !scenes.count(name)) r.fail("a build order naming a scene it does not hold, \"" + name + "\"");
    }
    if (r.failed()) {
        error = "compiled scenes: " + r.why();
        return false;
    }
    // From here on nothing can be refused. Moving the map leaves the templates where they are on
    // the heap, so the pointers that instances hold stay valid.
    library.templates_ = std::move(templates);
    library.scenes_ = std::move(scenes);
    library.buildOrder_ = std::move(buildOrder);
    warnings = std::move(written);
    return true;
}

}  // namespace engine

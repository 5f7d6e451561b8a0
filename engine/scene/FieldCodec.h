// FieldCodec.h: how each kind of component field is read from scene data.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/LayerMask.h"
#include "engine/core/Math.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <limits>
#include <map>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace engine {

// Turns JSON values into typed component members in two steps. The check from info() judges a
// value through a FieldChecker before anything is built; apply() later writes it into the member
// through a FieldResolver, which supplies the live objects and templates. The member's type picks
// the codec at compile time, and the list and map codecs pass their elements to the element type's
// codec, putting the element's place in front of the path it reports. The apply() of numbers,
// vectors and lists does not test the value's shape again, so the check must have accepted it
// first.
class Template;
struct ComponentTypeInfo;
struct EventBinding;

// What a field may refer to, asked before anything is built.
class FieldChecker {
public:
    virtual ~FieldChecker() = default;
    virtual bool hasObject(std::string_view id) const = 0;
    // The wanted type comes as a test on a Component, since a virtual function cannot be a
    // template over that type. The codecs call this only after hasObject() has accepted the id.
    virtual bool objectHasComponent(std::string_view id, bool (*isA)(const Component&)) const = 0;
    virtual bool hasTemplate(std::string_view name) const = 0;
    virtual const ComponentTypeInfo* findComponentType(std::string_view name) const = 0;
};

// What a field refers to, asked while a scene or template is being built.
class FieldResolver {
public:
    virtual ~FieldResolver() = default;
    // The codecs below read a null result from object() or findTemplate() as "not found" and turn
    // it into an error that names the id or template.
    virtual GameObject* object(std::string_view id) = 0;
    virtual const Template* findTemplate(std::string_view name) = 0;
    virtual const ComponentTypeInfo* findComponentType(std::string_view name) const = 0;
};

// check() returns true when the value is acceptable; otherwise it names what was
// expected and, for a nested value, the path below the field ("[2]").
using FieldCheck =
    std::function<bool(const nlohmann::json& value, const FieldChecker& checker, std::string& subPath, std::string& expected)>;

struct FieldCodecInfo {
    FieldCheck check;
};

// The second parameter lets a partial specialisation apply to a whole family of types, such as
// enums or pointers to components, through enable_if. The primary template has no body, so
// registering a member of an unsupported type fails when it is compiled, not when a scene is
// loaded.
template <class T, class Enable = void>
struct FieldCodec;  // no codec for this member type: declare one below

namespace detail {

// A lone "#" is refused because it carries no id. The string test has to come first, as get_ref
// throws on a value of another kind.
inline bool isReference(const nlohmann::json& v) {
    return v.is_string() && v.get_ref<const std::string&>().size() > 1 && v.get_ref<const std::string&>()[0] == '#';
}

// Drops the "#", so "#door" gives "door". Call it only on a value that isReference() accepts. The
// view points into the JSON value's own string and must not outlive it.
inline std::string_view referenceId(const nlohmann::json& v) {
    return std::string_view(v.get_ref<const std::string&>()).substr(1);
}

// A number that a float holds as it is: not infinite, not NaN, not past 3.4e38
// (which would turn into an infinity and poison every sum it takes part in).
inline bool isFloat(const nlohmann::json& v) {
    // The value is measured as a double, before any narrowing: 1e39 is finite as a double but
    // beyond the largest float, so it is refused here. Only the size is tested; 0.1 passes
    // although a float rounds it.
    if (!v.is_number()) return false;
    const double d = v.get<double>();
    return std::isfinite(d) && std::fabs(d) <= static_cast<double>(std::numeric_limits<float>::max());
}


// A fixed-length array whose elements each pass `element`: a fault inside it
// is named by its element ("[1]") and what that element should be, so that the
// message points at the very number to change. `whole` says what the array is.
inline bool checkElements(const nlohmann::json& v, std::initializer_list<std::size_t> sizes, const char* whole,
                          bool (*element)(const nlohmann::json&), const char* elementExpected, std::string& sub,
                          std::string& expected) {
    // The length is settled before any element is looked at, so a wrong length is reported for the
    // array as a whole and sub stays as it was. Several lengths may be allowed, as for a colour
    // with or without alpha.
    if (!v.is_array() || std::find(sizes.begin(), sizes.end(), v.size()) == sizes.end()) {
        expected = whole;
        return false;
    }
    for (std::size_t i = 0; i < v.size(); ++i) {
        // Stops at the first bad element. For the colour [0.2, 1.5, 0], element 1 fails, so sub
        // becomes "[1]" and the message asks for a number from 0 to 1.
        if (!element(v[i])) {
            sub = "[" + std::to_string(i) + "]";
            expected = std::string(elementExpected) + " (in " + whole + ")";
            return false;
        }
    }
    return true;
}

// Colour channels run from 0 to 1; anything else is a typing slip, not a colour.
inline bool isChannel(const nlohmann::json& v) { return isFloat(v) && v.get<double>() >= 0.0 && v.get<double>() <= 1.0; }

// The upper limit keeps the shift in the LayerMask codec within 32 bits. An unsigned number too
// large for 64 signed bits turns negative in the conversion, and the lower limit then refuses it.
inline bool isLayer(const nlohmann::json& v) {
    return v.is_number_integer() && v.get<std::int64_t>() >= 0 && v.get<std::int64_t>() <= 31;
}

template <class T>
FieldCodecInfo simple(const char* expected, bool (*ok)(const nlohmann::json&)) {
    // The lambda keeps the expected text as a bare pointer, so callers must pass a string that
    // lives as long as the codec info, such as a literal. The path is left alone because a simple
    // value has nothing below it.
    return {[expected, ok](const nlohmann::json& v, const FieldChecker&, std::string&, std::string& exp) {
        if (ok(v)) return true;
        exp = expected;
        return false;
    }};
}

}  // namespace detail

template <>
struct FieldCodec<bool> {
    static FieldCodecInfo info() {
        return detail::simple<bool>("true or false", [](const nlohmann::json& v) { return v.is_boolean(); });
    }
    static bool apply(bool& out, const nlohmann::json& v, FieldResolver&, std::string&) {
        out = v.get<bool>();
        return true;
    }
};

template <>
struct FieldCodec<std::int32_t> {
    static bool ok(const nlohmann::json& v) {
        // Unsigned numbers need their own branch ahead of the next one, because the JSON library
        // counts them as integers too. Read as signed, 18446744073709551615 would become -1 and
        // pass the range test.
        if (v.is_number_unsigned()) return v.get<std::uint64_t>() <= std::numeric_limits<std::int32_t>::max();
        if (v.is_number_integer()) {
            const auto x = v.get<std::int64_t>();
            return x >= std::numeric_limits<std::int32_t>::min() && x <= std::numeric_limits<std::int32_t>::max();
        }
        return false;
    }
    static FieldCodecInfo info() { return detail::simple<std::int32_t>("a whole number (32-bit)", ok); }
    static bool apply(std::int32_t& out, const nlohmann::json& v, FieldResolver&, std::string&) {
        // The narrowing loses nothing for a value that ok() accepted, since that lies within the
        // 32-bit range.
        out = static_cast<std::int32_t>(v.get<std::int64_t>());
        return true;
    }
};

template <>
struct FieldCodec<float> {
    static FieldCodecInfo info() {
        return detail::simple<float>("a number (finite, at most 3.4e38 either way)", detail::isFloat);
    }
    static bool apply(float& out, const nlohmann::json& v, FieldResolver&, std::string&) {
        out = v.get<float>();
        return true;
    }
};

template <>
struct FieldCodec<std::string> {
    static FieldCodecInfo info() {
        return detail::simple<std::string>("a text", [](const nlohmann::json& v) { return v.is_string(); });
    }
    static bool apply(std::string& out, const nlohmann::json& v, FieldResolver&, std::string&) {
        out = v.get<std::string>();
        return true;
    }
};

template <>
struct FieldCodec<Vec2> {
    static FieldCodecInfo info() {
        return {[](const nlohmann::json& v, const FieldChecker&, std::string& sub, std::string& expected) {
            return detail::checkElements(v, {2}, "an array of 2 numbers (finite, at most 3.4e38 either way)", detail::isFloat,
                                         "a number", sub, expected);
        }};
    }
    static bool apply(Vec2& out, const nlohmann::json& v, FieldResolver&, std::string&) {
        // Indexing relies on the check having found exactly two elements; the JSON library does
        // not test the bounds of a const array here.
        out = {v[0].get<float>(), v[1].get<float>()};
        return true;
    }
};

template <>
struct FieldCodec<Vec3> {
    static FieldCodecInfo info() {
        return {[](const nlohmann::json& v, const FieldChecker&, std::string& sub, std::string& expected) {
            return detail::checkElements(v, {3}, "an array of 3 numbers (finite, at most 3.4e38 either way)", detail::isFloat,
                                         "a number", sub, expected);
        }};
    }
    static bool apply(Vec3& out, const nlohmann::json& v, FieldResolver&, std::string&) {
        out = {v[0].get<float>(), v[1].get<float>(), v[2].get<float>()};
        return true;
    }
};

template <>
struct FieldCodec<Color> {
    static FieldCodecInfo info() {
        return {[](const nlohmann::json& v, const FieldChecker&, std::string& sub, std::string& expected) {
            return detail::checkElements(v, {3, 4}, "a colour: an array of 3 or 4 numbers from 0 to 1 (red, green, blue, alpha)",
                                         detail::isChannel, "a number from 0 to 1", sub, expected);
        }};
    }
    static bool apply(Color& out, const nlohmann::json& v, FieldResolver&, std::string&) {
        // Alpha is optional: [1, 0.5, 0] gives an opaque colour with alpha 1. The size test also
        // keeps v[3] from being read when the array has three elements.
        out = {v[0].get<float>(), v[1].get<float>(), v[2].get<float>(), v.size() == 4 ? v[3].get<float>() : 1.0f};
        return true;
    }
};

// A field that takes one of a few words: declare the words of an enum once,
// beside it, as
//   template <> struct FieldEnumNames<Look> {
//       static constexpr std::pair<Look, std::string_view> names[] = {{Look::A, "a"}, ...};
//   };
// and a member of that type is a scene field; any other word is refused at
// load, naming the words it could have been.
template <class E>
struct FieldEnumNames;

template <class E>
struct FieldCodec<E, std::enable_if_t<std::is_enum_v<E>>> {
    // Returns a pointer into the static table of names, or null when the value is not a string or
    // matches no word. The loop must bind its entries by reference, since the address of a copy
    // would be dead on return. Words are compared exactly, including upper and lower case.
    static const E* find(const nlohmann::json& v) {
        if (!v.is_string()) return nullptr;
        for (const auto& [value, name] : FieldEnumNames<E>::names) {
            if (v.get_ref<const std::string&>() == name) return &value;
        }
        return nullptr;
    }
    static FieldCodecInfo info() {
        return {[](const nlohmann::json& v, const FieldChecker&, std::string&, std::string& expected) {
            if (find(v)) return true;
            expected = "one of";
            // The separator is a space before the first word and a comma after that, giving a
            // message such as: one of "a", "b".
            const char* separator = " ";
            for (const auto& entry : FieldEnumNames<E>::names) {
                expected += separator;
                expected += '"';
                expected += entry.second;
                expected += '"';
                separator = ", ";
            }
            return false;
        }};
    }
    static bool apply(E& out, const nlohmann::json& v, FieldResolver&, std::string& error) {
        // The word is looked up again instead of being carried over from the check, so an unknown
        // word is refused here as well and out keeps its value.
        const E* value = find(v);
        if (!value) {
            error = "not a word this field knows: " + v.dump();
            return false;
        }
        out = *value;
        return true;
    }
};

template <>
struct FieldCodec<LayerMask> {
    static FieldCodecInfo info() {
        return {[](const nlohmann::json& v, const FieldChecker&, std::string& sub, std::string& expected) {
            // An empty array is valid and gives a mask with no layers. Repeated layers are valid
            // too, as setting the same bit twice changes nothing.
            if (!v.is_array()) {
                expected = "an array of layer numbers 0 to 31";
                return false;
            }
            for (std::size_t i = 0; i < v.size(); ++i) {
                if (!detail::isLayer(v[i])) {
                    sub = "[" + std::to_string(i) + "]";
                    expected = "a layer number from 0 to 31 (in an array of layer numbers 0 to 31)";
                    return false;
                }
            }
            return true;
        }};
    }
    static bool apply(LayerMask& out, const nlohmann::json& v, FieldResolver&, std::string&) {
        // The bits are cleared first so that the data replaces the member's default mask and does
        // not add to it. For [0, 3] the loop sets 1 and then 8, which gives 9.
        out.bits = 0;
        for (const auto& e : v) out.bits |= 1u << e.get<int>();
        return true;
    }
};

template <>
struct FieldCodec<GameObject*> {
    static FieldCodecInfo info() {
        return {[](const nlohmann::json& v, const FieldChecker& checker, std::string&, std::string& expected) {
            // Null is a valid reference to nothing. It has to be let through before isReference(),
            // which accepts only strings.
            if (v.is_null()) return true;
            if (!detail::isReference(v)) {
                expected = "a reference such as \"#id\" to an object of this file, or null";
                return false;
            }
            if (!checker.hasObject(detail::referenceId(v))) {
                expected = "a reference to an object of this file, but no object has the id \"" +
                           std::string(detail::referenceId(v)) + "\"";
                return false;
            }
            return true;
        }};
    }
    static bool apply(GameObject*& out, const nlohmann::json& v, FieldResolver& resolver, std::string& error) {
        if (v.is_null()) {
            out = nullptr;
            return true;
        }
        // The resolver is asked for the live object at build time; the check could only confirm
        // that the id exists. If none is found, out is left null and the error names the id.
        out = resolver.object(detail::referenceId(v));
        if (!out) error = "no object has the id \"" + std::string(detail::referenceId(v)) + "\"";
        return out != nullptr;
    }
};

// A reference to a component: the "#id" of an object that carries one of that type.
template <class T>
struct FieldCodec<T*, std::enable_if_t<std::is_base_of_v<Component, T>>> {
    // A plain static function, so that its address can be handed to objectHasComponent(). The
    // dynamic_cast also accepts types derived from T, so a field of a base type may refer to an
    // object carrying a derived component.
    static bool isA(const Component& c) { return dynamic_cast<const T*>(&c) != nullptr; }
    static FieldCodecInfo info() {
        return {[](const nlohmann::json& v, const FieldChecker& checker, std::string& sub, std::string& expected) {
            std::string objectExpected;
            // The object codec judges null, the "#id" form and the existence of the id first. Only
            // then does the id go to the component test below, which needs a real reference and is
            // skipped for null.
            if (!FieldCodec<GameObject*>::info().check(v, checker, sub, objectExpected)) {
                expected = objectExpected;
                return false;
            }
            if (!v.is_null() && !checker.objectHasComponent(detail::referenceId(v), &isA)) {
                expected = "a reference to an object that carries the right kind of component, but \"#" +
                           std::string(detail::referenceId(v)) + "\" has none";
                return false;
            }
            return true;
        }};
    }
    static bool apply(T*& out, const nlohmann::json& v, FieldResolver& resolver, std::string& error) {
        GameObject* object = nullptr;
        if (!FieldCodec<GameObject*>::apply(object, v, resolver, error)) return false;
        // The data names an object, but the member holds one of its components. Null data gives a
        // null member and counts as success; an object without a T is an error.
        out = object ? object->getComponent<T>() : nullptr;
        if (object && !out) error = "the object \"#" + std::string(detail::referenceId(v)) + "\" lacks the component";
        return !object || out;
    }
};

template <>
struct FieldCodec<const Template*> {
    static FieldCodecInfo info() {
        return {[](const nlohmann::json& v, const FieldChecker& checker, std::string&, std::string& expected) {
            // Templates are named by their bare name, without the "#" that marks an object of the
            // file.
            if (v.is_null()) return true;
            if (!v.is_string()) {
                expected = "the name of a template, or null";
                return false;
            }
            if (!checker.hasTemplate(v.get_ref<const std::string&>())) {
                expected = "the name of a template, but there is no template \"" + v.get<std::string>() + "\"";
                return false;
            }
            return true;
        }};
    }
    static bool apply(const Template*& out, const nlohmann::json& v, FieldResolver& resolver, std::string& error) {
        out = v.is_null() ? nullptr : resolver.findTemplate(v.get_ref<const std::string&>());
        if (!v.is_null() && !out) error = "no template named \"" + v.get<std::string>() + "\"";
        // A null member is a success only when the data itself was null; a name that the resolver
        // does not know fails.
        return v.is_null() || out;
    }
};

template <class E>
struct FieldCodec<std::vector<E>> {
    static FieldCodecInfo info() {
        return {[](const nlohmann::json& v, const FieldChecker& checker, std::string& sub, std::string& expected) {
            if (!v.is_array()) {
                expected = "an array";
                return false;
            }
            // The element's check is fetched once, before the loop, because info() builds a new
            // std::function at each call.
            const FieldCodecInfo element = FieldCodec<E>::info();
            for (std::size_t i = 0; i < v.size(); ++i) {
                std::string inner;
                // Every entry of a list is used: a hole in a list of references
                // would be followed like any other entry.
                if constexpr (std::is_pointer_v<E>) {
                    // The element codec would accept null for a pointer, so the list must refuse
                    // it before asking that codec. Elements that are not pointers skip this test,
                    // and a list of action bindings may therefore hold null.
                    if (v[i].is_null()) {
                        sub = "[" + std::to_string(i) + "]";
                        expected = "a reference, not null (every entry of this list is used)";
                        return false;
                    }
                }
                if (!element.check(v[i], checker, inner, expected)) {
                    // The element's own path follows its index, so a fault in entry 1 of inner
                    // list 2 reads "[2][1]", and a bad target in the first of a list of bindings
                    // reads "[0].target".
                    sub = "[" + std::to_string(i) + "]" + inner;
                    return false;
                }
            }
            return true;
        }};
    }
    static bool apply(std::vector<E>& out, const nlohmann::json& v, FieldResolver& resolver, std::string& error) {
        // The data replaces the list's former contents, so an empty array empties it. If an
        // element fails, out keeps the elements read before it, and the caller must heed the false
        // result.
        out.clear();
        out.reserve(v.size());
        for (const auto& e : v) {
            E value{};
            if (!FieldCodec<E>::apply(value, e, resolver, error)) return false;
            out.push_back(value);
        }
        return true;
    }
};

template <class V>
struct FieldCodec<std::map<std::string, V>> {
    static FieldCodecInfo info() {
        return {[](const nlohmann::json& v, const FieldChecker& checker, std::string& sub, std::string& expected) {
            if (!v.is_object()) {
                expected = "an object of named values";
                return false;
            }
            const FieldCodecInfo element = FieldCodec<V>::info();
            for (auto it = v.begin(); it != v.end(); ++it) {
                std::string inner;
                if (!element.check(it.value(), checker, inner, expected)) {
                    // The key takes the place of the index used for lists: a bad call in the
                    // binding named "open" is reported at ".open.call".
                    sub = "." + it.key() + inner;
                    return false;
                }
            }
            return true;
        }};
    }
    static bool apply(std::map<std::string, V>& out, const nlohmann::json& v, FieldResolver& resolver, std::string& error) {
        for (auto it = v.begin(); it != v.end(); ++it) {
            V value{};
            if (!FieldCodec<V>::apply(value, it.value(), resolver, error)) return false;
            // Writes over the entry of the same name or adds a new one. The map is not cleared
            // first, so entries whose names the data does not mention stay as they were.
            out[it.key()] = value;
        }
        return true;
    }
};

// A control's action (EventBinding.h). Declared here with the other codecs, so
// the controls that hold bindings need not see the JSON library.
template <>
struct FieldCodec<EventBinding> {
    // Only declared here, since EventBinding and ComponentTypeInfo are incomplete types at this
    // point. The bodies are in EventBinding.cpp, which includes both definitions.
    static FieldCodecInfo info();
    static bool apply(EventBinding& out, const nlohmann::json& v, FieldResolver& resolver, std::string& error);
};

}  // namespace engine

// EventBinding.cpp: reading and calling bound actions.
#include "engine/scene/EventBinding.h"

#include "engine/core/GameObject.h"
#include "engine/scene/ComponentRegistry.h"

namespace engine {

namespace {

// Splits "Type.Method"; false when the text has no dot in the middle.
bool splitCall(const std::string& call, std::string& type, std::string& method) {
    // The first dot divides the text: "Menu.Open" gives "Menu" and "Open", while "A.b.c" gives "A"
    // and "b.c". A dot in first or last place would leave one half empty, so it is refused before
    // either output is written.
    const auto dot = call.find('.');
    if (dot == std::string::npos || dot == 0 || dot + 1 == call.size()) return false;
    type = call.substr(0, dot);
    method = call.substr(dot + 1);
    return true;
}

constexpr const char* kShape = "an action: {\"target\": \"#id\", \"call\": \"Component.Method\"}";

}  // namespace

bool EventBinding::invoke(const std::string& text) const {
    if (!isSet()) return false;
    for (int i = 0; i < target->componentCount(); ++i) {
        Component* c = target->componentAt(i);
        // isA is true for derived types as well, so the call goes to the first component, in the
        // object's own order, that is of the bound type or derived from it. Later matches are not
        // called.
        if (type->isA(*c)) {
            method->invoke(*c, text);
            return true;
        }
    }
    return false;
}

FieldCodecInfo FieldCodec<EventBinding>::info() {
    return {[](const nlohmann::json& v, const FieldChecker& checker, std::string& sub, std::string& expected) {
        if (v.is_null()) return true;
        // The order of these tests matters: a const JSON value may be indexed by a key only once
        // that key is known to exist. With both keys present, a size of 2 means there is no third
        // one, so a stray key is refused too.
        if (!v.is_object() || !v.contains("target") || !v.contains("call") || !v["call"].is_string() || v.size() != 2) {
            expected = kShape;
            return false;
        }
        std::string objectExpected;
        if (!FieldCodec<GameObject*>::info().check(v["target"], checker, sub, objectExpected)) {
            sub = ".target";
            expected = objectExpected;
            return false;
        }
        std::string typeName, methodName;
        if (!splitCall(v["call"].get<std::string>(), typeName, methodName)) {
            sub = ".call";
            expected = "\"Component.Method\"";
            return false;
        }
        const ComponentTypeInfo* type = checker.findComponentType(typeName);
        if (!type || !type->findMethod(methodName)) {
            sub = ".call";
            expected = "a method that controls may call, but " + typeName + " has no method " + methodName;
            return false;
        }
        // A null target has no id to look up, so it passes here. The binding built from it is not
        // set, and invoke() then returns false.
        if (!v["target"].is_null() && !checker.objectHasComponent(detail::referenceId(v["target"]), type->isA)) {
            sub = ".target";
            expected = "an object that carries " + typeName;
            return false;
        }
        return true;
    }};
}

bool FieldCodec<EventBinding>::apply(EventBinding& out, const nlohmann::json& v, FieldResolver& resolver, std::string& error) {
    // Starting from an empty binding makes null mean "no action", whatever the member held before.
    out = {};
    if (v.is_null()) return true;
    if (!FieldCodec<GameObject*>::apply(out.target, v["target"], resolver, error)) return false;
    std::string typeName, methodName;
    // The result can go unread because the check has already refused a call without two halves.
    splitCall(v["call"].get<std::string>(), typeName, methodName);
    out.type = resolver.findComponentType(typeName);
    out.method = out.type ? out.type->findMethod(methodName) : nullptr;
    if (!out.method) error = "no method " + v["call"].get<std::string>();
    return out.method != nullptr;
}

}  // namespace engine

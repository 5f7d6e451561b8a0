// ComponentRegistry.h: the component types that scene data may name, and their fields.
#pragma once

#include "engine/core/Component.h"
#include "engine/scene/FieldCodec.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class PlacedComponent;
class SceneDataReport;

// What a component type needs of the data beyond each field's own type: a rule
// reads one component as it will be built (fields merged over its templates,
// its object, what its references lead to) and refuses the data, or warns,
// through the report. Rules run once every file has been read and checked, so
// every reference leads somewhere and every value has its field's type.
using DataRule = std::function<void(const PlacedComponent& component, SceneDataReport& report)>;

// What the data as a whole must hold beyond any one component (which scene
// opens which, what a scene holds where): a rule reads the scenes of the build
// list, in build order, as they will be built, after every component's rules.
struct PlacedScene;
using SceneListRule = std::function<void(const std::vector<PlacedScene>& scenes, SceneDataReport& report)>;

struct FieldInfo {
    std::string name;
    FieldCodecInfo codec;
    // Sets the field on a live component from its JSON value.
    std::function<bool(Component&, const nlohmann::json&, FieldResolver&, std::string& error)> apply;
};

// A public method that scene data may bind a control to (a button's click, a
// text field's submit). Methods take no argument or the control's text.
struct MethodInfo {
    std::string name;
    bool takesText = false;
    std::function<void(Component&, const std::string& text)> invoke;
};

struct ComponentTypeInfo {
    std::string name;
    std::function<std::unique_ptr<Component>()> create;
    bool (*isA)(const Component&) = nullptr;  // is this component of this type (or derived)?
    std::vector<FieldInfo> fields;
    std::vector<MethodInfo> methods;
    std::vector<DataRule> rules;
    // A default instance, so that validation can ask "is this type a T?"
    // without building a scene.
    std::unique_ptr<Component> prototype;

    const FieldInfo* findField(std::string_view fieldName) const;
    const MethodInfo* findMethod(std::string_view methodName) const;
};

class ComponentRegistry;

template <class T>
class ComponentTypeBuilder {
public:
    ComponentTypeBuilder(ComponentTypeInfo& info) : info_(info) {}

    // Declares a public data member as a field that scene data may set.
    template <class Member>
    ComponentTypeBuilder& field(std::string name, Member T::*member) {
        FieldInfo f;
        f.name = std::move(name);
        f.codec = FieldCodec<Member>::info();
        f.apply = [member](Component& c, const nlohmann::json& value, FieldResolver& resolver, std::string& error) {
            return FieldCodec<Member>::apply(static_cast<T&>(c).*member, value, resolver, error);
        };
        info_.fields.push_back(std::move(f));
        return *this;
    }

    ComponentTypeBuilder& method(std::string name, void (T::*fn)()) {
        info_.methods.push_back({std::move(name), false, [fn](Component& c, const std::string&) { (static_cast<T&>(c).*fn)(); }});
        return *this;
    }

    ComponentTypeBuilder& method(std::string name, void (T::*fn)(const std::string&)) {
        info_.methods.push_back(
            {std::move(name), true, [fn](Component& c, const std::string& text) { (static_cast<T&>(c).*fn)(text); }});
        return *this;
    }

    ComponentTypeBuilder& rule(DataRule check) {
        info_.rules.push_back(std::move(check));
        return *this;
    }

private:
    ComponentTypeInfo& info_;
};

class ComponentRegistry {
public:
    template <class T>
    ComponentTypeBuilder<T> add(std::string typeName) {
        static_assert(std::is_base_of_v<Component, T>, "components derive from engine::Component");
        auto info = std::make_unique<ComponentTypeInfo>();
        info->name = typeName;
        info->create = [] { return std::make_unique<T>(); };
        info->prototype = std::make_unique<T>();
        info->isA = [](const Component& c) { return dynamic_cast<const T*>(&c) != nullptr; };
        ComponentTypeInfo& stored = *info;
        types_[std::move(typeName)] = std::move(info);
        return ComponentTypeBuilder<T>(stored);
    }

    const ComponentTypeInfo* find(std::string_view typeName) const;
    std::vector<std::string> typeNames() const;

    void addSceneListRule(SceneListRule rule) { sceneListRules_.push_back(std::move(rule)); }
    const std::vector<SceneListRule>& sceneListRules() const { return sceneListRules_; }

private:
    std::map<std::string, std::unique_ptr<ComponentTypeInfo>, std::less<>> types_;
    std::vector<SceneListRule> sceneListRules_;
};

}  // namespace engine

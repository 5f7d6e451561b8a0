// PlacedComponent.h: one component as a placed object will carry it: its fields with every override applied.
#pragma once

#include "engine/scene/DataLocation.h"
#include "engine/scene/PlacedObject.h"

#include <nlohmann/json.hpp>

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

struct ComponentTypeInfo;

class PlacedComponent {
public:
    // One field's value and the component entry that writes it.
    struct Field {
        const nlohmann::json* value = nullptr;
        const std::string* file = nullptr;
        const std::string* path = nullptr;
    };

    PlacedComponent(const ComponentTypeInfo& type, PlacedObject owner) : type_(&type), owner_(std::move(owner)) {}

    const ComponentTypeInfo& type() const { return *type_; }
    const PlacedObject& owner() const { return owner_; }
    // The outermost entry that writes this component: where a designer adds a field.
    DataLocation location() const { return {*location_.file, *location_.path}; }

    // The value the data gives, or nullptr when the field keeps its default.
    const nlohmann::json* field(std::string_view name) const;
    // Where the field is written, or where it would be written.
    DataLocation fieldLocation(std::string_view name) const;
    // The object a reference field leads to; none when it is null or not given.
    std::optional<PlacedObject> object(std::string_view name) const;
    // The objects a list of references leads to, in order.
    std::vector<PlacedObject> objects(std::string_view name) const;

    // Called while the placed object gathers its components; the file and the
    // entry's path outlive the view.
    void write(const std::string& file, const std::string& path, const nlohmann::json& fields);

private:
    const ComponentTypeInfo* type_;
    PlacedObject owner_;
    Field location_;
    std::map<std::string, Field, std::less<>> fields_;
};

template <class T>
std::optional<PlacedComponent> PlacedObject::component() const {
    return component([](const Component& c) { return dynamic_cast<const T*>(&c) != nullptr; });
}

}  // namespace engine

// SceneData.h: scenes and templates as checked descriptions, ready to be built.
#pragma once

#include "engine/core/Math.h"

#include <nlohmann/json.hpp>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace engine {

struct ComponentTypeInfo;
class Template;

// A component as the data gives it: its type and the fields to set. For an
// instance of a template, a component of a type the template root already has
// overrides that component's fields; any other adds a component.
struct ComponentDesc {
    const ComponentTypeInfo* type = nullptr;
    nlohmann::json fields = nlohmann::json::object();  // field name -> value, already checked
    std::optional<bool> enabled;                       // "enabled": false starts the component disabled
    std::string jsonPath;
};

// One object, or one instance of a template, with its children.
struct ObjectDesc {
    std::string jsonPath;
    std::string id;                   // "" when nothing refers to it
    std::optional<std::string> name;  // required unless this is an instance
    std::optional<std::string> tag;
    std::optional<int> layer;
    std::optional<bool> active;
    std::optional<Vec3> position;                // local
    std::optional<Vec3> rotation;                // local Euler angles, degrees
    std::optional<Vec3> scale;                   // local
    std::string instanceOf;                      // template name, "" for a plain object
    const Template* instanceTemplate = nullptr;  // resolved after all files are read
    std::vector<ComponentDesc> components;
    std::vector<ObjectDesc> children;
};

// A reusable object tree. Ids inside a template are its own: instances get a
// fresh tree whose references point inside that tree.
class SceneLibrary;
class CompiledScenes;

class Template {
public:
    const std::string& name() const { return name_; }
    const SceneLibrary& library() const { return *library_; }
    const std::string& file() const { return file_; }
    const ObjectDesc& root() const { return root_; }
    // How many tags an instance's build sets, at most (its templates' included).
    std::size_t tagAssignments() const { return tagAssignments_; }

private:
    friend class SceneLibrary;
    friend class CompiledScenes;
    const SceneLibrary* library_ = nullptr;
    std::string name_;
    std::string file_;
    ObjectDesc root_;
    std::size_t tagAssignments_ = 0;
};

struct SceneDesc {
    std::string name;
    std::string file;
    std::vector<ObjectDesc> roots;
};

}  // namespace engine
